#pragma once

#include <QDate>
#include <QVariant>

class MainState;

// Turns the holiday and date-override lists into two facts about the current
// date: silent today (kept in the main state) and the weekday whose entries
// ring today instead of the real weekday's.
class HolidayCalendar {
  public:
    explicit HolidayCalendar(MainState& state) : m_state(state) {}

    // Resolves both for the clock's date from the data module's open holiday
    // and override queries, as they stand (rows the dialogs posted included).
    void setplayweek();

    bool overrideInForce() const { return m_overrideInForce; }
    // 1 = Sunday … 7 = Saturday; 0 until an override ever named a weekday.
    int weekdayOverride() const { return m_weekdayOverride; }
    // The weekday number whose column rings on the given date.
    int ringingWeekday(const QDate& date) const;

    // A stored date value that stands for that day at midnight.
    static bool isDay(const QVariant& value, const QDate& day);
    // The weekday number of "Sunday" … "Saturday" (trimmed, exact case), else 0.
    static int weekdayNamed(const QString& name);

  private:
    MainState& m_state;
    bool m_overrideInForce = false;
    int m_weekdayOverride = 0;
};
