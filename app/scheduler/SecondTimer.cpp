#include "SecondTimer.h"

#include <QDateTime>

SecondTimer::SecondTimer(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Re-armed from the time it really is, so a late wake-up or a clock
        // that was set meanwhile costs at most one second, never drifts.
        arm();
        Q_EMIT timeout();
    });
}

int SecondTimer::delayFrom(qint64 msecsSinceEpoch)
{
    const int intoSecond = int(((msecsSinceEpoch % 1000) + 1000) % 1000);
    // Woken a little early, just before the turn: wait for the turn itself.
    return 1000 - intoSecond + Lag;
}

void SecondTimer::start() { arm(); }

void SecondTimer::stop() { m_timer.stop(); }

void SecondTimer::arm() { m_timer.start(delayFrom(QDateTime::currentMSecsSinceEpoch())); }
