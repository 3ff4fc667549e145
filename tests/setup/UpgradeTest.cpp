// checktable: the table playweek and the column voice brought into an
// existing draft.dat, nothing else touched, nothing done twice.
#include "DatabaseUpgrade.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Upgrade : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(BELVORA_PROGRAM_DIR "/draft.dat"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // Two entries of the user's with volumes of their own.
        sql("insert into sch_det (id, name, scheduling, voice) values "
            "(1, '预备铃', '夏季作息时间', 70), (2, '上课', '夏季作息时间', 80)");
    }

    // Runs statements on the file; the first column of the last one's rows.
    QStringList sql(const QString& statements) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "upgrade-test");
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            for (const QString& s : statements.split(';', Qt::SkipEmptyParts)) {
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
                out.clear();
                while (q.next())
                    out << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("upgrade-test");
        return out;
    }
    QStringList voices() { return sql("select voice from sch_det order by id"); }
    QString playweekSchema() {
        return sql("select sql from sqlite_master where name='playweek'").value(0);
    }
    QByteArray bytes() {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath("draft.dat");
};

TEST_F(Upgrade, CurrentDatabaseIsLeftByteForByte) {
    const QByteArray before = bytes();
    const UpgradeOutcome out = checktable(file);
    EXPECT_TRUE(out.opened);
    EXPECT_FALSE(out.createdPlayweek);
    EXPECT_FALSE(out.addedVoice);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(bytes(), before);
}

TEST_F(Upgrade, WithoutPlayweekGetsOnlyTheTableAsANewFileHasIt) {
    const QString fresh = playweekSchema();
    sql("drop table playweek");
    const UpgradeOutcome out = checktable(file);
    EXPECT_TRUE(out.createdPlayweek);
    EXPECT_FALSE(out.addedVoice);
    EXPECT_EQ(playweekSchema(), fresh);
    EXPECT_EQ(voices(), (QStringList{"70", "80"}));
}

TEST_F(Upgrade, PlayweekIsFoundWhateverItsCase) {
    sql("alter table playweek rename to pw; alter table pw rename to PlayWeek");
    EXPECT_FALSE(checktable(file).createdPlayweek);
    EXPECT_EQ(sql("select count(*) from sqlite_master where lower(name)='playweek'"),
              QStringList{"1"});
}

TEST_F(Upgrade, WithoutVoiceEveryEntryGetsFullVolumeAndASecondRunChangesNothing) {
    sql("alter table sch_det drop column voice");
    const UpgradeOutcome out = checktable(file);
    EXPECT_TRUE(out.addedVoice);
    EXPECT_FALSE(out.createdPlayweek);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(voices(), (QStringList{"100", "100"}));

    const QByteArray once = bytes();
    const UpgradeOutcome again = checktable(file);
    EXPECT_FALSE(again.addedVoice || again.createdPlayweek);
    EXPECT_EQ(bytes(), once);
}

// "Voice" is not "voice" to the look-up, but SQLite, like Jet, refuses a
// second column of that name: the error is what stops the installation.
TEST_F(Upgrade, ACapitalVoiceMakesTheAddedColumnFail) {
    sql("alter table sch_det rename column voice to Voice");
    const UpgradeOutcome out = checktable(file);
    EXPECT_TRUE(out.opened);
    EXPECT_FALSE(out.addedVoice);
    EXPECT_TRUE(out.error.contains("duplicate column")) << out.error.toStdString();
    EXPECT_EQ(sql("select Voice from sch_det order by id"), (QStringList{"70", "80"}));
}

TEST_F(Upgrade, WithoutEntriesTableTheErrorIsReported) {
    sql("drop table sch_det");
    EXPECT_FALSE(checktable(file).error.isEmpty());
}

// Nothing is written into a file that is not a database, not even into an
// empty one, which SQLite would take for an empty database.
TEST_F(Upgrade, FileThatIsNoDatabaseIsLeftSilently) {
    for (const QByteArray& content :
         {QByteArray("[scheduling]\r\n夏季作息时间\r\n"), QByteArray()}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const UpgradeOutcome out = checktable(file);
        EXPECT_FALSE(out.opened);
        EXPECT_TRUE(out.error.isEmpty());
        EXPECT_EQ(bytes(), content);
    }
    EXPECT_FALSE(checktable(dir.filePath("missing.dat")).opened);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.dat")));
}

} // namespace
