#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Appends the special days that the holiday and override dialogs add:
// rows of holiday (Q_holiday) and of playweek (Q_playweek). Nothing is
// checked: the same date may be added more than once.
class HolidayRows {
  public:
    // A date without bells when noBells is set, with its remark. False when
    // the database refused the row (reported; the row stays unposted).
    static bool addholiday(const QDate& date, bool noBells, const QString& remark);
    // A date that rings the entries of another weekday, named in English.
    static bool addplayweek(const QDate& date, const QString& weekday);

    // "Monday" … "Sunday".
    static const QStringList& weekdays();
    // "星期一" … "星期日" for "Monday" … "Sunday"; empty for anything else.
    static QString chinesename(const QString& weekday);
};
