/*
 * Appends rows to the data module's holiday and playweek queries through one helper. The helper
 * posts any left-over edit, inserts at the end, fills the named fields and submits. The file also
 * maps the English weekday names stored in playweek to their Chinese labels by list position.
 */
#include "HolidayRows.h"

#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/DateTexts.h"

#include <QVariantMap>

namespace {

// Appends one row; a row that an earlier failure left unposted is tried
// again first, as an append would.
bool append(TableQuery* q, const QVariantMap& values) {
    // If the pending row still cannot be posted, no new row is inserted, so a failed row is never
    // joined by a second one.
    if (q->isDirty() && !q->submit())
        return false;
    const int row = q->recordCount();
    if (!q->insertRow(row))
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q->setData(q->index(row, q->fieldIndex(it.key())), it.value());
    return q->submit();
}

} // namespace

bool HolidayRows::addholiday(const QDate& date, bool noBells, const QString& remark) {
    // mp3 is -1 for a day without bells and 0 otherwise; the date is stored in datetext's form.
    return append(TDM::DM()->Q_holiday, {{QStringLiteral("date"), datetext(date)},
                                         {QStringLiteral("mp3"), noBells ? -1 : 0},
                                         {QStringLiteral("remark"), remark}});
}

bool HolidayRows::addplayweek(const QDate& date, const QString& weekday) {
    return append(TDM::DM()->Q_playweek, {{QStringLiteral("pdate"), datetext(date)},
                                          {QStringLiteral("playweek"), weekday}});
}

const QStringList& HolidayRows::weekdays() {
    static const QStringList names = {QStringLiteral("Monday"),    QStringLiteral("Tuesday"),
                                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                      QStringLiteral("Friday"),    QStringLiteral("Saturday"),
                                      QStringLiteral("Sunday")};
    return names;
}

QString HolidayRows::chinesename(const QString& weekday) {
    static const QStringList chinese = {QStringLiteral("星期一"), QStringLiteral("星期二"),
                                        QStringLiteral("星期三"), QStringLiteral("星期四"),
                                        QStringLiteral("星期五"), QStringLiteral("星期六"),
                                        QStringLiteral("星期日")};
    // The position in weekdays() picks the label: "Friday" is index 4 and gets the fifth name; an
    // unknown name gives -1 and an empty string.
    const int i = weekdays().indexOf(weekday);
    return i < 0 ? QString() : chinese.at(i);
}
