/*
 * Moves the start and end cells of today's grid by whole minutes, clamped to one day, and sums the
 * requested shifts so that report() can describe the net change in one message.
 */
#include "TimeShift.h"

#include "scheduler/TodayGrid.h"

#include <QStringList>
#include <QTime>
#include <algorithm>

QString TimeShift::shifted(const QString& time, int minutes) {
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return time;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || v[i] < 0)
            return time;
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return time;
    constexpr int lastSecond = 24 * 3600 - 1;
    // Worked: "23:50:00" plus 20 minutes is 85800 + 1200 = 87000 seconds, clamped to 86399, giving
    // "23:59:59"; an unpadded input such as "8:5:0" comes back padded as "08:05:00".
    const int s = std::clamp(v[0] * 3600 + v[1] * 60 + v[2] + minutes * 60, 0, lastSecond);
    return QTime(0, 0).addSecs(s).toString(QStringLiteral("HH:mm:ss"));
}

void TimeShift::shift(TodayGrid& grid, int minutes) {
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c : {int(TodayGrid::PlayTime), int(TodayGrid::EndTime)})
            grid.setCell(r, c, shifted(grid.cell(r, c), minutes));
    // The total counts the minutes asked for, even where clamping moved a cell by less.
    m_total += minutes;
}

QString TimeShift::report() const {
    if (m_total <= 0)
        return QStringLiteral("整体提前了：") + QString::number(-m_total) +
               QStringLiteral("分钟 !");
    return QStringLiteral("整体推迟了：") + QString::number(m_total) + QStringLiteral("分钟 !");
}
