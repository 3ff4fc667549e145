// Moving over from the Windows edition: its Jet 4.0 draft.dat read with
// libmdb and converted with every row and every Chinese text, the original
// kept beside it, and a file that cannot be read leaving the folder alone.
#include "JetImport.h"
#include "JetFiles.h"
#include "SetupFixture.h"

#include "data/TDM.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using namespace jetfiles;

// It skips the test, not fails it, when legacy-old.dat is missing. It expands to an unbraced if
// that returns from the test, so it must stand alone at the top.
#define NEED_FIXTURES()                                                                            \
    if (!haveFixtures())                                                                           \
    GTEST_SKIP() << "no Jet fixtures in " BELVORA_FIXTURES_DIR

// Every row of a table, its fields joined by "|", NULL for an empty field.
QStringList dump(const QString& database, const QString& table) {
    // The rows are ordered by id so they compare as lists; for example, the row (1, '夏季作息时间')
    // becomes "1|夏季作息时间". An open or query failure is recorded as a test failure and yields fewer
    // rows.
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dump");
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("select * from " + table + " order by id")) << table.toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            rows << fields.join('|');
        }
    }
    // The connection "dump" is removed only after db and q went out of scope with the block.
    QSqlDatabase::removeDatabase("dump");
    return rows;
}

// An entry as the Windows edition wrote it: the columns the program never
// sets hold the same values in every row.
QString entry(int id, const char* name, const char* path, const char* start, const char* end,
              const char* days, bool loop, const char* model, const char* timetable,
              const char* weather, int voice) {
    // Each character of days becomes one field, '1' giving "-1" and anything else "0"; for
    // example, "1111100" becomes -1|-1|-1|-1|-1|0|0.
    QStringList d;
    for (const char* c = days; *c; ++c)
        d << (*c == '1' ? "-1" : "0");
    // The fields follow the column order of sch_det. loop true gives "-1", and a null weather
    // gives "NULL".
    return QStringList{QString::number(id),
                       "0",
                       QString::fromUtf8(name),
                       "NULL",
                       QString::fromUtf8(path),
                       start,
                       end,
                       d.join('|'),
                       "0",
                       "-1",
                       loop ? "-1" : "0",
                       QString::fromUtf8(model),
                       "0",
                       "0",
                       "NULL",
                       QString::fromUtf8(timetable),
                       weather ? QString::fromUtf8(weather) : "NULL",
                       QString::number(voice)}
        .join('|');
}

// The entries of both fixtures; the older file has no voice, so they all
// come over at full volume.
QStringList entries(bool withVoice) {
    // With voice, each row keeps the fixture's volume. Without it, every row gets 100.
    auto v = [withVoice](int voice) { return withVoice ? voice : 100; };
    const char* summer = "夏季作息时间";
    const char* winter = "冬季作息时间";
    // Rows 2 and 9 hold the same content, so identical entries must come over as separate rows.
    return {
        entry(1, "预备铃", R"(C:\Program Files\Belvora\mp3files\预备铃.mp3)", "07:55:00",
              "07:55:30", "1111100", false, "单曲播放", summer, "全天侯", v(100)),
        entry(2, "第一节上课", R"(C:\Program Files\Belvora\mp3files\上课.wav)", "08:00:00",
              "08:00:40", "1111100", false, "单曲播放", summer, "全天侯", v(90)),
        entry(3, "第一节下课", R"(C:\Program Files\Belvora\mp3files\下课.mp3)", "08:45:00",
              "08:45:40", "1111100", false, "单曲播放", summer, "全天候", v(90)),
        entry(4, "广播操", "播放音乐列表音乐", "09:30:00", "09:50:00", "1111100", true, "顺序播放",
              summer, "仅晴天", v(80)),
        entry(5, "室内操", R"(目录D:\音乐\室内操)", "09:30:00", "09:50:00", "1111100", false,
              "随机播放", summer, "仅雨天", v(75)),
        entry(6, "午休", R"(目录D:\Music)", "12:00:00", "12:30:00", "1111111", false, "顺序播放",
              summer, nullptr, v(50)),
        entry(7, "通知", R"(文件D:\通知\安全教育.txt)", "13:00:00", "13:05:00", "1000000", false,
              "顺序播放", summer, "全天侯", v(100)),
        entry(8, "校园广播", "电台mms://live.example.cn/radio1", "17:00:00", "17:30:00", "0000010",
              false, "顺序播放", summer, "全天侯", v(60)),
        entry(9, "第一节上课", R"(C:\Program Files\Belvora\mp3files\上课.wav)", "08:00:00",
              "08:00:40", "1111100", false, "单曲播放", summer, "全天侯", v(90)),
        entry(10, "早自修", R"(C:\铃声\早自修 铃.mp3)", "07:30:00", "07:31:00", "1111100", true,
              "单曲播放", winter, "全天侯", v(100)),
        entry(11, "晚自修", R"(C:\铃声\晚自修.mp3)", "18:30:00", "18:31:00", "1111100", false,
              "单曲播放", winter, "全天侯", v(100)),
    };
}

class JetImportTest : public SetupFixture {
  protected:
    // A Belmusic folder whose draft.dat holds the given bytes.
    QString folderWith(const QByteArray& database) {
        const QString folder = path("Belmusic");
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(write(folder + "/draft.dat", database));
        return folder;
    }
    // Installs and expects the folder to be exactly as it was.
    void expectRefusedUntouched(const QByteArray& database, const char* reason) {
        // The summary is always a single warning with a fixed start and end, and the reason
        // somewhere between them.
        const QString folder = folderWith(database);
        EXPECT_FALSE(installer->install(folder));
        ASSERT_EQ(prompts.log.size(), 1);
        EXPECT_TRUE(
            prompts.log[0].startsWith("warn:现有的 draft.dat 无法作为 Windows 版的数据库导入:"))
            << prompts.log[0].toStdString();
        EXPECT_TRUE(prompts.log[0].endsWith("。安装文件夹没有改动。"));
        EXPECT_TRUE(prompts.log[0].contains(QString::fromUtf8(reason)))
            << prompts.log[0].toStdString();
        // The folder must hold only draft.dat, with its bytes unchanged: no copy, no carried file,
        // no shortcut folder and no launch.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"draft.dat"});
        EXPECT_EQ(read(folder + "/draft.dat"), database);
        EXPECT_FALSE(QFile::exists(path("desktop")));
        EXPECT_TRUE(launches.isEmpty());
    }
};

struct Fixture {
    // current is true for the fixture that has the voice column and playweek rows.
    const char* file;
    bool current;
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.file;
}

class BothFixtures : public JetImportTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(BothFixtures, EveryRowComesOverAndTheOriginalStaysBeside) {
    NEED_FIXTURES();
    const QByteArray original = bytes(fixture(GetParam().file));
    const QString folder = folderWith(original);
    // Each emission records the summary text with the launch count at that moment. The expected
    // "0" shows the summary is emitted before the program starts.
    QStringList seen; // what the window is shown, and when
    QObject::connect(
        installer.get(), &Installer::importedFromWindows, installer.get(),
        [&](const ImportSummary& s) { seen << s.text() << QString::number(launches.size()); });
    ASSERT_TRUE(installer->install(folder)) << prompts.log.join('\n').toStdString();

    const QString db = folder + "/draft.dat";
    EXPECT_EQ(dump(db, "scheduling"),
              (QStringList{"1|夏季作息时间", "2|冬季作息时间", "3|考试时间表"}));
    EXPECT_EQ(dump(db, "sch_det"), entries(GetParam().current));
    EXPECT_EQ(dump(db, "holiday"),
              (QStringList{"1|2026-10-01|0|-1|国庆节", "2|2026-10-02|0|-1|国庆节",
                           "3|2026-05-01|0|0|劳动节 照常"}));
    const QStringList overrides = {"1|2026-09-27|Monday", "2|2026-10-11|Friday"};
    // Only the current fixture has playweek overrides. The old one gives an empty table.
    EXPECT_EQ(dump(db, "playweek"), GetParam().current ? overrides : QStringList());
    EXPECT_EQ(dump(db, "filelist"), (QStringList{R"(1|运动员进行曲.mp3|D:\音乐\运动员进行曲.mp3)",
                                                 R"(2|Canon in D.wav|D:\Music\Canon in D.wav)"}));
    EXPECT_EQ(dump(db, "reminder"), QStringList{"1|上课铃响后请保持安静。"});
    EXPECT_EQ(dump(db, "draft"),
              QStringList{R"(1|0|旧朗读|NULL|文件C:\old.txt|10:00:00|10:10:00|-1|-1|-1|-1|-1|0|0|)"
                          R"(0|-1|0|顺序播放|0|0|NULL|夏季作息时间|全天侯)"});
    EXPECT_EQ(dump(db, "history"), QStringList{R"(1|C:\铃声\上课.wav|1|2026-09-01)"});
    // The original Jet file is kept beside the converted one, byte for byte.
    EXPECT_EQ(read(folder + "/draft.dat.jet"), original);

    EXPECT_EQ(seen, (QStringList{"已从 Windows 版的数据库导入:作息时间表 3 个,铃声 11 条,"
                                 "节假日 3 个,音乐 2 首。\n原文件保留为 draft.dat.jet。",
                                 "0"}));
    EXPECT_EQ(launches.size(), 1);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();

    // The program opens it, and a new entry takes the next id.
    setapppath(folder);
    {
        TDM dm;
        EXPECT_TRUE(dm.open());
        EXPECT_TRUE(dm.execute("insert into sch_det (name) values ('新')"));
    }
    // The path is reset so later tests do not open this folder.
    setapppath(QString());
    EXPECT_TRUE(dump(db, "sch_det").last().startsWith("12|NULL|新|"));
}

INSTANTIATE_TEST_SUITE_P(Files, BothFixtures,
                         ::testing::Values(Fixture{"legacy-old.dat", false},
                                           Fixture{"legacy-current.dat", true}),
                         [](const auto& info) {
                             return std::string(info.param.current ? "current" : "old");
                         });

// Made here rather than read: what libmdb gives for columns Belvora cannot
// carry (OLE, binary) and for rows the schema refuses.
jet::Database made(const QString& name) {
    using jet::Kind;
    // Three tables built in memory. SCH_DET is in upper case with an OLE column and a Boolean
    // Monday, and photos has only a Binary column. The type name given with Kind::Other appears in
    // the skip notes.
    jet::Table scheduling{"scheduling",
                          {{"id", Kind::Integer, {}}, {"scheduling", Kind::Text, {}}},
                          {{1, "夏季作息时间"}}};
    jet::Table entries{"SCH_DET",
                       {{"id", Kind::Integer, {}},
                        {"Name", Kind::Text, {}},
                        {"picture", Kind::Other, "OLE"},
                        {"Monday", Kind::Boolean, {}}},
                       {{5, name, QVariant(), -1}}};
    jet::Table photos{"photos", {{"image", Kind::Other, "Binary"}}, {{QVariant()}}};
    return {{scheduling, entries, photos}};
}

TEST_F(JetImportTest, WhatCannotBeCarriedIsSkippedAndSaidSo) {
    ImportSummary summary;
    QString why;
    // The arguments are the Jet tables, the bytes of the carried empty database, the target file,
    // the summary to fill and the reason on failure.
    ASSERT_TRUE(convertJet(made("预备铃"), carried("draft_dat"), path("new.dat"), &summary, &why))
        << why.toStdString();
    EXPECT_EQ(summary.text(), "已从 Windows 版的数据库导入:作息时间表 1 个,铃声 1 条,"
                              "节假日 0 个,音乐 0 首。\n"
                              "列 SCH_DET.picture (OLE) 无法转换,已略过。\n"
                              "列 photos.image (Binary) 无法转换,已略过。");
    // The row lands in sch_det with name set and Monday -1. The OLE column is dropped, the other
    // columns come out NULL, 0 or 100 as the expected row shows, and photos gives no table of its
    // own here.
    EXPECT_EQ(dump(path("new.dat"), "sch_det"),
              QStringList{"5|NULL|预备铃|NULL|NULL|NULL|NULL|-1|0|0|0|0|0|0|0|0|0|NULL|NULL|NULL|"
                          "NULL|NULL|NULL|100"});
    EXPECT_EQ(dump(path("new.dat"), "scheduling"), QStringList{"1|夏季作息时间"});
}

TEST_F(JetImportTest, ARowTheSchemaRefusesLeavesNoFile) {
    QString why;
    // A name of 51 characters is refused by the schema. The reason names the table as the source
    // spells it, and no half-written file is left.
    EXPECT_FALSE(convertJet(made(QString(51, QChar(u'铃'))), carried("draft_dat"), path("new.dat"),
                            nullptr, &why));
    EXPECT_TRUE(why.startsWith("表 SCH_DET 的一行无法写入:")) << why.toStdString();
    EXPECT_FALSE(QFile::exists(path("new.dat")));
}

TEST_F(JetImportTest, TruncatedFileIsRefusedAtAnyLength) {
    NEED_FIXTURES();
    const QByteArray whole = bytes(fixture("legacy-current.dat"));
    // Mid-page, and at page ends where whole tables or only their last rows
    // are lost.
    for (const qsizetype length : {qsizetype(100000), qsizetype(4096), qsizetype(34 * 4096),
                                   qsizetype(49 * 4096), whole.size() - 4096}) {
        SCOPED_TRACE(length);
        QString why;
        // A missing file must fail too. Its reason is not checked, because why is overwritten by
        // the next read.
        EXPECT_FALSE(jet::read(path("x"), &why)); // no file at all
        ASSERT_TRUE(write(path("cut.dat"), whole.left(length)));
        EXPECT_FALSE(jet::read(path("cut.dat"), &why));
        EXPECT_TRUE(why.contains("损坏")) << why.toStdString();
    }
    // Through the installer, the same truncation is refused and leaves the folder untouched.
    expectRefusedUntouched(whole.left(100000), "损坏");
}

TEST_F(JetImportTest, EncryptedWithAKeyThatDoesNotFitIsRefused) {
    NEED_FIXTURES();
    expectRefusedUntouched(withForeignKey(bytes(fixture("legacy-current.dat"))), "已加密");
}

// Jet's database password guards the engine, not the pages: the Windows
// edition's own files, which all carry one, come over like any other.
TEST_F(JetImportTest, PasswordOfTheWindowsEditionIsNoObstacle) {
    NEED_FIXTURES();
    const QByteArray protectedFile = withPassword(bytes(fixture("legacy-current.dat")));
    // This proves withPassword changed the header, so the test really reads a protected file.
    ASSERT_NE(protectedFile, bytes(fixture("legacy-current.dat")));
    const QString folder = folderWith(protectedFile);
    ASSERT_TRUE(installer->install(folder)) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(dump(folder + "/draft.dat", "sch_det"), entries(true));
}

TEST_F(JetImportTest, UnknownTableAndColumnAreKeptAndSaidSo) {
    NEED_FIXTURES();
    QByteArray file = bytes(fixture("legacy-current.dat"));
    // Each rename keeps the name's length (8 and 5 characters). renamed() returns empty when a
    // name is not found exactly once, and an empty file stays empty, so one check covers both
    // renames.
    file = renamed(file, "reminder", "notelist");
    file = renamed(file, "voice", "extra");
    ASSERT_FALSE(file.isEmpty());
    const QString folder = folderWith(file);
    ASSERT_TRUE(installer->install(folder));
    ASSERT_TRUE(installer->imported());
    EXPECT_EQ(installer->imported()->text(),
              "已从 Windows 版的数据库导入:作息时间表 3 个,铃声 11 条,节假日 3 个,音乐 2 首。\n"
              "原文件保留为 draft.dat.jet。\n"
              "Belvora 不认识的表 notelist 已原样保留。\n"
              "Belvora 不认识的列 sch_det.extra 已原样保留。");
    const QString db = folder + "/draft.dat";
    EXPECT_EQ(dump(db, "notelist"), QStringList{"1|上课铃响后请保持安静。"});
    EXPECT_TRUE(dump(db, "reminder").isEmpty());
    // The old volumes stay in their unknown column; without a voice column
    // the entries ring at full volume.
    const QStringList rows = dump(db, "sch_det");
    ASSERT_EQ(rows.size(), 11);
    // Row 6 ends with its timetable, a NULL weather, 100 in the new voice column, and its old
    // volume 50 in the unknown column extra.
    EXPECT_TRUE(rows[5].endsWith("|夏季作息时间|NULL|100|50")) << rows[5].toStdString();
}

TEST_F(JetImportTest, AnEarlierOriginalIsNeverOverwritten) {
    NEED_FIXTURES();
    const QByteArray original = bytes(fixture("legacy-old.dat"));
    const QString folder = folderWith(original);
    // An existing draft.dat.jet is left as it is. The original goes to draft.dat.jet.2, and keptAs
    // reports that name.
    ASSERT_TRUE(write(folder + "/draft.dat.jet", "earlier"));
    ASSERT_TRUE(installer->install(folder));
    EXPECT_EQ(read(folder + "/draft.dat.jet"), "earlier");
    EXPECT_EQ(read(folder + "/draft.dat.jet.2"), original);
    EXPECT_EQ(installer->imported()->keptAs, "draft.dat.jet.2");
}

TEST_F(JetImportTest, JetFileOfAnotherProgramIsRefused) {
    NEED_FIXTURES();
    // Same length again (7 characters). Without any sch_det table, the file is refused as another
    // program's.
    const QByteArray file = renamed(bytes(fixture("legacy-old.dat")), "sch_det", "sch_xyz");
    ASSERT_FALSE(file.isEmpty());
    expectRefusedUntouched(file, "其中没有表 sch_det,不是 Belvora 的数据库");
}

} // namespace
