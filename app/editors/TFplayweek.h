#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class TFplayweek;
}

// Adds date overrides: a date on which the bells of another weekday ring.
// Stays open for further dates.
class TFplayweek : public QDialog {
    Q_OBJECT
  public:
    explicit TFplayweek(QWidget* parent = nullptr);
    ~TFplayweek() override;

    void FormShow();
    void ComboBox1Change();
    void Button1Click(); // "增加"

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::unique_ptr<Ui::TFplayweek> ui;
    QDate m_proposed; // the date last proposed
};
