// The real program, under a faked wall clock, reads a timed text entry aloud
// into a private PulseAudio null sink: the recording holds speech from one
// second after the entry's start until its end, when the stop action cuts
// the reading off in the middle of the text, and silence afterwards.
#include "audio/SoundFiles.h"
#include "support/RecordedProgram.h"
#include "support/TempFolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

TEST(ReadingEndToEnd, ATimedTextIsHeardInItsWindowAndStopsAtItsEnd) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    SoundFiles files;
    const QString marker = files.tone("marker.wav", 0.2, 1000, 2, 0.5);
    TempFolder dir;
    ASSERT_TRUE(dir.copyTemplate());
    // Far more text than the four seconds of the window can hold.
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("各位同学，今天下午三点在操场集合，请准时参加。");
    {
        QFile f(dir.file("通知 全校.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    {
        QFile ini(dir.file("setinfo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Speaker]\nSpeaker=Chinese (Mandarin, latin as English)\nRate=0\nVolume=95\n");
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(dir.file("draft.dat"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare("insert into sch_det (scheduling, name, playtime, endtime, filepath, playmodel, "
                  "weather, voice, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday) "
                  "values ('夏季作息时间', '通知', '08:00:00', '08:00:05', :f, '顺序播放', '全天侯', "
                  "100, -1, -1, -1, -1, -1, -1, -1)");
        q.bindValue(":f", "文件" + dir.file("通知 全校.txt"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
    const e2e::Recording rec = e2e::recordProgram(
        pulse, marker, dir.path(), QDateTime(QDate(2026, 12, 14), QTime(7, 59, 57), Qt::UTC),
        FAKETIME_PRELOAD, 12);
    ASSERT_TRUE(rec.markerPlayed) << "paplay could not play the marker";
    ASSERT_TRUE(rec.ranThrough) << "the program ended early";

    const std::vector<bool>& loud = rec.loud;
    // The marker is the first sound; everything is measured from it.
    ASSERT_TRUE(rec.markerHeard()) << "nothing recorded";
    // Seconds of the program's clock after 07:59:57 of window w.
    auto clockOf = [&](size_t w) { return rec.clockOf(w); };
    size_t first = rec.marker;
    while (first < loud.size() && (loud[first] || clockOf(first) < 1.0))
        ++first;
    while (first < loud.size() && !loud[first])
        ++first;
    ASSERT_LT(first, loud.size()) << "no speech after the marker";
    size_t last = loud.size() - 1;
    while (last > first && !loud[last])
        --last;
    std::printf("speech from %.3f s to %.3f s of the program's clock after 07:59:57\n",
                clockOf(first), clockOf(last));
    // The reading starts at the first tick after 08:00:00 (4 s) and the stop
    // action at 08:00:05 (8 s) cuts it off; the sound server's latency and
    // the output's last buffer come on top, as for a bell.
    EXPECT_GE(clockOf(first), 3.85);
    EXPECT_LE(clockOf(first), 4.9);
    EXPECT_GE(clockOf(last), 7.5);
    EXPECT_LE(clockOf(last), 8.7);
    // Speech, with its pauses, fills most of the window.
    int sounding = 0, windows = 0;
    for (size_t w = first; w <= last; ++w, ++windows)
        sounding += loud[w];
    EXPECT_GT(double(sounding) / windows, 0.4);
    // Silence after the stop action until the recording ends (12 s).
    EXPECT_GT(clockOf(loud.size() - 1), 10.0);
}

} // namespace
