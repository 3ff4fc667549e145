#pragma once

#include <QObject>
#include <QTimer>

// A timer that fires just after each second of the wall clock turns.
//
// Everything the scheduler decides compares "hh:nn:ss" texts, so nothing can
// change between two turns of the second: one wake-up a second, a few
// milliseconds after the turn, sees every change that a 100 ms tick would see,
// and sees it sooner. The program sleeps in between, which matters for a
// program that runs all day in the tray.
class SecondTimer : public QObject {
    Q_OBJECT
public:
    // How long after the turn of the second it fires, in milliseconds.
    static constexpr int Lag = 3;

    explicit SecondTimer(QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // Milliseconds from `msecsSinceEpoch` until Lag ms after the next turn of
    // the second.
    static int delayFrom(qint64 msecsSinceEpoch);

Q_SIGNALS:
    void timeout();

private:
    void arm();
    QTimer m_timer;
};
