#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The list of radio stations beside the program, "广播地址.txt": GBK text
// (a list saved as UTF-8 is read as UTF-8), one station a line, its name
// then its stream address with or without a blank between, lines ending in
// CR LF or LF, blank lines between groups of stations.
namespace radio {

struct Station {
    QString name;
    QString address;
    bool operator==(const Station&) const = default;
};

using StationGroup = QList<Station>;

// One line: the address runs from the first "mms" to the end of the line,
// or, in a line without "mms", from the first "http" (https too); the name
// is the text before it. Both trimmed. False for a line with neither.
bool parseStationLine(const QString& line, Station* station);

// The groups of a list file's bytes, in file order; no group is empty.
// Lines without an address are left out; bytes that are neither UTF-8 nor
// GBK never stop the rest of the list from being read.
QList<StationGroup> parseStationList(const QByteArray& bytes);

// The list file in the program folder.
QString stationListPath();

// The groups of the list file at path; none when it is missing or
// unreadable. Only the first MiB is read: a real list is a few KiB, and a
// stray large file must not hold up the window that asked.
QList<StationGroup> readStationList(const QString& path = stationListPath());

} // namespace radio
