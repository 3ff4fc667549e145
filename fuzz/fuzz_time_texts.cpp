// Times of day as the database and the editors hand them over: any text.
// The record rules decide which texts an entry may hold; the trigger loop
// ranks them among the clock texts; the shift dialog moves them. These must
// agree with each other and with the plain text order of the clock texts.
#include "FuzzSupport.h"
#include "data/RecordRules.h"
#include "editors/TimeShift.h"
#include "base/DateTexts.h"
#include "scheduler/TimeOrder.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

// The clock text of a second, as the trigger loop's clock shows it.
QString clockText(int second) {
    return timetext(QDateTime(QDate(2026, 12, 14), QTime(0, 0).addSecs(second)));
}

bool accepted(const QString& t) {
    return !checkTimes(t, t);
}

// The ranks of a text agree with comparing it against the clock texts
// around them, character by character.
void checkRanks(const QString& text, int probe) {
    const int before = timesbefore(text), upto = timesupto(text);
    FUZZ_REQUIRE(0 <= before && before <= upto && upto <= SecondsPerDay);
    for (int s : {before - 1, before, upto - 1, upto, probe}) {
        if (s < 0 || s >= SecondsPerDay)
            continue;
        const int c = QString::compare(clockText(s), text, Qt::CaseSensitive);
        FUZZ_REQUIRE((c < 0) == (s < before));
        FUZZ_REQUIRE((c > 0) == (s >= upto));
    }
}

QSqlRecord entry(const QString& start, const QString& end, const QString& voice,
                 const QString& interval, int flags) {
    QSqlRecord rec;
    const auto add = [&rec](const char* name, QMetaType::Type type, const QVariant& v) {
        QSqlField f{QLatin1String(name), QMetaType(type)};
        f.setValue(v);
        rec.append(f);
    };
    add("playtime", QMetaType::QString, start);
    add("endtime", QMetaType::QString, end);
    add("txtplay", QMetaType::Int, flags & 1 ? -1 : 0);
    add("isstop", QMetaType::Int, 0);
    add("dumpplay", QMetaType::Int, flags & 2 ? -1 : 0);
    // Stored numbers may come back as text from an older file.
    add("stoptime", QMetaType::QString, interval);
    add("voice", QMetaType::QString, voice);
    return rec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentPrompter::install();
    FuzzedDataProvider in(data, size);
    const int minutes = in.ConsumeIntegralInRange(-2000, 2000);
    const int probe = in.ConsumeIntegralInRange(0, SecondsPerDay - 1);
    const int flags = in.ConsumeIntegral<uint8_t>();
    const QString start = QString::fromStdString(in.ConsumeRandomLengthString(24));
    const QString end = QString::fromStdString(in.ConsumeRandomLengthString(24));
    const QString voice = QString::fromStdString(in.ConsumeRandomLengthString(12));
    const QString interval = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    checkRanks(start, probe);
    checkRanks(end, probe);

    // An accepted entry is one the trigger loop can ring: some clock second
    // lies between its start and its end, and its texts rank as the seconds
    // they spell.
    if (!checkTimes(start, end)) {
        FUZZ_REQUIRE(accepted(start) && accepted(end));
        FUZZ_REQUIRE(timesbefore(start.trimmed()) < timesupto(end.trimmed()));
        const QTime t = QTime::fromString(start.trimmed(), QStringLiteral("HH:mm:ss"));
        FUZZ_REQUIRE(t.isValid());
        FUZZ_REQUIRE(timesbefore(start.trimmed()) == t.msecsSinceStartOfDay() / 1000);
    }

    // The clock text of any second is accepted and ranks as that second.
    const QString clock = clockText(probe);
    FUZZ_REQUIRE(accepted(clock));
    FUZZ_REQUIRE(timesbefore(clock) == probe && timesupto(clock) == probe + 1);

    // A shift gives back the text unchanged or a time the rules accept, and
    // moves an accepted time by the minutes, held within the day.
    const QString moved = TimeShift::shifted(start, minutes);
    FUZZ_REQUIRE(moved == start || accepted(moved));
    if (accepted(start)) {
        const int from = timesbefore(start.trimmed());
        const int to = std::clamp(from + minutes * 60, 0, SecondsPerDay - 1);
        FUZZ_REQUIRE(moved == clockText(to));
    }

    // The entry rules refuse what the time rule refuses, and a looped entry
    // always stops at its end.
    for (const bool draft : {false, true}) {
        QSqlRecord rec = entry(start, end, voice, interval, flags);
        const std::optional<QString> refused = draft ? applyDraftRule(rec) : applyEntryRule(rec);
        if (checkTimes(start, end))
            FUZZ_REQUIRE(refused == checkTimes(start, end));
        if (!refused && (flags & 2))
            FUZZ_REQUIRE(rec.value(QStringLiteral("isstop")).toInt() == -1);
        if (!refused && !draft) {
            bool ok = false;
            const qlonglong v = voice.trimmed().toLongLong(&ok);
            FUZZ_REQUIRE(ok && v >= 0 && v <= 100);
        }
    }
    return 0;
}
