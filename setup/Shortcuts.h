#pragma once

#include <QString>

// The shortcuts to an installed Belvora: desktop entries named
// "Belvora.desktop" that start the program in its folder.
namespace shortcuts {

inline constexpr char FileName[] = "Belvora.desktop";

// The entry's text. The program's path is quoted and escaped as desktop
// entries require, so blanks, quotes and Chinese characters survive.
QString desktopEntry(const QString& program, const QString& folder, const QString& icon);

// Writes the entry into folder (made when missing), replacing one of the same
// name. The desktop's copy is marked executable: desktops launch only those.
bool save(const QString& folder, const QString& entry, bool executable);

// The user's desktop folder (as xdg-user-dir DESKTOP names it) and the
// folder of the applications menu ($XDG_DATA_HOME/applications).
QString desktopFolder();
QString applicationsFolder();

} // namespace shortcuts
