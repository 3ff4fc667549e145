/*
 * Tests EntryQuery, the data module's table model over sch_det, on a fresh database with every
 * prompt recorded. openEntries selects exactly one timetable's entries, ordered by start time and
 * then by id. Edits run through the entry rule on submit. A refused row warns once, keeps its
 * edits and blocks the other rows until it is corrected or reverted. Database errors go only to
 * the error report. Each change to Q_mp3 sets the module's data-changed flag, while the other
 * entry queries leave it alone.
 */
#include "OpenModule.h"
#include "data/CachedEntryQuery.h"

#include <QSignalSpy>
#include <QSqlRecord>

namespace {

class EntryQueryTest : public OpenModule {
  protected:
    // Finds the cell by column name, so the tests do not depend on column order.
    QVariant cell(int row, const char* column) {
        return q()->data(q()->index(row, q()->fieldIndex(QLatin1String(column))));
    }
    bool set(int row, const char* column, const QVariant& v) {
        return q()->setData(q()->index(row, q()->fieldIndex(QLatin1String(column))), v);
    }
    EntryQuery* q() { return dm->Q_mp3; }

    QStringList names() {
        QStringList n;
        for (int r = 0; r < q()->recordCount(); ++r)
            n << cell(r, "name").toString();
        return n;
    }
};

// The two 08:00:00 entries come out as id 10, then id 20, against their insertion order, after the
// 07:59:59 entry. The winter entry is left out.
TEST_F(EntryQueryTest, EqualStartTimesComeInIdOrder) {
    addEntry("夏季作息时间", "second", "08:00:00", 20);
    addEntry("夏季作息时间", "first", "08:00:00", 10);
    addEntry("夏季作息时间", "earliest", "07:59:59", 30);
    addEntry("冬季作息时间", "other", "07:00:00", 40);
    ASSERT_TRUE(q()->openEntries("夏季作息时间"));
    EXPECT_EQ(names(), QStringList({"earliest", "first", "second"}));
    EXPECT_EQ(q()->timetable(), "夏季作息时间");
}

TEST_F(EntryQueryTest, TheNameSelectsExactlyItsOwnEntries) {
    // The name holds a quote, % and _. Pattern matching would also select the 2-suffixed or x
    // names. A quote spliced into the statement would change the query, as the second open checks.
    const QString odd = QStringLiteral("周末'加班%_表");
    sql("insert into scheduling (scheduling) values (:n)", {{"n", odd}});
    addEntry(odd, "mine", "08:00:00");
    addEntry(QStringLiteral("周末'加班%_表2"), "longer name", "08:00:00");
    addEntry(QStringLiteral("周末'加班x表"), "wildcard match", "08:00:00");
    addEntry("夏季作息时间", "summer", "08:00:00");

    ASSERT_TRUE(q()->openEntries(odd));
    EXPECT_EQ(names(), QStringList{"mine"});
    ASSERT_TRUE(q()->openEntries("x' or '1'='1"));
    EXPECT_EQ(q()->recordCount(), 0);
    // The injected name selects nothing and deletes nothing: all four rows remain.
    EXPECT_EQ(sql("select count(*) from sch_det").toInt(), 4);

    // Still a table model over sch_det: an edit goes back to its row.
    ASSERT_TRUE(q()->openEntries(odd));
    ASSERT_TRUE(set(0, "name", "renamed"));
    ASSERT_TRUE(q()->submit());
    EXPECT_EQ(names(), QStringList{"renamed"});
    EXPECT_EQ(sql("select scheduling from sch_det where name='renamed'").toString(), odd);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(EntryQueryTest, ARefusedRowWarnsOnceWritesNothingAndStaysEdited) {
    const int id = addEntry("夏季作息时间", "bell", "08:00:00");
    addEntry("夏季作息时间", "next", "09:00:00");
    ASSERT_TRUE(q()->openEntries("夏季作息时间"));

    // An end at 07:00:00, before the 08:00:00 start, breaks the entry rule.
    ASSERT_TRUE(set(0, "endtime", "07:00:00"));
    ASSERT_TRUE(set(0, "name", "changed"));
    EXPECT_FALSE(q()->submit()); // what a grid does when the current row moves
    // Exactly one warning, even though two fields were edited.
    EXPECT_EQ(prompts.log, QStringList{"warn:开始时间不能大于结束时间! 按ESC取消"});
    EXPECT_EQ(sql("select name || ' ' || endtime from sch_det where id=:i", {{"i", id}}).toString(),
              "bell 08:00:00");
    EXPECT_EQ(cell(0, "endtime").toString(), "07:00:00");
    EXPECT_EQ(cell(0, "name").toString(), "changed");
    EXPECT_TRUE(q()->isDirty());
    // The other rows wait until this one is corrected or cancelled.
    EXPECT_FALSE(set(1, "name", "elsewhere"));

    // Corrected, the same edit goes through.
    prompts.log.clear();
    // 08:00:30 is after the start, so the pending name change is written with it.
    ASSERT_TRUE(set(0, "endtime", "08:00:30"));
    EXPECT_TRUE(q()->submit());
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(sql("select name || ' ' || endtime from sch_det where id=:i", {{"i", id}}).toString(),
              "changed 08:00:30");

    // Cancelled (Escape), the row shows what is stored.
    ASSERT_TRUE(set(0, "voice", 101));
    EXPECT_FALSE(q()->submit());
    q()->revert();
    EXPECT_EQ(cell(0, "voice").toInt(), 80);
    EXPECT_FALSE(q()->isDirty());
}

TEST_F(EntryQueryTest, LoopedRowsAreStoredWithIsstopWhateverTheUserSet) {
    const int id = addEntry("夏季作息时间", "bell", "08:00:00");
    ASSERT_TRUE(q()->openEntries("夏季作息时间"));
    // Turning on the loop forces isstop to -1 on write, even though the user cleared it. True is
    // stored as -1.
    ASSERT_TRUE(set(0, "dumpplay", true));
    ASSERT_TRUE(set(0, "isstop", false));
    ASSERT_TRUE(q()->submit());
    EXPECT_EQ(
        sql("select dumpplay || ',' || isstop from sch_det where id=:i", {{"i", id}}).toString(),
        "-1,-1");
    EXPECT_EQ(cell(0, "isstop").toInt(), -1);

    // A new entry appended by the editor.
    const int row = q()->rowCount();
    ASSERT_TRUE(q()->insertRow(row));
    set(row, "name", "new");
    set(row, "scheduling", "夏季作息时间");
    set(row, "playtime", "10:00:00");
    set(row, "endtime", "10:00:30");
    set(row, "Monday", true);
    set(row, "dumpplay", -1);
    set(row, "voice", 0);
    ASSERT_TRUE(q()->submit());
    // Monday is -1, Tuesday keeps its default of 0, and the loop sets both dumpplay and isstop.
    // The concatenation therefore reads -10-1-1, then ,0 for the volume.
    EXPECT_EQ(sql("select Monday || Tuesday || dumpplay || isstop || ',' || voice from sch_det "
                  "where name='new'")
                  .toString(),
              "-10-1-1,0");
    EXPECT_GT(cell(row, "id").toInt(), id);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(EntryQueryTest, DatabaseErrorsGoToTheErrorReportOnly) {
    addEntry("夏季作息时间", "bell", "08:00:00");
    ASSERT_TRUE(q()->openEntries("夏季作息时间"));
    // A name of 51 copies of one character is refused by a CHECK constraint in the database. The
    // only trace is one error report, and the stored name stays.
    ASSERT_TRUE(set(0, "name", QString(51, QChar(0x949F))));
    EXPECT_FALSE(q()->submit());
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
    EXPECT_TRUE(prompts.log[0].contains("CHECK constraint failed")) << prompts.log[0].toStdString();
    EXPECT_EQ(sql("select name from sch_det").toString(), "bell");
}

TEST_F(EntryQueryTest, EveryChangeSetsTheDataChangedFlag) {
    addEntry("夏季作息时间", "bell", "08:00:00");
    addEntry("夏季作息时间", "bell 2", "09:00:00");
    // Each change starts from a cleared flag. The delete first submits the pending edit, then
    // removes row 1. markDataChanged stands for a grid moving its current row.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"open", [&] { q()->openEntries("夏季作息时间"); }},
        {"requery", [&] { q()->select(); }},
        {"edit", [&] { set(0, "name", "x"); }},
        {"delete", [&] { q()->submit(), q()->removeRow(1); }},
        {"append", [&] { q()->insertRow(0); }},
        {"row moved in a grid", [&] { dm->markDataChanged(); }},
    };
    for (const auto& [what, change] : changes) {
        dm->clearDataChanged();
        change();
        EXPECT_TRUE(dm->dataChanged()) << what;
    }
    // The other entry queries leave it alone.
    dm->clearDataChanged();
    dm->Q_mp3_1->openEntries("夏季作息时间");
    dm->Q_tmptime->openEntries("夏季作息时间");
    EXPECT_FALSE(dm->dataChanged());
}

TEST_F(EntryQueryTest, AnOlderFileWithoutVolumeRefusesPostsNotTheOpen) {
    // The module's connection is closed before the file is changed through a separate one.
    dm.reset();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(folder.file("draft.dat"));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("alter table sch_det drop column voice");
        QSqlQuery(db).exec("insert into sch_det (scheduling, name, playtime, endtime) values "
                           "('夏季作息时间','old','08:00:00','08:00:10')");
    }
    // Removing the connection only after db has gone out of scope avoids Qt's warning about a
    // connection still in use.
    QSqlDatabase::removeDatabase("old");
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->open());
    ASSERT_TRUE(q()->openEntries("夏季作息时间"));
    EXPECT_EQ(names(), QStringList{"old"});
    ASSERT_TRUE(set(0, "name", "new"));
    // With no voice column, opening and reading work. Posting gives the volume warning.
    EXPECT_FALSE(q()->submit());
    EXPECT_EQ(prompts.log, QStringList{"warn:音量不能大于100或小于0 ! 按ESC取消"});
}

} // namespace
