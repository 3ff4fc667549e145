#pragma once

#include "RecordingPlayer.h"
#include "audio/Player.h"

// Stands between the scheduler and the real player: writes down what the
// scheduler asked for (as RecordingPlayer does), passes it on, and checks
// that the real player did it — the row's file is the open stream after a
// timed start, and no stream is open after a stop.
class RecordingBells final : public BellPlayer {
  public:
    RecordingBells(BellPlayer& inner, const Player& real, const TodayGrid& grid)
        : m_inner(inner), m_real(real), m_grid(grid) {}

    void playmp3file2(const QString& idText, int row) override {
        log << stamped(QStringLiteral("play ") + m_grid.cell(row, TodayGrid::Subject));
        m_inner.playmp3file2(idText, row);
        EXPECT_TRUE(m_real.channelOpen()) << log.last().toStdString();
        EXPECT_EQ(m_real.status(2), m_grid.cell(row, TodayGrid::Target));
        EXPECT_EQ(m_real.status(1), QStringLiteral("自动播放"));
        EXPECT_FALSE(m_real.manualplay());
    }
    void mp3_stopClick() override {
        const bool playing = m_real.channelOpen();
        m_inner.mp3_stopClick();
        if (playing)
            log << stamped(QStringLiteral("stop"));
        EXPECT_FALSE(m_real.channelOpen());
    }
    void releaseStream() override {
        const bool playing = m_real.channelOpen();
        m_inner.releaseStream();
        if (playing)
            log << stamped(QStringLiteral("release"));
    }
    bool manualPlay() const override { return m_inner.manualPlay(); }
    bool textReading() const override { return m_inner.textReading(); }
    bool radioPlaying() const override { return m_inner.radioPlaying(); }
    void readtext(const QString& path, int volume) override { m_inner.readtext(path, volume); }
    void playradio(const QString& address, int volume) override {
        m_inner.playradio(address, volume);
    }
    void playMusicListInOrder() override { m_inner.playMusicListInOrder(); }
    void playFolderInOrder(const QString& folder) override { m_inner.playFolderInOrder(folder); }
    void playFileByHand(const QString& path, int volume) override {
        m_inner.playFileByHand(path, volume);
    }

    QStringList log;

  private:
    BellPlayer& m_inner;
    const Player& m_real;
    const TodayGrid& m_grid;
};
