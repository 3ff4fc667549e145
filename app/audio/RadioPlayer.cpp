#include "RadioPlayer.h"

#include "Player.h"

namespace {
constexpr int kWatchMs = 1000;
}

RadioPlayer::RadioPlayer(Player& player, QObject* parent) : QObject(parent), m_player(player) {
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &RadioPlayer::watch);
    connect(&m_player, &Player::radioRequested, this, &RadioPlayer::playradio);
}

QString RadioPlayer::failure() const {
    return QStringLiteral("不能播放:") + m_address;
}

StreamHandle RadioPlayer::stream() const {
    return m_stream && m_player.channel() == m_stream ? m_stream : 0;
}

void RadioPlayer::playradio(const QString& address, bool manual, int volume) {
    m_player.setradio(true);
    m_player.setmanualplayflag(manual);
    if (m_player.channelOpen())
        m_player.haltchannel();
    m_player.setPlayEnabled(false);
    m_player.setStopEnabled(true);
    // A list that played before does not go on over the station.
    Q_EMIT m_player.listFlagsCleared();

    m_address = address;
    m_stream = m_player.playstation(address, volume);
    if (!m_stream) {
        // Not a station's address: the radio state stays, silent.
        m_watch.stop();
        m_player.setstartoutcome(StartOutcome::Unplayable);
        m_player.setStatus(3, failure());
        return;
    }
    m_player.setStatus(3, QString());
    m_watch.start();
}

void RadioPlayer::watch() {
    // Stopped, or another sound took the player over: the engine has
    // released the station, nothing is left to watch.
    if (!stream() || !m_player.radio()) {
        m_watch.stop();
        m_stream = 0;
        return;
    }
    switch (m_player.engine().channelConnection(m_stream)) {
    case AudioEngine::Unreachable:
        m_player.setStatus(3, failure());
        break;
    case AudioEngine::Connected:
        if (m_player.status(3) == failure())
            m_player.setStatus(3, QString());
        break;
    default:
        break;
    }
}
