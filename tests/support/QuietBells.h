#pragma once

#include "scheduler/BellPlayer.h"

// A player that does nothing and plays nothing: a base for the test doubles
// that care about only a few of the scheduler's requests.
class QuietBells : public BellPlayer {
  public:
    void playmp3file2(const QString&, int) override {}
    void mp3_stopClick() override {}
    void releaseStream() override {}
    bool manualPlay() const override { return false; }
    bool textReading() const override { return false; }
    bool radioPlaying() const override { return false; }
    void readtext(const QString&, int) override {}
    void playradio(const QString&, int) override {}
    void playMusicListInOrder() override {}
    void playFolderInOrder(const QString&) override {}
    void playFileByHand(const QString&, int) override {}
};
