#pragma once

#include "BellPlayer.h"

class ListPlayer;
class Player;
class TodayGrid;

// The main window's player as the scheduler sees it: a timed start hands it
// the row's entry from today's grid, and the manual audition starts a file
// by hand. Text reading and the radio go to their players through the
// player; the music list and folders play through the list player beside it.
class PlayerBells final : public BellPlayer {
  public:
    PlayerBells(Player& player, TodayGrid& grid);

    // The list player that auditions of list and folder entries use.
    void setListPlayer(ListPlayer* list) { m_list = list; }

    void playmp3file2(const QString& idText, int row) override;
    void mp3_stopClick() override;
    void releaseStream() override;
    Start startOutcome() override;
    void retryStart() override;
    bool manualPlay() const override;
    bool textReading() const override;
    bool radioPlaying() const override;
    void readtext(const QString& path, int volume) override;
    void playradio(const QString& address, int volume) override;
    void playMusicListInOrder() override;
    void playFolderInOrder(const QString& folder) override;
    void playFileByHand(const QString& path, int volume) override;

  private:
    void notYetPlayable(const QString& target);

    Player& m_player;
    TodayGrid& m_grid;
    ListPlayer* m_list = nullptr;
};
