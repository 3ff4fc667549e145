/*
 * Checks that a fresh copy of the template database has exactly the expected tables, columns and
 * declared types. It also checks that the file holds only the three timetables, that the bell log
 * is searched through its day index, that text widths are enforced in characters, and that yes/no
 * columns keep -1 and 0. The TemplateCopy fixture copies the template into a temporary folder and
 * opens a named "schema" connection for each test; TearDown closes and removes it. expectedTables
 * is the one description that both the column test and the width test read, so one edit there
 * changes both checks.
 */
#include "support/TempFolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <gtest/gtest.h>

namespace {

struct Column {
    const char* name;
    const char* type;
    // A width of 0 makes the width test skip the column.
    int width; // characters, for text columns; 0 otherwise
};

// Columns are listed in declaration order, because HasExactlyTheTablesAndColumns compares them by
// position.
struct Table {
    const char* name;
    std::vector<Column> columns;
};

// sch_det and draft share these 23 columns in this order, so a change here alters the expectation
// for both tables.
std::vector<Column> entryColumns(bool withVoice) {
    std::vector<Column> c = {
        {"id", "INTEGER", 0},
        {"no", "INTEGER", 0},
        {"name", "VARCHAR(50)", 50},
        {"memofile", "TEXT", 0},
        {"filepath", "VARCHAR(150)", 150},
        {"playtime", "VARCHAR(8)", 8},
        {"endtime", "VARCHAR(8)", 8},
        {"Monday", "BOOLEAN", 0},
        {"Tuesday", "BOOLEAN", 0},
        {"Wednesday", "BOOLEAN", 0},
        {"Thursday", "BOOLEAN", 0},
        {"Friday", "BOOLEAN", 0},
        {"Saturday", "BOOLEAN", 0},
        {"Sunday", "BOOLEAN", 0},
        {"txtplay", "BOOLEAN", 0},
        {"isstop", "BOOLEAN", 0},
        {"dumpplay", "BOOLEAN", 0},
        {"playmodel", "VARCHAR(10)", 10},
        {"stoptime", "INTEGER", 0},
        {"txttimes", "INTEGER", 0},
        {"playstatus", "VARCHAR(10)", 10},
        {"scheduling", "VARCHAR(50)", 50},
        {"weather", "VARCHAR(10)", 10},
    };
    // voice is appended last, so sch_det must declare it as its 24th column and draft must not
    // have it.
    if (withVoice)
        c.push_back({"voice", "INTEGER", 0});
    return c;
}

// Built once, on the first call, and shared by every test in this file; it describes nine tables.
const std::vector<Table>& expectedTables() {
    static const std::vector<Table> tables = {
        {"scheduling", {{"id", "INTEGER", 0}, {"scheduling", "VARCHAR(50)", 50}}},
        {"sch_det", entryColumns(true)},
        {"holiday",
         {{"id", "INTEGER", 0},
          {"date", "DATETIME", 0},
          {"txt", "BOOLEAN", 0},
          {"mp3", "BOOLEAN", 0},
          {"remark", "VARCHAR(50)", 50}}},
        {"playweek",
         {{"id", "INTEGER", 0}, {"pdate", "DATETIME", 0}, {"playweek", "VARCHAR(10)", 10}}},
        {"filelist",
         {{"id", "INTEGER", 0},
          {"filename", "VARCHAR(30)", 30},
          {"filepath", "VARCHAR(120)", 120}}},
        {"reminder", {{"id", "INTEGER", 0}, {"remark", "TEXT", 0}}},
        {"draft", entryColumns(false)},
        {"history",
         {{"id", "INTEGER", 0},
          {"filename", "VARCHAR(200)", 200},
          {"orderno", "INTEGER", 0},
          {"opendate", "DATETIME", 0}}},
        {"belllog",
         {{"id", "INTEGER", 0},
          {"day", "TEXT", 0},
          {"time", "TEXT", 0},
          {"timetable", "TEXT", 0},
          {"subject", "TEXT", 0},
          {"target", "TEXT", 0},
          {"entry", "TEXT", 0},
          {"start", "TEXT", 0},
          {"outcome", "INTEGER", 0},
          {"reason", "INTEGER", 0}}},
    };
    return tables;
}

// A private connection to a copy of the template.
class TemplateCopy : public ::testing::Test {
  protected:
    // The template is copied before the connection is opened, and the connection gets its own name
    // so it cannot clash with the default connection; an ASSERT failure here stops the test before
    // its body runs.
    void SetUp() override {
        ASSERT_TRUE(folder.copyTemplate());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(folder.file(QStringLiteral("draft.dat")));
        ASSERT_TRUE(db.open());
    }
    // Closing the database and dropping this handle first means no QSqlDatabase copy is still in
    // use when removeDatabase runs, which Qt would otherwise warn about.
    void TearDown() override {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    }

    // Returns the first column of the first row. On a failed query it records a non-fatal failure
    // and returns an invalid QVariant, whose toInt() is 0, so a count of 0 from a failed query is
    // still reported.
    QVariant scalar(const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }
    // Reports only success or failure, with no error text; it serves the inserts that are expected
    // to be refused.
    bool exec(const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql);
    }

    TempFolder folder;
    QSqlDatabase db;
};

// The table set and each table's column list must match exactly, with no extra and no missing
// entries.
TEST_F(TemplateCopy, HasExactlyTheTablesAndColumns) {
    QStringList names;
    for (const Table& t : expectedTables())
        names << QString::fromLatin1(t.name);
    QStringList actual = db.tables();
    // SQLite adds sqlite_sequence for AUTOINCREMENT tables, so it is not one of the expected
    // tables; sorting both lists makes the comparison independent of order.
    actual.removeAll(QStringLiteral("sqlite_sequence"));
    actual.sort();
    names.sort();
    EXPECT_EQ(actual, names);

    for (const Table& t : expectedTables()) {
        QSqlQuery q(db);
        // table_info returns one row per column in declaration order, with the name in field 1 and
        // the declared type in field 2.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(t.name))));
        size_t i = 0;
        while (q.next()) {
            // Stops before t.columns[i] would be read past its end when the file has more columns
            // than expected.
            ASSERT_LT(i, t.columns.size())
                << t.name << " has extra column " << q.value(1).toString().toStdString();
            EXPECT_EQ(q.value(1).toString(), QLatin1String(t.columns[i].name)) << t.name;
            EXPECT_EQ(q.value(2).toString(), QLatin1String(t.columns[i].type))
                << t.name << "." << t.columns[i].name;
            ++i;
        }
        // Catches expected columns that the file lacks at the end of the table.
        EXPECT_EQ(i, t.columns.size()) << t.name;
    }
}

// The ids must be 1, 2 and 3 in that order, and every other table must be empty.
TEST_F(TemplateCopy, HoldsTheThreeTimetablesAndNothingElse) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select id, scheduling from scheduling order by id")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({QStringLiteral("1=夏季作息时间"), QStringLiteral("2=冬季作息时间"),
                                 QStringLiteral("3=考试时间表")}));
    for (const char* t :
         {"sch_det", "holiday", "playweek", "filelist", "reminder", "draft", "history", "belllog"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt(),
                  0)
            << t;
}

TEST_F(TemplateCopy, BellLogIsFoundByDay) {
    // The log window and the restart check ask for days; a year of bells must
    // not be read whole for one of them.
    QSqlQuery q(db);
    // Field 3 of EXPLAIN QUERY PLAN is the plan's text; a SEARCH through belllog_day shows the day
    // lookup does not scan the whole table.
    ASSERT_TRUE(q.exec("explain query plan select * from belllog where day = '2026-05-12'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toString(),
              QStringLiteral("SEARCH belllog USING INDEX belllog_day (day=?)"));
}

// For each column with a width, a value of exactly that many characters must be stored and one
// more must be refused. For example, playtime (8): 8 characters are accepted and 9 are refused.
// Because the characters are not ASCII, a check on byte length would give a different result.
TEST_F(TemplateCopy, TextColumnsHoldTheirWidthInCharactersAndNoMore) {
    for (const Table& t : expectedTables()) {
        for (const Column& c : t.columns) {
            if (c.width == 0)
                continue;
            // playweek requires both of its columns.
            const bool pw = QLatin1String(t.name) == QLatin1String("playweek");
            // Builds and runs one insert of a value `length` characters long into column c;
            // accepted rows stay in the table for the rest of the loop.
            const auto insert = [&](int length) {
                QSqlQuery q(db);
                QString cols = QLatin1String(c.name), vals = QStringLiteral(":v");
                if (pw && cols != QLatin1String("playweek")) {
                    cols += QStringLiteral(",playweek");
                    vals += QStringLiteral(",'Monday'");
                }
                // Every playweek insert also supplies pdate, since that table refuses a row
                // without it.
                if (pw) {
                    cols += QStringLiteral(",pdate");
                    vals += QStringLiteral(",'2024-05-01'");
                }
                q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(QLatin1String(t.name), cols, vals));
                q.bindValue(QStringLiteral(":v"), QString(length, QChar(0x949F))); // 钟
                return q.exec();
            };
            EXPECT_TRUE(insert(c.width)) << t.name << "." << c.name;
            EXPECT_FALSE(insert(c.width + 1)) << t.name << "." << c.name;
        }
    }
}

// The first model lives in its own block, so it is destroyed before the raw SQL reads back what it
// wrote.
TEST_F(TemplateCopy, YesNoColumnsRoundTripMinusOneThroughATableModel) {
    {
        QSqlTableModel m(nullptr, db);
        m.setTable(QStringLiteral("sch_det"));
        m.setEditStrategy(QSqlTableModel::OnManualSubmit);
        ASSERT_TRUE(m.select());
        ASSERT_TRUE(m.insertRow(0));
        m.setData(m.index(0, m.fieldIndex("txtplay")), -1);
        m.setData(m.index(0, m.fieldIndex("Monday")), 0);
        m.setData(m.index(0, m.fieldIndex("scheduling")), QStringLiteral("t"));
        ASSERT_TRUE(m.submitAll()) << m.lastError().text().toStdString();
    }
    // typeof must be integer, so -1 is stored as a number and not as text; Sunday was never set
    // and comes back as 0.
    EXPECT_EQ(scalar("select txtplay || ',' || typeof(txtplay) || ',' || Monday || ',' || Sunday "
                     "from sch_det")
                  .toString(),
              QStringLiteral("-1,integer,0,0"));
    EXPECT_EQ(scalar("select count(*) from sch_det where txtplay=-1").toInt(), 1);

    // A second, fresh model reads the stored row back through the same Qt path the program uses.
    QSqlTableModel m(nullptr, db);
    m.setTable(QStringLiteral("sch_det"));
    ASSERT_TRUE(m.select());
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.data(m.index(0, m.fieldIndex("txtplay"))).toInt(), -1);
    EXPECT_EQ(m.data(m.index(0, m.fieldIndex("Monday"))).toInt(), 0);

    // Only -1 and 0 are stored; anything else is a fault of the writer.
    EXPECT_FALSE(exec("insert into sch_det (txtplay) values (1)"));
    // A null is refused in a yes/no column too.
    EXPECT_FALSE(exec("insert into holiday (mp3) values (null)"));
}

} // namespace
