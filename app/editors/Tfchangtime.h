#pragma once

#include "TimeShift.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfchangtime;
}
class EditorHost;

// Moves all of today's entries earlier or later, or restores today's grid
// from the stored timetable. Made on first use.
class Tfchangtime : public QDialog {
    Q_OBJECT
  public:
    explicit Tfchangtime(EditorHost& host, QWidget* parent = nullptr);
    ~Tfchangtime() override;

    const TimeShift& shift() const { return m_shift; }

    void FormShow();
    void ComboBox1Change();
    void Button1Click(); // "确定"

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::unique_ptr<Ui::Tfchangtime> ui;
    EditorHost& m_host;
    TimeShift m_shift;
};
