#pragma once

#include <QDateTime>

// The one source of the time of day. The trigger loop, the day change, the
// editors' defaults and the clock display all read it, so a test can drive a
// whole week of bells with a fake.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or advanced.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime t = {}) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// The clock in force; never null (the system clock until one is installed).
Clock& appclock();
// Installs c (not owned); nullptr restores the system clock.
void setappclock(Clock* c);
