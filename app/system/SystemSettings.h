#pragma once

#include <QString>
#include <functional>

// The saves of the settings dialog's tabs for the initial volume and for
// starting with the session. The shutdown tab saves through ShutdownClock,
// the password tab through PasswordStore.
class SystemSettings {
  public:
    using PasswordCheck = std::function<bool()>;

    // "Voice" (default 90) as the volume slider shows it: 0 to 100.
    static int initialVolume();
    // Writes "Voice" and says "保存成功!"; the volume is set at the next start.
    static bool saveVolume(int position);

    // "window" of section "system": start hidden.
    static bool startHidden();
    // The autorun save: the password, "window" written back as it was read,
    // then the autostart entry for program written or removed, "保存成功!".
    static bool saveAutorun(bool run, bool startHidden, const QString& program,
                            const PasswordCheck& askPassword);
};
