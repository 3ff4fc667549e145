// The program laid out by install-program finds FFmpeg's plugin in lib/ beside
// itself and rings a bell in a format only FFmpeg reads; without the plugin
// that bell fails as an unplayable file does, and the others ring.
#include "audio/SoundFiles.h"
#include "support/RecordedProgram.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

struct Logged {
    QString subject;
    int outcome;
    int reason;
    bool operator==(const Logged&) const = default;
};

void PrintTo(const Logged& l, std::ostream* os) {
    *os << l.subject.toStdString() << " outcome " << l.outcome << " reason " << l.reason;
}

QList<Logged> bellLog(const QString& database) {
    QList<Logged> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "log");
        db.setDatabaseName(database);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q("select subject, outcome, reason from belllog order by id", db);
            while (q.next())
                out << Logged{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
        }
    }
    QSqlDatabase::removeDatabase("log");
    return out;
}

TEST(DecoderPluginEndToEnd, ABellOnlyFfmpegReadsRingsWithThePluginAndFailsAloneWithout) {
    SoundFiles files;
    const QString wav = files.tone("下课.wav", 1.0, 440, 2, 0.5);
    const QString aac = files.path("上课.m4a");
    SoundFiles::run("ffmpeg", {"-v", "quiet", "-i", wav, "-c:a", "aac", aac});

    for (const bool withPlugin : {true, false}) {
        SCOPED_TRACE(withPlugin ? "with the plugin" : "without the plugin");
        QTemporaryDir program;
        ASSERT_EQ(QProcess::execute("bash", {BELVORA_SOURCE_DIR "/tools/install-program",
                                             BELVORA_PROGRAM_DIR, program.path()}),
                  0);
        if (!withPlugin) {
            ASSERT_TRUE(QDir(program.filePath("lib")).removeRecursively());
        }
        TempFolder home;
        ASSERT_TRUE(home.copyTemplate());
        const QString database = home.file("draft.dat");
        // A bell rings from one second after its start.
        ASSERT_TRUE(e2e::addEntry(database, "上课", "07:59:59", "08:00:01", aac));
        ASSERT_TRUE(e2e::addEntry(database, "下课", "08:00:01", "08:00:03", wav));
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Only the wall clock is faked, from two seconds before the first bell.
        QProcessEnvironment env = e2e::programEnvironment(
            home.path(), runtime.path(), QDateTime(QDate(2026, 12, 14), QTime(7, 59, 57), Qt::UTC),
            FAKETIME_PRELOAD, QStringLiteral("dummy"));
        // The program looks for its plugin beside itself, as installed.
        env.remove("BELVORA_PLUGINS");
        QProcess belvora;
        belvora.setProcessEnvironment(env);
        belvora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        belvora.start(program.filePath("belvora"), {});
        ASSERT_TRUE(belvora.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (bellLog(database).size() < 2 && t.elapsed() < 20000 &&
               belvora.state() == QProcess::Running)
            QThread::msleep(100);
        EXPECT_EQ(belvora.state(), QProcess::Running) << "the program ended";
        belvora.kill();
        belvora.waitForFinished(5000);

        // Outcome 0 rung, 1 failed; reason 2 cannot be played.
        const QList<Logged> expected = {
            withPlugin ? Logged{"上课", 0, 0} : Logged{"上课", 1, 2},
            Logged{"下课", 0, 0},
        };
        EXPECT_EQ(bellLog(database), expected);
    }
}

} // namespace
