/*
 * Tests how TDM opens draft.dat and how its table queries behave. The TDMOpen tests build the file
 * situation themselves: each case gets a fresh ScriptedPrompter, whose log records every prompt as
 * "kind:text", a TempFolder, and a new TDM whose open() result and prompts are checked. alter,
 * contentsBesideBellLog and bellLogDefinition each open their own named connection and remove it
 * before returning, so they never share a connection with TDM. The TDMQueries tests run on the
 * OpenModule fixture, which supplies an opened dm, a sql helper, addEntry and the prompt log.
 */
#include "OpenModule.h"
#include "data/CachedEntryQuery.h"
#include "data/EntryQuery.h"
#include "data/TableQuery.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <functional>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The exact text expected, once only, whenever the file cannot be opened as a database.
const QString connectionFailed = QStringLiteral("warn:数据连接失败!");

// Changes a copy of the template with a private connection.
void alter(const QString& file, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "alter");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const QString& s : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("alter");
}

// The file is closed, and its bytes flushed, when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Rebuilds draft without one column, as an older file may have it.
QStringList draftWithout(const QString& column) {
    const QStringList all = {"id",         "no",         "name",      "memofile", "filepath",
                             "playtime",   "endtime",    "Monday",    "Tuesday",  "Wednesday",
                             "Thursday",   "Friday",     "Saturday",  "Sunday",   "txtplay",
                             "isstop",     "dumpplay",   "playmodel", "stoptime", "txttimes",
                             "playstatus", "scheduling", "weather"};
    QStringList kept = all;
    kept.removeAll(column);
    return {QStringLiteral("create table d2 as select %1 from draft").arg(kept.join(',')),
            QStringLiteral("drop table draft"), QStringLiteral("alter table d2 rename to draft")};
}

struct FolderCase {
    const char* what;
    std::function<void(const TempFolder&)> make;
};

// Every case must make open() fail and log exactly one warning. In the missing-file case, make
// does nothing at all.
TEST(TDMOpen, RefusesWhatIsNoDatabaseWithOneWarning) {
    const QString db = QStringLiteral("draft.dat");
    const FolderCase setups[] = {
        {"missing file", [](const TempFolder&) {}},
        {"text file", [&](const TempFolder& f) { writeFile(f.file(db), "id,name\n1,夏季作息时间\n"); }},
        {"empty file", [&](const TempFolder& f) { writeFile(f.file(db), {}); }},
        {"folder of that name", [&](const TempFolder& f) { QDir(f.path()).mkdir(db); }},
    };
    for (const FolderCase& s : setups) {
        SCOPED_TRACE(s.what);
        ScriptedPrompter prompts;
        TempFolder folder;
        s.make(folder);
        TDM dm;
        EXPECT_FALSE(dm.open());
        EXPECT_EQ(prompts.log, QStringList{connectionFailed});
    }
}

// An older or damaged file: the first query that cannot open is reported as a
// database error, and it and the ones after it stay closed; the program goes
// on with the others.
TEST(TDMOpen, AQueryThatCannotOpenIsReportedAndLeavesItAndTheLaterOnesClosed) {
    // Lists the queries in the order TDM opens them: history 0, draft 1, filelist 2, holiday 3,
    // playweek 4, reminder 5, scheduling 6, sch_det 7. For example, dropping playweek gives 4:
    // history through holiday open, and playweek through sch_det stay closed.
    struct Case {
        const char* what;
        QStringList change;
        int firstClosed; // in the opening order; 8 when all open
        const char* reported; // part of the error's text
    } cases[] = {
        {"no reminder table", {"drop table reminder"}, 5, "reminder"},
        {"no playweek table (an older file)", {"drop table playweek"}, 4, "playweek"},
        {"no history table", {"drop table history"}, 0, "history"},
        {"draft without weather", draftWithout("weather"), 1, "weather"},
        {"draft without txtplay", draftWithout("txtplay"), 1, "txtplay"},
        // Only the columns the module binds are required.
        {"draft without name", draftWithout("name"), 8, nullptr},
        // An older file: its entries lack a volume until the installer adds it.
        {"sch_det without voice", {"alter table sch_det drop column voice"}, 8, nullptr},
        {"template", {}, 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompts;
        TempFolder folder;
        ASSERT_TRUE(folder.copyTemplate());
        if (!c.change.isEmpty())
            alter(folder.file("draft.dat"), c.change);
        TDM dm;
        // open() still succeeds when a query fails; only the single "error:" prompt reports it.
        EXPECT_TRUE(dm.open());
        if (c.reported) {
            ASSERT_EQ(prompts.log.size(), 1) << prompts.log.join('|').toStdString();
            EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
            EXPECT_TRUE(prompts.log[0].contains(QLatin1String(c.reported)))
                << prompts.log[0].toStdString();
        } else {
            EXPECT_EQ(prompts.log, QStringList());
        }
        // A query that did not open has an empty tableName; the array follows the same opening
        // order as firstClosed.
        const TableQuery* order[] = {dm.Q_history, dm.Q_draft,    dm.Q_filelist,   dm.Q_holiday,
                                     dm.Q_playweek, dm.Q_reminder, dm.Q_scheduling, dm.Q_sch_det};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(order[i]->tableName().isEmpty(), i >= c.firstClosed) << "query " << i;
        // What opened is read as usual.
        if (c.firstClosed > 6)
            EXPECT_EQ(dm.Q_scheduling->recordCount(), 3);
    }
}

// Without a copied template the folder is empty, and after a failed open() it must still hold no
// entries at all.
TEST(TDMOpen, NeverCreatesTheFile) {
    ScriptedPrompter prompts;
    TempFolder folder;
    TDM dm;
    EXPECT_FALSE(dm.open());
    EXPECT_FALSE(QFile::exists(folder.file("draft.dat")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// The folder name mixes non-ASCII text, a space, '#', '%', '?' and '&'. The file must be found
// under that literal path, and the file opened for writing.
TEST(TDMOpen, FindsTheFileInAProgramFolderWithAnAwkwardName) {
    ScriptedPrompter prompts;
    TempFolder folder;
    const QString sub = folder.file(QStringLiteral("铃声 #1%3F?&mode=ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BELVORA_PROGRAM_DIR "/draft.dat"), sub + "/draft.dat"));
    // The owner must be able to read and write the copy, whatever mode the source file has.
    QFile::setPermissions(sub + "/draft.dat", QFile::ReadOwner | QFile::WriteOwner);
    setapppath(sub);
    TDM dm;
    ASSERT_TRUE(dm.open()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(dm.Q_scheduling->recordCount(), 3);
    // Opened for writing: a new timetable is stored.
    EXPECT_TRUE(dm.execute("insert into scheduling (scheduling) values (:a)", {{"a", "新"}}));
    // Nothing appears beside the subfolder, so the name was neither cut short nor read as another
    // path.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// Every object of the file but the bell log's, with its definition and rows.
QStringList contentsBesideBellLog(const QString& file) {
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "dump");
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery objects(db);
        EXPECT_TRUE(objects.exec("select type, name, sql from sqlite_master "
                                 "where name not in ('belllog', 'belllog_day') order by name"));
        while (objects.next()) {
            out << objects.value(1).toString() + ": " + objects.value(2).toString();
            if (objects.value(0).toString() != QLatin1String("table"))
                continue;
            QSqlQuery rows(db);
            EXPECT_TRUE(rows.exec("select * from " + objects.value(1).toString()));
            while (rows.next()) {
                QStringList values;
                for (int c = 0; c < rows.record().count(); ++c)
                    values << rows.value(c).toString();
                // The first field of a sqlite_sequence row is the table name.
                if (values[0] == QLatin1String("belllog"))
                    continue; // its row in sqlite_sequence
                out << "  " + values.join('|');
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("dump");
    return out;
}

// The bell log's table and index as the file defines them.
QStringList bellLogDefinition(const QString& file) {
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "def");
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(
            q.exec("select sql from sqlite_master where tbl_name = 'belllog' order by name"));
        while (q.next())
            out << q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase("def");
    return out;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Removes the bell log from a template copy and changes other data, so the "before" dump differs
// from the template. Opening must then recreate the table and index exactly as the template
// defines them and leave everything else alone.
TEST(TDMOpen, AddsTheBellLogToAnOlderFileAndChangesNothingElse) {
    ScriptedPrompter prompts;
    TempFolder folder;
    ASSERT_TRUE(folder.copyTemplate());
    const QString file = folder.file("draft.dat");
    const QStringList made = bellLogDefinition(file);
    ASSERT_EQ(made.size(), 2); // the table and its index
    alter(file, {"drop table belllog",
                 "insert into sch_det (scheduling, name, playtime, endtime, Monday) "
                 "values ('夏季作息时间', '上课', '08:00:00', '08:00:10', -1)",
                 "insert into holiday (date, remark) values ('2026-10-01', '国庆')",
                 "delete from scheduling where id = 3"});
    ASSERT_EQ(bellLogDefinition(file), QStringList());
    const QStringList before = contentsBesideBellLog(file);

    {
        TDM dm;
        ASSERT_TRUE(dm.open());
        // Shows the recreated table takes rows; the TDM's block ends before the file is dumped.
        EXPECT_TRUE(dm.execute("insert into belllog (day, time, outcome) values "
                               "('2026-05-12', '10:00:00', 0)"));
    }
    EXPECT_EQ(prompts.log, QStringList());
    EXPECT_EQ(bellLogDefinition(file), made);
    EXPECT_EQ(contentsBesideBellLog(file), before);

    // Opened again, the file stays as it is, byte for byte.
    const QByteArray upgraded = bytesOf(file);
    {
        TDM dm;
        ASSERT_TRUE(dm.open());
    }
    EXPECT_EQ(bytesOf(file), upgraded);
    EXPECT_EQ(prompts.log, QStringList());
}

// Uses OpenModule's opened dm, sql, addEntry and prompt log unchanged.
class TDMQueries : public OpenModule {};

// Reads one field from every loaded record, in the query's row order.
QStringList column(TableQuery* q, const char* name) {
    QStringList values;
    for (int r = 0; r < q->recordCount(); ++r)
        values << q->record(r).value(QLatin1String(name)).toString();
    return values;
}

// TDM::DM() must return the fixture's module. Each query's row order is then checked from rows
// inserted out of order.
TEST_F(TDMQueries, OpenInTheirStatedOrder) {
    EXPECT_EQ(TDM::DM(), dm.get());
    EXPECT_EQ(column(dm->Q_scheduling, "scheduling"),
              QStringList({"夏季作息时间", "冬季作息时间", "考试时间表"}));

    sql("insert into holiday (date, remark) values ('2024-10-01','b'), ('2024-05-01','a')");
    sql("insert into playweek (pdate, playweek) values ('2024-09-29','Monday'), "
        "('2024-04-28','Friday')");
    sql("insert into filelist (filename, filepath) values ('b.mp3','/b.mp3'), ('a.mp3','/a.mp3')");
    sql("insert into history (filename, opendate) values ('old','2020-01-01'), "
        "('new','2024-01-01')");
    // Only rows with txtplay -1 appear, ordered by playtime. Here late 09:00 and early 08:00 pass
    // and off is dropped, giving early, late.
    sql("insert into draft (name, playtime, endtime, txtplay) values "
        "('late','09:00:00','09:00:10',-1), ('off','07:00:00','07:00:10',0), "
        "('early','08:00:00','08:00:10',-1)");
    for (TableQuery* q :
         {dm->Q_holiday, dm->Q_playweek, dm->Q_filelist, dm->Q_history, dm->Q_draft})
        ASSERT_TRUE(q->select());
    EXPECT_EQ(column(dm->Q_holiday, "remark"), QStringList({"a", "b"}));
    EXPECT_EQ(column(dm->Q_playweek, "playweek"), QStringList({"Friday", "Monday"}));
    EXPECT_EQ(column(dm->Q_filelist, "filename"), QStringList({"a.mp3", "b.mp3"}));
    EXPECT_EQ(column(dm->Q_history, "filename"), QStringList({"new", "old"}));
    EXPECT_EQ(column(dm->Q_draft, "name"), QStringList({"early", "late"}));
    // locate returns the row index: 2024-10-01 is row 1 after 2024-05-01, and a date not present
    // gives -1.
    EXPECT_EQ(dm->Q_holiday->locate("date", QStringLiteral("2024-10-01")), 1);
    EXPECT_EQ(dm->Q_holiday->locate("date", QStringLiteral("2024-10-02")), -1);
}

// Setting dumpplay to true posts it as -1 and also stores isstop as -1 and stoptime 0 in place of
// -5. A playtime of "8:00" is then refused with one warning, and the stored value is unchanged.
TEST_F(TDMQueries, DraftRowsPassTheDraftRuleWhenPosted) {
    sql("insert into draft (name, playtime, endtime, txtplay, dumpplay, stoptime) values "
        "('d','08:00:00','08:00:10',-1,0,-5)");
    ASSERT_TRUE(dm->Q_draft->select());
    TableQuery* q = dm->Q_draft;
    ASSERT_TRUE(q->setData(q->index(0, q->fieldIndex("dumpplay")), true));
    ASSERT_TRUE(q->submit());
    EXPECT_EQ(sql("select dumpplay || isstop || ',' || stoptime from draft").toString(),
              QStringLiteral("-1-1,0"));

    ASSERT_TRUE(q->setData(q->index(0, q->fieldIndex("playtime")), "8:00"));
    EXPECT_FALSE(q->submit());
    EXPECT_EQ(prompts.log, QStringList{"warn:开始时间或结束时间格式不对! 按ESC取消"});
    EXPECT_EQ(sql("select playtime from draft").toString(), QStringLiteral("08:00:00"));
}

// Parameter names bind with or without a leading ':'. A statement that fails returns false and
// logs one "error:" prompt that names the cause.
TEST_F(TDMQueries, ExecuteBindsItsParametersAndReportsErrors) {
    addEntry("夏季作息时间", "a", "08:00:00");
    addEntry("冬季作息时间", "b", "08:00:00");
    EXPECT_TRUE(dm->execute("delete from sch_det where scheduling =:aa", {{"aa", "夏季作息时间"}}));
    EXPECT_EQ(sql("select group_concat(name) from sch_det").toString(), QStringLiteral("b"));
    EXPECT_TRUE(dm->execute("delete from filelist where id=:a", {{":a", 1}}));

    EXPECT_FALSE(dm->execute("delete from nosuchtable"));
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
    EXPECT_TRUE(prompts.log[0].contains("nosuchtable"));
}

// Q_tmptime holds its edits in memory. Editing or removing rows sets unsavedChanges, submit and
// submitAll write nothing, and openEntries reloads the rows from sch_det.
TEST_F(TDMQueries, TemporaryCopyNeverReachesTheDatabase) {
    const int a = addEntry("夏季作息时间", "a", "08:00:00");
    addEntry("夏季作息时间", "b", "09:00:00");
    CachedEntryQuery* t = dm->Q_tmptime;
    // The strategy is set only to show that edits still stay in memory afterwards.
    t->setEditStrategy(QSqlTableModel::OnRowChange); // ignored
    ASSERT_TRUE(t->openEntries("夏季作息时间"));
    ASSERT_EQ(t->recordCount(), 2);
    EXPECT_FALSE(dm->unsavedChanges());

    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("playtime")), "10:00:00"));
    EXPECT_TRUE(dm->unsavedChanges());
    // Clearing the flag first shows that the removal alone sets it again.
    dm->clearUnsavedChanges();
    ASSERT_TRUE(t->removeRows(1, 1));
    EXPECT_TRUE(dm->unsavedChanges());

    t->submit();
    EXPECT_FALSE(t->submitAll());
    EXPECT_EQ(t->data(t->index(0, t->fieldIndex("playtime"))).toString(), "10:00:00");
    EXPECT_EQ(sql("select playtime from sch_det where id=:i", {{"i", a}}).toString(), "08:00:00");
    EXPECT_EQ(sql("select count(*) from sch_det").toInt(), 2);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();

    // Re-opening discards the changes.
    ASSERT_TRUE(t->openEntries("夏季作息时间"));
    EXPECT_EQ(t->data(t->index(0, t->fieldIndex("playtime"))).toString(), "08:00:00");
    EXPECT_FALSE(t->isDirty());
}

} // namespace
