#pragma once

#include "TodayGrid.h"

#include <QString>

// The reason text for the sleep inhibitor: empty when no bell is due in the
// rest of the day (bells paused, silent today, or no unmarked, not
// weather-excluded entry of the ringing weekday whose window has not yet
// closed); otherwise "下一次打铃 " + start + " " + subject of the first such
// entry in start order. An entry whose window is open now counts as due; one
// whose window can never open (end not after start) does not.
QString nextBellReason(const TodayGrid& grid, int secondOfDay, int ringingWeekday, bool sunnyMode,
                       bool bellsRunning, bool silentToday);
