#pragma once

#include <QObject>
#include <QTimer>

class Player;

// TimerRender, the visualisers' 33 ms tick. It runs only while something
// sounds and the drawing can be seen: a program that rings bells all day
// must not wake thirty times a second for a picture nobody looks at. When
// the sound stops the timer stops with it, and the last frame stays.
class RenderTimer : public QObject {
    Q_OBJECT
  public:
    static constexpr int kInterval = 33;

    explicit RenderTimer(Player& player, QObject* parent = nullptr);

    // A channel is open and not paused, and the engine plays it.
    bool sounding() const;
    // Whether the drawing can be seen: its panel shown, the window neither
    // hidden nor minimised.
    bool seen() const { return m_seen; }
    void setSeen(bool seen);
    bool isActive() const { return m_timer.isActive(); }

  Q_SIGNALS:
    // A frame is due: something sounds and can be seen.
    void timeout();

  private:
    void reconsider();
    void tick();

    Player& m_player;
    QTimer m_timer;
    bool m_seen = false;
};
