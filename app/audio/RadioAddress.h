#pragma once

#include <QString>
#include <QStringList>

// The addresses a radio station may be played from. A station address comes
// from a list file or an old database, so it names only network streams:
// http and https (HLS playlists among them) and the two forms of Microsoft's
// streaming protocol, mms (as the old lists write it), mmsh and mmst. Never a
// file, a pipe or any of FFmpeg's other protocols.
namespace radio {

// The schemes accepted, lower case.
const QStringList& allowedSchemes();

// The address, trimmed, when its scheme is one of the above (in any case),
// it names a host, and it holds no blank or control character; an empty
// string otherwise.
QString checkedAddress(const QString& address);

} // namespace radio
