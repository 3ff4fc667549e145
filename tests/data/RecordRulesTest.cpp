/*
 * Tests applyEntryRule and applyDraftRule on QSqlRecords built from a Row of defaults. Each rule
 * returns nullopt to accept a record, or the exact refusal text, and may mend the record in place.
 * The entry rule checks the time format first, then start against end, then a zero interval for
 * looped text, then volume. A looped entry gets isstop forced to -1. The draft rule has no volume
 * check and mends the interval and isstop in its own way.
 */
#include "data/RecordRules.h"

#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

const QString badFormat = QStringLiteral("开始时间或结束时间格式不对! 按ESC取消");
const QString startAfterEnd = QStringLiteral("开始时间不能大于结束时间! 按ESC取消");
const QString zeroInterval = QStringLiteral("重复播放时间间隔不能为 0 ! 按ESC取消");
const QString badVolume = QStringLiteral("音量不能大于100或小于0 ! 按ESC取消");

// The defaults describe an accepted 40-second entry at full volume, with no text, loop or
// interval. withVoice false leaves the voice field out.
struct Row {
    QVariant playtime = QStringLiteral("08:00:00");
    QVariant endtime = QStringLiteral("08:00:40");
    QVariant txtplay = 0;
    QVariant isstop = 0;
    QVariant dumpplay = 0;
    QVariant stoptime = QVariant();
    QVariant voice = 100;
    bool withVoice = true;
};

// Each field carries a type as a column would. Bool fields keep the value given, such as -1 or 1,
// as it is.
QSqlRecord record(const Row& r) {
    QSqlRecord rec;
    const auto add = [&rec](const char* name, QMetaType::Type type, const QVariant& v) {
        QSqlField f{QLatin1String(name), QMetaType(type)};
        f.setValue(v);
        rec.append(f);
    };
    add("playtime", QMetaType::QString, r.playtime);
    add("endtime", QMetaType::QString, r.endtime);
    add("txtplay", QMetaType::Bool, r.txtplay);
    add("isstop", QMetaType::Bool, r.isstop);
    add("dumpplay", QMetaType::Bool, r.dumpplay);
    add("stoptime", QMetaType::Int, r.stoptime);
    if (r.withVoice)
        add("voice", QMetaType::Int, r.voice);
    return rec;
}

Row times(const char* start, const char* end) {
    Row r;
    r.playtime = QString::fromUtf8(start);
    r.endtime = QString::fromUtf8(end);
    return r;
}

// Copies the row and replaces one member through a member pointer, so calls can nest. For example,
// loopText sets both txtplay and dumpplay to -1.
Row with(Row r, QVariant Row::*member, QVariant v) {
    r.*member = std::move(v);
    return r;
}

struct Case {
    const char* what;
    Row row;
    std::optional<QString> refusal;
};

TEST(EntryRule, AcceptsOrRefusesWithTheExactMessage) {
    const Row ok;
    Row loopText = with(with(ok, &Row::txtplay, -1), &Row::dumpplay, -1);
    // The cases give the rules. A time must be exactly HH:MM:SS, from 00:00:00 to 23:59:59, once
    // blanks around it are trimmed. Start may equal end. The interval matters only when text and
    // loop are both set, and then must be non-zero and non-null. Volume runs from 0 to 100, and
    // null is refused.
    const Case cases[] = {
        {"equal start and end", times("08:00:00", "08:00:00"), std::nullopt},
        {"seven characters", times("8:00:00", "08:00:40"), badFormat},
        {"seven characters at the end", times("08:00:00", "8:00:40"), badFormat},
        {"hour 24", times("24:00:00", "24:00:00"), badFormat},
        {"last second of the day", times("23:59:59", "23:59:59"), std::nullopt},
        {"blanks around", times(" 08:00:00 ", "  08:00:40"), std::nullopt},
        // Text after the time sorts after every clock text of that second:
        // such an entry would ring a second late, or never.
        {"text after the start", times("08:00:00x", "08:00:40"), badFormat},
        {"text after the end", times("08:00:00", "08:00:40 \\"), badFormat},
        {"a fraction after both", times("08:00:00.5", "08:00:00.9"), badFormat},
        {"minute 60", times("08:60:00", "09:00:00"), badFormat},
        {"second 60", times("08:00:00", "08:00:60"), badFormat},
        {"letters", times("ab:cd:ef", "ab:cd:ef"), badFormat},
        {"wrong separators", times("08-00-00", "08-00-40"), badFormat},
        {"signed hour", times("-1:00:00", "08:00:00"), badFormat},
        {"empty start", with(ok, &Row::playtime, QString()), badFormat},
        {"null end", with(ok, &Row::endtime, QVariant()), badFormat},
        {"start after end", times("09:00:00", "08:59:59"), startAfterEnd},
        {"bad format before bad volume", with(times("8:00", "08:00:00"), &Row::voice, 101),
         badFormat},
        {"volume 0", with(ok, &Row::voice, 0), std::nullopt},
        {"volume 100", with(ok, &Row::voice, 100), std::nullopt},
        {"volume -1", with(ok, &Row::voice, -1), badVolume},
        {"volume 101", with(ok, &Row::voice, 101), badVolume},
        {"volume empty", with(ok, &Row::voice, QVariant()), badVolume},
        {"looped text, interval 0", with(loopText, &Row::stoptime, 0), zeroInterval},
        {"looped text, interval empty", loopText, zeroInterval},
        {"looped text, interval 5", with(loopText, &Row::stoptime, 5), std::nullopt},
        {"interval before volume", with(loopText, &Row::voice, 101), zeroInterval},
        {"text without loop, interval 0", with(with(ok, &Row::txtplay, -1), &Row::stoptime, 0),
         std::nullopt},
        {"loop without text, interval 0", with(with(ok, &Row::dumpplay, -1), &Row::stoptime, 0),
         std::nullopt},
        {"any non-zero is true", with(with(loopText, &Row::txtplay, true), &Row::dumpplay, 1),
         zeroInterval},
    };
    for (const Case& c : cases) {
        QSqlRecord rec = record(c.row);
        EXPECT_EQ(applyEntryRule(rec), c.refusal) << c.what;
    }
}

// A loop sets isstop and leaves dumpplay. A plain row keeps isstop at 0 and a null stoptime.
TEST(EntryRule, LoopForcesIsstopAndLeavesTheRestAlone) {
    Row looped;
    looped.dumpplay = -1;
    QSqlRecord rec = record(looped);
    ASSERT_EQ(applyEntryRule(rec), std::nullopt);
    EXPECT_EQ(rec.value("isstop").toInt(), -1);
    EXPECT_EQ(rec.value("dumpplay").toInt(), -1);

    QSqlRecord plain = record(Row());
    ASSERT_EQ(applyEntryRule(plain), std::nullopt);
    EXPECT_EQ(plain.value("isstop").toInt(), 0);
    EXPECT_TRUE(plain.value("stoptime").isNull());
}

TEST(DraftRule, ChecksTimesAndMendsTheRow) {
    Row draft;
    draft.withVoice = false; // draft has no volume column and no volume rule
    const Case cases[] = {
        {"good row", draft, std::nullopt},
        {"seven characters", with(draft, &Row::playtime, QStringLiteral("8:00:00")), badFormat},
        {"start after end", with(draft, &Row::endtime, QStringLiteral("07:00:00")), startAfterEnd},
    };
    for (const Case& c : cases) {
        QSqlRecord rec = record(c.row);
        EXPECT_EQ(applyDraftRule(rec), c.refusal) << c.what;
    }

    struct Mend {
        QVariant txtplay, dumpplay, stoptime;
        QVariant stoptimeAfter;
        int isstopAfter;
    };
    // Worked mends for txtplay, dumpplay and stoptime. With text and loop both on, -5 becomes 0
    // while 7 and null stay. With text alone, -5 stays and isstop stays 0. With the loop alone, -5
    // stays and isstop becomes -1.
    const Mend mends[] = {
        {-1, -1, -5, 0, -1}, {-1, -1, 7, 7, -1},  {-1, -1, QVariant(), QVariant(), -1},
        {-1, 0, -5, -5, 0},  {0, -1, -5, -5, -1},
    };
    for (const Mend& m : mends) {
        Row r = draft;
        r.txtplay = m.txtplay;
        r.dumpplay = m.dumpplay;
        r.stoptime = m.stoptime;
        QSqlRecord rec = record(r);
        ASSERT_EQ(applyDraftRule(rec), std::nullopt);
        EXPECT_EQ(rec.value("stoptime").isNull(), m.stoptimeAfter.isNull());
        if (!m.stoptimeAfter.isNull()) {
            EXPECT_EQ(rec.value("stoptime").toInt(), m.stoptimeAfter.toInt());
        }
        EXPECT_EQ(rec.value("isstop").toInt(), m.isstopAfter);
    }
}

} // namespace
