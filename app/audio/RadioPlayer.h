#pragma once

#include "AudioEngine.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Player;

// playradio of the main window: the radio state of the player, and the
// station itself, played as the player's current channel so that the stop
// action, the volume slider and the visualisers treat it like a file. Timed
// radio entries and the auditions reach it through Player::radioRequested.
//
// The engine connects, reads and reconnects on the stream's own thread; this
// only watches the stream once a second and says in status panel 3 when the
// station cannot be reached ("不能播放:" and the address). A timed station
// plays until the trigger loop's stop action at its entry's end, a manual one
// until stopped.
class RadioPlayer : public QObject {
    Q_OBJECT
  public:
    explicit RadioPlayer(Player& player, QObject* parent = nullptr);

    // Enters the radio state (radio flag, manual play flag := manual, the
    // current channel halted and released with the paused flag, Timer5, the
    // single loop and Cycle_timer, play disabled and stop enabled) and plays
    // the station at the volume given: the entry's, timed or auditioned.
    void playradio(const QString& address, bool manual, int volume);

    // The station's stream while it is the player's current channel, else 0.
    StreamHandle stream() const;
    QString address() const { return m_address; }

  private:
    void watch();
    QString failure() const;

    Player& m_player;
    QString m_address;
    StreamHandle m_stream = 0;
    QTimer m_watch;
};
