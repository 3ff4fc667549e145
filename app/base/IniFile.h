#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The settings file setinfo.ini. There is no settings object: a caller makes an
// IniFile, reads or writes the few keys it needs, and lets it go. The file is
// read when the IniFile is made; every write replaces the whole file at once,
// atomically, so a value written by one window is seen by the next reader and a
// crash or a full disk never leaves a half-written file.
//
// Sections and keys are matched without regard to case. Value forms:
//  - integer: decimal, or hexadecimal after "0x" or "$"; other text gives the default
//  - boolean: an integer, nonzero is true; written as 1 or 0
//  - text: up to the end of the line, surrounding quotes removed
// A file that is not valid UTF-8 is a legacy GBK file: it is read as GBK and
// written back in GBK. New files are UTF-8.
class IniFile {
  public:
    explicit IniFile(const QString& fileName);

    // getapppath() + "setinfo.ini"
    static QString settingsPath();

    const QString& fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool valueExists(const QString& section, const QString& key) const;

    // On a refused write the platform error naming the file goes to
    // reporterror(), false is returned and the old file stays as it was.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // Several keys of one section in one replace, in the given order.
    bool writeValues(const QString& section, const QList<QPair<QString, QString>>& keyValues);

    // The last write error ("Unable to write to <file>: <reason>"), empty after success.
    const QString& lastError() const { return m_lastError; }

  private:
    // A line keeps the bytes it was read with, so that lines a write does not
    // touch go back byte for byte, whatever their encoding or content.
    struct Line {
        QByteArray raw;       // as read, without the line break; unused once changed
        QByteArray eol;       // "\n", "\r\n", or empty for a last line without one
        QString text;         // decoded
        bool changed = false; // written from text, not from raw
    };

    QString m_fileName;
    QList<Line> m_lines;     // the file as read, one entry a line
    bool m_gbk = false;      // the file came in GBK and goes back in GBK
    bool m_bom = false;      // the file began with a UTF-8 byte order mark
    QByteArray m_eol = "\n"; // line break for new lines: the file's own
    QString m_readError;     // the file exists but could not be read: writes are refused
    QString m_lastError;

    void load();
    int findSection(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    QByteArray serialize(bool reencodeAll, bool* ok) const;
    bool save(const QByteArray& bytes);
    bool fail(const QString& reason);
};
