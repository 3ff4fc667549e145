#pragma once

#include <QByteArray>
#include <QString>

// Starting the program when the user logs on: an XDG autostart desktop
// entry, belvora.desktop in $XDG_CONFIG_HOME/autostart (~/.config/autostart
// by default), that starts the program by its absolute path with the
// program folder as its working folder.
class Autostart {
  public:
    // Where the entry lives.
    static QString entryPath();
    // The entry that starts program.
    static QByteArray entryFor(const QString& program);
    static bool exists();

    // On: writes the entry for program, replacing any old one at once. Off:
    // removes the entry if there is one. A refusal of the file system goes to
    // reporterror() and gives false.
    static bool set(bool on, const QString& program);

    // program as one argument of an Exec key: quoted, with the characters
    // the format reserves escaped.
    static QString execArgument(const QString& program);
    // A value as a desktop entry's string value.
    static QString escapeValue(const QString& value);
};
