#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFschedul_add;
}
class Timetables;

// The name dialog of the timetable dialog: a new empty timetable, or a copy
// of the shown one. It stays open for further names until closed.
class TFschedul_add : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Create, Copy };

    explicit TFschedul_add(Timetables& timetables, QWidget* parent = nullptr);
    ~TFschedul_add() override;

    // Set by the opener before showing.
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    void FormShow();
    void Button1Click();

  Q_SIGNALS:
    // A timetable was created or copied.
    void added();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::unique_ptr<Ui::TFschedul_add> ui;
    Timetables& m_timetables;
    Mode m_mode = Mode::Create;
};
