#pragma once

#include <QWidget>

class Player;
class QLabel;
class QSlider;
class QToolButton;

// The player's controls in the main window's right column: the volume
// slider TrackBar4, the progress slider TrackBar3, play, stop, pause, the
// unplayable-file check and the elapsed/total label Label31. They mirror
// the player's state and call its operations.
class PlayerPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PlayerPanel(QWidget* parent = nullptr);

    // Binds the controls to the player, both ways.
    void bind(Player& player);

  Q_SIGNALS:
    // The volume slider moved (the window remembers it as Play_Voice).
    void volumeChanged(int position);
    void checkClicked();

  private:
    QSlider* TrackBar3 = nullptr;
    QSlider* TrackBar4 = nullptr;
    QToolButton* mp3_player = nullptr;
    QToolButton* mp3_stop = nullptr;
    QToolButton* mp3_pause = nullptr;
    QToolButton* mp3_check = nullptr;
    QLabel* Label31 = nullptr;
};
