#pragma once

#include "scheduler/BellPlayer.h"
#include "base/Clock.h"
#include "scheduler/TodayGrid.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

// "Mon 08:00:01.0 " and what happened, at the fake clock's time.
inline QString stamped(const QString& what) {
    const QDateTime t = appclock().now();
    return QStringLiteral("%1 %2.%3 %4")
        .arg(QLocale::c().toString(t.date(), QStringLiteral("ddd")),
             t.time().toString(QStringLiteral("HH:mm:ss")), QString::number(t.time().msec() / 100),
             what);
}

// A player that remembers what it was asked, stamped with the fake clock's
// time: "Mon 08:00:01.0 play 第一节上课" (the row's subject), "… stop" only
// when something was playing, and the audition starts. The stop action runs
// on every tick outside all windows; only the ones that end playback count.
class RecordingPlayer final : public BellPlayer {
  public:
    explicit RecordingPlayer(const TodayGrid& grid) : m_grid(grid) {}

    void playmp3file2(const QString& idText, int row) override {
        EXPECT_EQ(idText, m_grid.cell(row, TodayGrid::Id));
        EXPECT_EQ(m_grid.cell(row, TodayGrid::Mark), TodayGrid::Ticked) << "fired unmarked";
        playing = true;
        manual = false;
        note(QStringLiteral("play ") + m_grid.cell(row, TodayGrid::Subject));
    }
    void mp3_stopClick() override {
        reading = radio = false;
        if (playing)
            note(QStringLiteral("stop"));
        playing = false;
    }
    void releaseStream() override {
        if (playing)
            note(QStringLiteral("release"));
        playing = false;
    }
    bool manualPlay() const override { return manual; }
    bool textReading() const override { return reading; }
    bool radioPlaying() const override { return radio; }
    void readtext(const QString& path, int volume) override {
        note(QStringLiteral("read %1 %2").arg(path).arg(volume));
    }
    void playradio(const QString& address, int volume) override {
        note(QStringLiteral("radio %1 %2").arg(address).arg(volume));
    }
    void playMusicListInOrder() override { note(QStringLiteral("list")); }
    void playFolderInOrder(const QString& folder) override {
        note(QStringLiteral("folder ") + folder);
    }
    void playFileByHand(const QString& path, int volume) override {
        manual = playing = true;
        note(QStringLiteral("file %1 %2").arg(path).arg(volume));
    }

    QStringList log;
    bool playing = false;
    bool manual = false;
    bool reading = false;
    bool radio = false;

  private:
    void note(const QString& what) { log << stamped(what); }

    const TodayGrid& m_grid;
};
