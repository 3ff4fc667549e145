#include "RecordRules.h"

#include <QSqlRecord>
#include <QVariant>

namespace {

const QString badFormat = QStringLiteral("开始时间或结束时间格式不对! 按ESC取消");
const QString startAfterEnd = QStringLiteral("开始时间不能大于结束时间! 按ESC取消");
const QString zeroInterval = QStringLiteral("重复播放时间间隔不能为 0 ! 按ESC取消");
const QString badVolume = QStringLiteral("音量不能大于100或小于0 ! 按ESC取消");

// Two characters of a time text as a number. Only digits count: a sign or a
// blank would let texts through that no longer sort as times of day.
std::optional<int> part(const QString& t, int pos) {
    const char16_t a = t.at(pos).unicode(), b = t.at(pos + 1).unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return std::nullopt;
    return (a - u'0') * 10 + (b - u'0');
}

// Exactly eight characters: text after the seconds would sort after every
// clock text of that second, and the entry would ring late or never.
bool wellFormed(const QString& t) {
    if (t.size() != 8 || t.at(2) != QLatin1Char(':') || t.at(5) != QLatin1Char(':'))
        return false;
    const auto hh = part(t, 0), nn = part(t, 3), ss = part(t, 6);
    return hh && nn && ss && *hh <= 23 && *nn < 60 && *ss < 60;
}

bool isTrue(const QSqlRecord& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toLongLong() != 0;
}

// The value of an integer column, nothing when it is empty or not a number.
std::optional<qlonglong> integer(const QSqlRecord& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

std::optional<QString> rowTimes(const QSqlRecord& row) {
    return checkTimes(row.value(QStringLiteral("playtime")).toString(),
                      row.value(QStringLiteral("endtime")).toString());
}

void setTrue(QSqlRecord& row, const char* column) {
    row.setValue(QLatin1String(column), -1);
}

} // namespace

std::optional<QString> checkTimes(const QString& start, const QString& end) {
    const QString s = start.trimmed(), e = end.trimmed();
    if (!wellFormed(s) || !wellFormed(e))
        return badFormat;
    if (s > e)
        return startAfterEnd;
    return std::nullopt;
}

std::optional<QString> applyEntryRule(QSqlRecord& row) {
    if (auto refused = rowTimes(row))
        return refused;
    if (isTrue(row, "txtplay") && isTrue(row, "dumpplay")) {
        const auto interval = integer(row, "stoptime");
        if (!interval || *interval <= 0)
            return zeroInterval;
    }
    if (isTrue(row, "dumpplay"))
        setTrue(row, "isstop");
    const auto volume = integer(row, "voice");
    if (!volume || *volume < 0 || *volume > 100)
        return badVolume;
    return std::nullopt;
}

std::optional<QString> applyDraftRule(QSqlRecord& row) {
    if (auto refused = rowTimes(row))
        return refused;
    if (isTrue(row, "txtplay") && isTrue(row, "dumpplay")) {
        const auto interval = integer(row, "stoptime");
        if (interval && *interval < 0)
            row.setValue(QStringLiteral("stoptime"), 0);
    }
    if (isTrue(row, "dumpplay"))
        setTrue(row, "isstop");
    return std::nullopt;
}
