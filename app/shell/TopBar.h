#pragma once

#include <QFrame>

class MainState;
class QComboBox;
class QDateTime;
class QLabel;
class QToolButton;
class TLEDFontNum;

// The top bar of the main window: the lock, the toolbar (weather and bell
// switches, settings, timetables, reading, the bell log, help), the
// timetable selector Comb1, the LED clock with its date, and the close
// button. It shows the main state and reports the user's clicks.
class TopBar : public QFrame {
    Q_OBJECT
  public:
    explicit TopBar(QWidget* parent = nullptr);

    // The pictures, hints and enabled controls of the state.
    void mirror(const MainState& state);
    // The selector's items and position, without reporting a choice.
    void setTimetables(const QStringList& names, int index);
    // The clock and date; a display repaints only when its text changes.
    void showTime(const QDateTime& now);

    QToolButton* settingsButton() const { return ToolButton7; }
    QToolButton* readingButton() const { return ToolButton12; }

  Q_SIGNALS:
    void lockClicked();
    void weatherClicked();
    void bellClicked();
    void settingsClicked();
    void timetablesClicked();
    void readingClicked();
    void belllogClicked();
    void helpTopicsClicked();
    void homePageClicked();
    void closeClicked();
    // The user chose the timetable at that position.
    void timetableChosen(int index);

  private:
    QWidget* clock();

    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QToolButton* ToolButton12 = nullptr;
    QToolButton* ToolButtonLog = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* CloseButton = nullptr;
    QComboBox* Comb1 = nullptr;
    TLEDFontNum* LEDHour = nullptr;
    TLEDFontNum* LEDMinute = nullptr;
    TLEDFontNum* LEDSecond = nullptr;
    QLabel* DateLabel = nullptr;
};
