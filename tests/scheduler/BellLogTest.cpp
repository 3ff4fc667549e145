// The bell log: what is stored and when, what is read back, how long it is
// kept, and its CSV file.
#include "scheduler/BellLog.h"
#include "data/TDM.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Lets googletest print a failing QString as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a record from text. The time may carry milliseconds, and entry and start are the two
// parts BellLog::key joins into a record's key.
BellRecord bell(const char* day, const char* time, const char* subject,
                BellRecord::Outcome outcome = BellRecord::Rung,
                BellRecord::Reason reason = BellRecord::NoReason, const char* entry = "7",
                const char* start = "10:00:00") {
    BellRecord r;
    r.when = QDateTime(QDate::fromString(QLatin1String(day), Qt::ISODate),
                       QTime::fromString(QLatin1String(time), Qt::ISODateWithMs));
    r.timetable = QStringLiteral("夏季作息时间");
    r.subject = QString::fromUtf8(subject);
    r.target = QStringLiteral("/bells/上课.mp3");
    r.entryId = QLatin1String(entry);
    r.start = QLatin1String(start);
    r.outcome = outcome;
    r.reason = reason;
    return r;
}

QStringList subjects(const QList<BellRecord>& records) {
    QStringList out;
    for (const BellRecord& r : records)
        out << r.subject;
    return out;
}

// A fresh database with the data module open, and a log over it.
class BellLogTest : public ::testing::Test {
  protected:
    // The template database is copied into the temporary folder before TDM opens it, and the log
    // is made only once TDM is open. TearDown releases them in the reverse order.
    void SetUp() override {
        ASSERT_TRUE(folder.copyTemplate());
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->open());
        log = std::make_unique<BellLog>();
    }
    void TearDown() override {
        log.reset();
        dm.reset();
    }

    // Uses EXPECT rather than ASSERT because googletest's fatal assertions need a void function. A
    // failed query reports its error and the count then reads as 0.
    int stored() {
        QSqlQuery q(dm->connection());
        EXPECT_TRUE(q.exec("select count(*) from belllog") && q.next())
            << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    void recordAll(const QList<BellRecord>& records) {
        for (const BellRecord& r : records)
            log->record(r);
    }

    // prompts is declared first, so it is built before, and destroyed after, everything that may
    // show a message.
    ScriptedPrompter prompts;
    TempFolder folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<BellLog> log;
};

// record only queues; nothing is stored until the event loop turns again, which qWaitFor allows
// for up to two seconds until the queue is empty. The subject's quotes and the target's comma must
// survive storage unchanged, while the time's milliseconds are dropped.
TEST_F(BellLogTest, WritesOnlyOnALaterTurnOfTheEventLoop) {
    BellRecord full = bell("2026-05-12", "10:00:00.450", "第三节 'it''s' \"上课\"",
                           BellRecord::Failed, BellRecord::Undecodable, "15", "10:00:00");
    full.timetable = QStringLiteral("考试时间表");
    full.target = QStringLiteral("/音乐/a,b.mp3");
    log->record(full);
    log->record(
        bell("2026-05-12", "10:00:00.900", "第三节", BellRecord::Skipped, BellRecord::BellsPaused));
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(log->queued(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return log->queued() == 0; }, 2000));
    EXPECT_EQ(stored(), 2);
    const QList<BellRecord> back = log->recordsBetween(QDate(2026, 5, 12), QDate(2026, 5, 12));
    ASSERT_EQ(back.size(), 2);
    const BellRecord& r = back[0];
    EXPECT_EQ(r.when, QDateTime(QDate(2026, 5, 12), QTime(10, 0, 0))); // whole seconds
    EXPECT_EQ(r.timetable, full.timetable);
    EXPECT_EQ(r.subject, full.subject);
    EXPECT_EQ(r.target, full.target);
    EXPECT_EQ(r.entryId, QStringLiteral("15"));
    EXPECT_EQ(r.start, QStringLiteral("10:00:00"));
    EXPECT_EQ(r.outcome, BellRecord::Failed);
    EXPECT_EQ(r.reason, BellRecord::Undecodable);
    EXPECT_EQ(back[1].outcome, BellRecord::Skipped);
    EXPECT_EQ(back[1].reason, BellRecord::BellsPaused);
    EXPECT_EQ(prompts.log, QStringList());
}

// flush writes every queued record. The record made after it stays queued and is read back after
// the stored ones. Records of the same second keep the order they were recorded in, and a range
// whose end comes before its start gives nothing.
TEST_F(BellLogTest, ReadsTheDaysAskedForOldestFirst) {
    recordAll({bell("2026-05-12", "08:00:00", "c"), bell("2026-05-11", "23:59:59", "b"),
               bell("2026-05-10", "07:00:00", "a"), bell("2026-05-12", "07:59:59", "c0"),
               bell("2026-05-12", "08:00:00", "c1"), bell("2026-05-13", "00:00:00", "d")});
    log->flush();
    // Not yet written: it still shows, after what was stored before it.
    log->record(bell("2026-05-12", "08:00:00.500", "c2"));

    struct Case {
        QDate from, to;
        QStringList subjects;
    };
    const Case cases[] = {
        {QDate(2026, 5, 12), QDate(2026, 5, 12), {"c0", "c", "c1", "c2"}},
        {QDate(2026, 5, 11), QDate(2026, 5, 12), {"b", "c0", "c", "c1", "c2"}},
        {QDate(2026, 5, 1), QDate(2026, 5, 31), {"a", "b", "c0", "c", "c1", "c2", "d"}},
        {QDate(2026, 5, 13), QDate(2026, 5, 13), {"d"}},
        {QDate(2026, 5, 14), QDate(2026, 6, 1), {}},
        {QDate(2026, 5, 12), QDate(2026, 5, 11), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " … " +
                     c.to.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(subjects(log->recordsBetween(c.from, c.to)), c.subjects);
    }
}

// A key joins the entry id and the start time with a bar, and keysOn picks records by the day of
// their time. The record still queued when the log is destroyed must be found by a new log.
TEST_F(BellLogTest, KeysOfADayIncludeQueuedRecordsAndOutliveTheLog) {
    EXPECT_EQ(BellLog::key("15", "10:00:00"), QStringLiteral("15|10:00:00"));
    recordAll({bell("2026-05-11", "10:00:01", "x", BellRecord::Rung, BellRecord::NoReason, "3",
                    "10:00:00"),
               bell("2026-05-12", "08:00:01", "y", BellRecord::Rung, BellRecord::NoReason, "3",
                    "08:00:00")});
    log->flush();
    log->record(bell("2026-05-12", "10:00:00", "z", BellRecord::Skipped, BellRecord::Holiday, "4",
                     "10:00:00"));
    const QSet<QString> day12{"3|08:00:00", "4|10:00:00"};
    EXPECT_EQ(log->keysOn(QDate(2026, 5, 12)), day12);
    EXPECT_EQ(log->keysOn(QDate(2026, 5, 11)), QSet<QString>{"3|10:00:00"});
    EXPECT_EQ(log->keysOn(QDate(2026, 5, 13)), QSet<QString>());

    // The program ends with a record still queued and starts again.
    log.reset();
    log = std::make_unique<BellLog>();
    EXPECT_EQ(log->keysOn(QDate(2026, 5, 12)), day12);
}

// Each case empties the table, records one old entry and one for today, then prunes. A record 400
// days before today is kept and one a day earlier is not; today's record and one dated after today
// both remain.
TEST_F(BellLogTest, KeepsFourHundredDays) {
    struct Case {
        QDate today;
        const char* day;
        bool kept;
    };
    const Case cases[] = {
        {QDate(2025, 3, 1), "2025-03-01", true},
        {QDate(2025, 3, 1), "2024-01-26", true}, // 400 days before, across 29 February
        {QDate(2025, 3, 1), "2024-01-25", false},
        {QDate(2025, 3, 1), "2023-12-31", false},
        {QDate(2024, 3, 1), "2023-01-26", true},
        {QDate(2024, 3, 1), "2023-01-25", false},
        {QDate(2025, 3, 1), "2025-03-02", true}, // a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        ASSERT_TRUE(dm->execute("delete from belllog"));
        log->record(bell(c.day, "10:00:00", "old"));
        const QByteArray today = c.today.toString(Qt::ISODate).toLatin1();
        log->record(bell(today.constData(), "09:00:00", "today"));
        log->flush();
        log->prune(c.today);
        const QList<BellRecord> left = log->recordsBetween(QDate(2000, 1, 1), QDate(2100, 1, 1));
        EXPECT_EQ(subjects(left).contains("old"), c.kept);
        EXPECT_TRUE(subjects(left).contains("today"));
    }
    EXPECT_EQ(prompts.log, QStringList());
}

// With the table dropped every write fails, yet the queued record is still read back and its key
// still found. Across three flushes and a prune, the error is shown only once and names the table.
TEST_F(BellLogTest, ReportsABrokenLogOnceAndGoesOn) {
    ASSERT_TRUE(dm->execute("drop table belllog"));
    for (int i = 0; i < 3; ++i) {
        log->record(bell("2026-05-12", "10:00:00", "a"));
        log->flush();
    }
    log->record(bell("2026-05-12", "11:00:00", "b"));
    EXPECT_EQ(subjects(log->recordsBetween(QDate(2026, 5, 12), QDate(2026, 5, 12))),
              QStringList{"b"});
    EXPECT_EQ(log->keysOn(QDate(2026, 5, 12)), QSet<QString>{"7|10:00:00"});
    log->prune(QDate(2026, 5, 12));
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
    EXPECT_TRUE(prompts.log[0].contains("belllog")) << prompts.log[0].toStdString();
}

// A log with no data module open shows no message. Its queued record yields a key until flush
// empties the queue, and nothing is read back afterwards.
TEST(BellLogAlone, IsHarmlessWithoutTheDataModule) {
    ScriptedPrompter prompts;
    BellLog log;
    log.record(bell("2026-05-12", "10:00:00", "a"));
    EXPECT_EQ(log.keysOn(QDate(2026, 5, 12)), QSet<QString>{"7|10:00:00"});
    log.flush();
    EXPECT_EQ(log.queued(), 0);
    EXPECT_EQ(log.recordsBetween(QDate(2026, 5, 12), QDate(2026, 5, 12)).size(), 0);
    log.prune(QDate(2026, 5, 12));
    EXPECT_EQ(prompts.log, QStringList());
}

// The loop indexes the list by each reason's integer value, so it relies on NoReason being 0 and
// the reasons running consecutively up to NotRunning.
TEST(BellLogTexts, NameEveryOutcomeAndReason) {
    EXPECT_EQ(BellLog::outcomeText(BellRecord::Rung), QStringLiteral("已响铃"));
    EXPECT_EQ(BellLog::outcomeText(BellRecord::Failed), QStringLiteral("失败"));
    EXPECT_EQ(BellLog::outcomeText(BellRecord::Skipped), QStringLiteral("未响铃"));
    const QStringList reasons = {"",       "文件不存在", "不能播放",   "没有声音输出设备",
                                 "节假日", "天气模式",   "打铃已暂停", "程序未运行或计算机休眠"};
    for (int r = BellRecord::NoReason; r <= BellRecord::NotRunning; ++r)
        EXPECT_EQ(BellLog::reasonText(BellRecord::Reason(r)), reasons[r]);
}

// Gives an empty array when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file starts with a UTF-8 byte order mark and a header, and every line ends in CR LF. A field
// is quoted only when it holds a comma, a quote or a line break, with inner quotes doubled, so say
// "hi" becomes "say ""hi""". Spaces alone are not quoted. The final listing shows no temporary
// file left beside the output.
TEST(BellLogCsv, QuotesAwkwardFieldsAfterAByteOrderMark) {
    struct Case {
        const char* subject;
        const char* field;
    };
    const Case cases[] = {
        {"上课", "上课"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r\nlf", "\"cr\r\nlf\""},
        {" spaced ", " spaced "},
    };
    QList<BellRecord> records;
    QByteArray expected = "\xEF\xBB\xBF日期,时间,时间表,主题,歌曲或列表,结果,原因\r\n";
    for (const Case& c : cases) {
        records << bell("2026-05-12", "10:00:05", c.subject, BellRecord::Skipped,
                        BellRecord::NotRunning);
        expected += QByteArray("2026-05-12,10:00:05,夏季作息时间,") + c.field +
                    ",/bells/上课.mp3,未响铃,程序未运行或计算机休眠\r\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("打铃记录.csv");
    QString error;
    ASSERT_TRUE(BellLog::writeCsv(path, records, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path).toStdString(), expected.toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"打铃记录.csv"});
}

// Each path fails for a different reason, and the error text must contain the platform's message.
// Afterwards the plain file keeps its content and the folder holds only what the test made, so a
// failed write leaves nothing behind.
TEST(BellLogCsv, ReportsAFileThatCannotBeWrittenAndLeavesTheOldOne) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a folder");
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("a folder.csv"));
    struct Case {
        QString path;
        const char* why; // the platform's words for it
    };
    const Case cases[] = {
        {dir.filePath("missing/out.csv"), "No such file or directory"},
        {dir.filePath("plain/out.csv"), "Not a directory"},
        {dir.filePath("a folder.csv"), "directory"},
        {QStringLiteral("/proc/打铃记录.csv"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_FALSE(BellLog::writeCsv(c.path, {bell("2026-05-12", "10:00:00", "a")}, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
    }
    EXPECT_EQ(readAll(dir.filePath("plain")), QByteArray("not a folder"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a folder.csv", "plain"}));
}

} // namespace
