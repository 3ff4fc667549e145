#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// The Jet 4.0 databases of the Windows edition in the shared fixtures
// folder, and variants of them made here by changing a few bytes.
namespace jetfiles {

inline QString fixture(const char* name) {
    return QDir(QStringLiteral(BELVORA_FIXTURES_DIR)).filePath(QLatin1String(name));
}
inline bool haveFixtures() {
    return QFile::exists(fixture("legacy-old.dat"));
}

inline QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Jet keeps its header from offset 0x18 under RC4 with a fixed key; the
// database password (at 0x42) and the page encryption key (at 0x3e) lie in it.
inline QByteArray rc4(const QByteArray& key, QByteArray data) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        data[n] = char(data[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return data;
}

// XORs bytes into the plain header at offset (from the start of the file).
inline QByteArray withHeaderBytes(QByteArray file, int offset, const QByteArray& mask) {
    const QByteArray key("\xc7\xda\x39\x6b", 4);
    QByteArray header = rc4(key, file.mid(0x18, 128));
    for (int i = 0; i < mask.size(); ++i)
        header[offset - 0x18 + i] = char(header[offset - 0x18 + i] ^ mask[i]);
    file.replace(0x18, 128, rc4(key, header));
    return file;
}

// The Windows edition protects its databases with the password 604817.
inline QByteArray withPassword(const QByteArray& file) {
    const QString pw = QStringLiteral("604817");
    return withHeaderBytes(file, 0x42,
                           QByteArray(reinterpret_cast<const char*>(pw.utf16()), pw.size() * 2));
}

// A page encryption key that does not fit the pages: unreadable.
inline QByteArray withForeignKey(const QByteArray& file) {
    return withHeaderBytes(file, 0x3e, QByteArray("\x12\x34\x56\x78", 4));
}

// Renames a table or a column: the names are stored once each, as UTF-16.
inline QByteArray renamed(QByteArray file, const QString& from, const QString& to) {
    const QByteArray a(reinterpret_cast<const char*>(from.utf16()), from.size() * 2);
    const QByteArray b(reinterpret_cast<const char*>(to.utf16()), to.size() * 2);
    const qsizetype at = file.indexOf(a);
    if (at >= 0 && a.size() == b.size() && file.indexOf(a, at + 1) < 0)
        file.replace(at, a.size(), b);
    else
        file.clear();
    return file;
}

} // namespace jetfiles
