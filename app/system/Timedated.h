#pragma once

#include <QtGlobal>

// The system clock is set through systemd-timedated over the system D-Bus:
// the Linux way to ask for the right (polkit decides). Never interactive: a
// bell computer has nobody at it to type a password.
class Timedated {
  public:
    enum class Outcome {
        Set,
        Refused,          // no right, no timedated, no answer in time
        RefusedNtpActive, // refused while the system's own time synchronisation runs
    };

    // Sets the clock to usecUtc microseconds since 1970 (UTC). Blocks for at
    // most timeoutMs: call it from a worker, not from the windows' thread.
    static Outcome SetTime(qint64 usecUtc, int timeoutMs = 5000);
};
