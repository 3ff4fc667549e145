/*
 * Runs the frame timer only while the player sounds and setSeen last reported the drawing visible.
 * A channel-state change or a new seen value runs reconsider, which starts or stops the QTimer,
 * and each tick checks the sound again before passing timeout on.
 */
#include "RenderTimer.h"

#include "audio/Player.h"

RenderTimer::RenderTimer(Player& player, QObject* parent) : QObject(parent), m_player(player) {
    m_timer.setObjectName(QStringLiteral("TimerRender"));
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &RenderTimer::tick);
    connect(&m_player, &Player::channelStateChanged, this, &RenderTimer::reconsider);
}

bool RenderTimer::sounding() const {
    return m_player.channelOpen() && !m_player.paused() &&
           m_player.engine().channelIsActive(m_player.channel()) == AudioEngine::Playing;
}

void RenderTimer::setSeen(bool seen) {
    if (seen == m_seen)
        return;
    m_seen = seen;
    reconsider();
}

void RenderTimer::reconsider() {
    if (m_seen && sounding()) {
        // start() on a running QTimer restarts it, which would push the next frame back a whole
        // interval.
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void RenderTimer::tick() {
    // A stream that played to its end says nothing: the tick notices.
    if (!sounding()) {
        m_timer.stop();
        return;
    }
    Q_EMIT timeout();
}
