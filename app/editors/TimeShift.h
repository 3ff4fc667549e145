#pragma once

#include <QString>

class TodayGrid;

// Moves every entry of today's grid earlier or later and keeps the running
// total of the shifts since the shift dialog was shown.
class TimeShift {
  public:
    // A time of day moved by minutes, as "hh:nn:ss". The result stays within
    // the day: a shift across midnight stops at 00:00:00 or 23:59:59, since
    // the trigger loop compares times of one day. A text that is not a time
    // of day is given back unchanged.
    static QString shifted(const QString& time, int minutes);

    // Moves the start and end of every row; adds minutes to the total.
    void shift(TodayGrid& grid, int minutes);

    void reset() { m_total = 0; }
    int total() const { return m_total; }
    // "整体提前了：N分钟 !" for a total of 0 or less, else "整体推迟了：N分钟 !".
    QString report() const;

  private:
    int m_total = 0;
};
