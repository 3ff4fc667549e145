// Mapping the Windows paths of a database brought over from the Windows
// edition onto a Linux folder.
#include "PathMapping.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Mapping {
    const char* value;
    const char* prefix;
    const char* folder;
    // Each case gives a stored value, the Windows prefix, the Linux folder, and the expected
    // result.
    const char* expected; // nullptr: not under the prefix
};

void PrintTo(const Mapping& m, std::ostream* os) {
    *os << m.value;
}

class MappedPath : public ::testing::TestWithParam<Mapping> {};

TEST_P(MappedPath, ReplacesThePrefixAndTurnsTheSlashes) {
    const Mapping m = GetParam();
    const std::optional<QString> got = mappedPath(
        QString::fromUtf8(m.value), QString::fromUtf8(m.prefix), QString::fromUtf8(m.folder));
    // value_or makes a missing result print as "(none)". The streamed value in the else branch is
    // evaluated only when the assertion fails, and it fails only when got holds a value.
    if (m.expected)
        EXPECT_EQ(got.value_or("(none)"), QString::fromUtf8(m.expected));
    else
        EXPECT_FALSE(got) << got->toStdString();
}

// The prefix matches regardless of case, with either slash, with or without a trailing separator.
// The 目录/文件 markers stay in front, and only whole folder names match. A blank prefix or an empty
// folder maps nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MappedPath,
    ::testing::Values(
        Mapping{R"(D:\音乐\运动员进行曲.mp3)", R"(D:\音乐\)", "/home/a/音乐",
                "/home/a/音乐/运动员进行曲.mp3"},
        // Without the trailing separator, with slashes, in another case.
        Mapping{R"(D:\音乐\室内操\1.mp3)", "d:/音乐", "/home/a/音乐/", "/home/a/音乐/室内操/1.mp3"},
        // The kind markers stay in front; the folder itself maps too.
        Mapping{R"(目录D:\音乐\室内操)", R"(D:\音乐\)", "/m", "目录/m/室内操"},
        Mapping{R"(目录D:\音乐)", R"(D:\音乐)", "/m", "目录/m"},
        Mapping{R"(文件D:\通知\安全教育.txt)", R"(D:\)", "/srv/bell",
                "文件/srv/bell/通知/安全教育.txt"},
        Mapping{R"(C:\铃声\早自修 铃.mp3)", R"(C:\铃声)", "/tmp/x y", "/tmp/x y/早自修 铃.mp3"},
        // Whole folder names only; other kinds and other drives stay.
        Mapping{R"(D:\音乐2\a.mp3)", R"(D:\音乐)", "/m", nullptr},
        Mapping{"电台mms://live.example.cn/radio1", "mms:", "/m", nullptr},
        Mapping{"播放音乐列表音乐", R"(D:\)", "/m", nullptr},
        Mapping{R"(E:\音乐\a.mp3)", R"(D:\音乐)", "/m", nullptr},
        Mapping{R"(D:\a.mp3)", "  ", "/m", nullptr},
        Mapping{R"(D:\a.mp3)", R"(D:\)", "", nullptr}));

class PlannedMapping : public ::testing::Test {
  protected:
    // The program's empty draft.dat is copied and made writable. Rows 1, 2 and 5 lie under D:\音乐;
    // row 3 is not a path and row 4 is on C:. Row 5 has a 140-character name.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(BELVORA_PROGRAM_DIR "/draft.dat"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        sql(R"(insert into sch_det (id, filepath) values (1, 'D:\音乐\a.mp3'),
               (2, '目录D:\音乐\室内操'), (3, '播放音乐列表音乐'), (4, 'C:\铃声\b.mp3'),
               (5, 'D:\音乐\)" +
            QString(140, QChar(u'长')) + R"(.mp3'))");
        sql(R"(insert into filelist (id, filename, filepath) values (1, 'a.mp3', 'd:\音乐\a.mp3'),
               (2, 'c.wav', '/home/a/c.wav'))");
    }
    QStringList sql(const QString& statement) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mapping-test");
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
            while (q.next())
                out << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("mapping-test");
        return out;
    }
    // dir must be declared before file, because file is initialized from it.
    QTemporaryDir dir;
    const QString file = dir.filePath("draft.dat");
};

TEST_F(PlannedMapping, ShowsEveryChangeFirstThenWritesThoseThatFit) {
    // Rows 1, 2, 4 and 5 of sch_det plus filelist row 1 make 5. After applying the plan, row 4 and
    // the unfitting row 5 remain, making 2.
    EXPECT_EQ(countWindowsPaths(file), 5);
    const QList<PathChange> plan = planPathMapping(file, R"(D:\音乐\)", "/home/a/音乐");
    QStringList seen;
    for (const PathChange& c : plan)
        seen << QStringLiteral("%1 %2 %3 %4").arg(c.table).arg(c.id).arg(c.after).arg(c.fits);
    const QString longName = QString(140, QChar(u'长'));
    EXPECT_EQ(seen,
              (QStringList{"sch_det 1 /home/a/音乐/a.mp3 1", "sch_det 2 目录/home/a/音乐/室内操 1",
                           "sch_det 5 /home/a/音乐/" + longName + ".mp3 0",
                           "filelist 1 /home/a/音乐/a.mp3 1"}));
    // Planning writes nothing.
    EXPECT_EQ(sql("select filepath from sch_det where id = 1"), QStringList{R"(D:\音乐\a.mp3)"});

    ASSERT_TRUE(applyPathMapping(file, plan));
    EXPECT_EQ(sql("select filepath from sch_det order by id"),
              (QStringList{"/home/a/音乐/a.mp3", "目录/home/a/音乐/室内操", "播放音乐列表音乐",
                           R"(C:\铃声\b.mp3)", R"(D:\音乐\)" + longName + ".mp3"}));
    EXPECT_EQ(sql("select filepath from filelist order by id"),
              (QStringList{"/home/a/音乐/a.mp3", "/home/a/c.wav"}));
    EXPECT_EQ(countWindowsPaths(file), 2);
}

TEST_F(PlannedMapping, ARowChangedSinceThePlanIsLeft) {
    // Row 1 is changed after planning, so apply leaves it and still maps row 2.
    const QList<PathChange> plan = planPathMapping(file, R"(D:\音乐)", "/m");
    sql(R"(update sch_det set filepath = 'D:\音乐\other.mp3' where id = 1)");
    ASSERT_TRUE(applyPathMapping(file, plan));
    EXPECT_EQ(sql("select filepath from sch_det where id in (1, 2) order by id"),
              (QStringList{R"(D:\音乐\other.mp3)", "目录/m/室内操"}));
}

} // namespace
