#pragma once

#include "JetReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What came over from the Windows edition's database.
struct ImportSummary {
    int timetables = 0;
    int entries = 0;
    int holidays = 0;
    int songs = 0;
    QString keptAs;             // the original's new name beside draft.dat
    QStringList keptTables;     // tables Belvora does not know, carried over
    QStringList keptColumns;    // "table.column" Belvora does not know, carried over
    QStringList skippedColumns; // "table.column (type)" that cannot be carried over

    // The installer's message about it.
    QString text() const;
};

// False, with the reason, for a Jet file that holds no Belvora timetables.
bool importable(const jet::Database& source, QString* why);

// Makes a new SQLite draft.dat at target from the template's schema and
// every row of the Jet file, ids included. Known tables and columns are
// matched without regard to case, as Jet matches them; unknown ones are
// added. Entries from a file without voice get 100. On failure target does
// not exist afterwards and *why says what went wrong.
bool convertJet(const jet::Database& source, const QByteArray& templateDb, const QString& target,
                ImportSummary* summary, QString* why);

// The whole move in the install folder: converts the Jet draft.dat, keeps
// the original beside it as draft.dat.jet (or draft.dat.jet.2 and so on,
// never over an earlier one) and puts the new file in its place. On failure
// the folder is as it was.
bool importJet(const jet::Database& source, const QByteArray& templateDb, const QString& folder,
               ImportSummary* summary, QString* why);
