/*
 * Builds the player controls: a volume slider, a progress slider, and a row of tool buttons with a
 * label that starts hidden, all in one column. The constructor leaves the play, stop, pause and
 * check buttons disabled and the progress range empty. bind() then copies the player's current
 * state into each control and connects both directions, so the panel only works once bind() has
 * been called.
 */
#include "PlayerPanel.h"

#include "Player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

PlayerPanel::PlayerPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    TrackBar4 = new QSlider(Qt::Horizontal, this);
    TrackBar4->setObjectName(QStringLiteral("TrackBar4"));
    TrackBar4->setToolTip(QStringLiteral("播放音量"));
    // Volume runs from 0 to 100, the same position value that bind() exchanges with the player.
    TrackBar4->setRange(0, 100);
    v->addWidget(TrackBar4);

    TrackBar3 = new QSlider(Qt::Horizontal, this);
    TrackBar3->setObjectName(QStringLiteral("TrackBar3"));
    TrackBar3->setToolTip(QStringLiteral("播放进度"));
    // The range stays empty until bind() takes the player's maximum.
    TrackBar3->setRange(0, 0);
    v->addWidget(TrackBar3);

    auto* buttons = new QHBoxLayout;
    // Every button made here starts disabled; bind() enables them from the player's state.
    auto button = [this, buttons](const char* name, const QString& hint, QStyle::StandardPixmap sp) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(sp));
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    mp3_player = button("mp3_player", QStringLiteral("播放"), QStyle::SP_MediaPlay);
    mp3_stop = button("mp3_stop", QStringLiteral("停止"), QStyle::SP_MediaStop);
    mp3_pause = button("mp3_pause", QStringLiteral("暂停"), QStyle::SP_MediaPause);
    mp3_check = button("mp3_check", QStringLiteral("检查不能播放的音乐文件"),
                       QStyle::SP_FileDialogContentsView);
    Label31 = new QLabel(this);
    Label31->setObjectName(QStringLiteral("Label31"));
    Label31->hide();
    buttons->addWidget(Label31);
    buttons->addStretch(1);
    v->addLayout(buttons);
}

// Each control first takes the player's current value and then follows its change signals, so it
// is right even if no change signal comes after binding.
void PlayerPanel::bind(Player& p) {
    mp3_player->setEnabled(p.playEnabled());
    mp3_stop->setEnabled(p.stopEnabled());
    mp3_pause->setEnabled(p.pauseEnabled());
    connect(&p, &Player::playEnabledChanged, mp3_player, &QWidget::setEnabled);
    connect(&p, &Player::stopEnabledChanged, mp3_stop, &QWidget::setEnabled);
    connect(&p, &Player::pauseEnabledChanged, mp3_pause, &QWidget::setEnabled);
    connect(mp3_player, &QToolButton::clicked, &p, &Player::mp3_playerClick);
    connect(mp3_stop, &QToolButton::clicked, &p, &Player::mp3_stopClick);
    connect(mp3_pause, &QToolButton::clicked, &p, &Player::mp3_pauseClick);
    mp3_check->setEnabled(true);
    connect(mp3_check, &QToolButton::clicked, this, &PlayerPanel::checkClicked);

    TrackBar3->setRange(0, p.progressMaximum());
    TrackBar3->setValue(p.progressPosition());
    connect(&p, &Player::progressMaximumChanged, TrackBar3, &QSlider::setMaximum);
    connect(&p, &Player::progressPositionChanged, this, [this](int pos) {
        // The user's drag wins until the slider is released.
        if (!TrackBar3->isSliderDown())
            TrackBar3->setValue(pos);
    });
    // Seeks only when the drag ends, with the slider's value at release. The lambda keeps a
    // reference to the player, so the player must outlive this connection.
    connect(TrackBar3, &QSlider::sliderReleased, this,
            [this, &p] { p.TrackBar3MouseUp(TrackBar3->value()); });

    TrackBar4->setValue(p.volumePosition());
    connect(&p, &Player::volumePositionChanged, this, [this](int v) {
        // A change that came from the slider itself finds the value already set, so no second
        // valueChanged goes back to the player.
        if (TrackBar4->value() != v)
            TrackBar4->setValue(v);
        Q_EMIT volumeChanged(v);
    });
    // Each slider move both stores the position in the player and calls its TrackBar4Change.
    connect(TrackBar4, &QSlider::valueChanged, this, [&p](int v) {
        p.setVolumePosition(v);
        p.TrackBar4Change(v);
    });

    Label31->setText(p.label31Text());
    Label31->setVisible(p.label31Visible());
    connect(&p, &Player::label31TextChanged, Label31, &QLabel::setText);
    connect(&p, &Player::label31VisibleChanged, Label31, &QWidget::setVisible);
}
