#pragma once

#include <QDateTime>
#include <QString>

// The trigger loop compares the clock's "hh:nn:ss" text with the grid's start
// and end texts character by character. A clock text is always well formed,
// and well-formed texts sort exactly as the seconds they stand for, so a
// grid text can be ranked once among all 86,400 clock texts and every later
// comparison becomes a comparison of integers with the same outcome, however
// odd the grid text ("8:00:00", "", "24:00:00", text with trailing blanks).

constexpr int SecondsPerDay = 86400;

// The second of the day (0 … 86399) whose text timetext(t) shows.
int secondofday(const QDateTime& t);

// How many clock texts sort strictly before text (0 … 86400): the clock text
// of second s is less than text exactly when s < timesbefore(text).
int timesbefore(const QString& text);

// How many clock texts sort before or equal to text (0 … 86400): the clock
// text of second s is greater than text exactly when s >= timesupto(text).
int timesupto(const QString& text);
