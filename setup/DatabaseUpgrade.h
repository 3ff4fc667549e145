#pragma once

#include <QString>

// What checktable() did to a draft.dat.
struct UpgradeOutcome {
    bool opened = false;          // false: not an SQLite file, or it could not be opened
    bool createdPlayweek = false; // the date-override table was missing and is there now
    bool addedVoice = false;      // sch_det gained voice, every entry at 100
    QString error;                // the database's own message; the installation stops on it
};

// Brings an existing schedule database up to what the installed program
// expects: the table playweek (looked for without regard to case) and the
// column sch_det.voice (looked for exactly, so a column "Voice" makes the
// added "voice" collide and the error stops the installation). A file that
// cannot be opened as a database is left alone without a word. Running it on
// an upgraded file changes nothing.
UpgradeOutcome checktable(const QString& file);

// True when the file begins with SQLite's header.
bool isSqlite(const QString& file);
