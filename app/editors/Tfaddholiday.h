#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class Tfaddholiday;
}

// Adds holidays: dates on which no bell rings, with a remark. Stays open so
// that several dates can be added in a row.
class Tfaddholiday : public QDialog {
    Q_OBJECT
  public:
    explicit Tfaddholiday(QWidget* parent = nullptr);
    ~Tfaddholiday() override;

    void FormShow();
    void Button1Click(); // "增加"

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::unique_ptr<Ui::Tfaddholiday> ui;
    QDate m_proposed; // the date last proposed
};
