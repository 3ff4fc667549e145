#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Times of day are "hh:nn:ss" texts and dates "yyyy-mm-dd" texts wherever the
// program stores or compares them.
QString timetext(const QDateTime& t);
QString datetext(const QDate& d);

// 1 = Sunday, 2 = Monday … 7 = Saturday.
int weekdaynumber(const QDate& d);
// "星期日" … "星期六" for weekday numbers 1 … 7; empty for anything else.
QString weekdayname(int weekdayNumber);
