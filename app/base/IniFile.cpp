#include "IniFile.h"

#include "FunctionUnit.h"
#include "LegacyText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Writes all of bytes, going on after short writes; false with the error otherwise.
bool writeAll(int fd, const QByteArray& bytes, int* err) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Decodes UTF-8 and tells whether the bytes were valid UTF-8; a byte-order
// mark met inside stays part of the text.
QString decodeUtf8(const QByteArray& bytes, bool* valid) {
    return legacy::fromUtf8(bytes, valid, true);
}

// Bytes that a fresh read would take for UTF-8 rather than for GBK.
bool passesForUtf8(const QByteArray& bytes) {
    bool valid = false;
    decodeUtf8(bytes, &valid);
    return valid && std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" (surrounding blanks allowed): the name between '[' and the last ']'.
bool parseSection(const QString& text, QString* name) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// "key=value": the key before the first '=', the value after it, both trimmed.
bool parseKey(const QString& text, QString* key, QString* value = nullptr) {
    if (isComment(text))
        return false;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString k = text.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(QLatin1Char('[')))
        return false;
    *key = k;
    if (value)
        *value = text.mid(eq + 1).trimmed();
    return true;
}

QString unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign.
// Hexadecimal takes the full 32 bits ("$FFFFFFFF" is -1); anything else fails.
bool parseInteger(const QString& text, int* result) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    if (i >= text.size())
        return false;
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    const quint32 bits = quint32(magnitude);
    *result = int(negative ? 0u - bits : bits);
    return true;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    load();
}

QString IniFile::settingsPath() {
    return getapppath() + QStringLiteral("setinfo.ini");
}

void IniFile::load() {
    m_lines.clear();
    m_gbk = false;
    m_bom = false;
    m_eol = "\n";
    m_readError.clear();

    QFile f(m_fileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_readError = f.errorString();
        return;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_readError = f.errorString();
        return;
    }

    // A byte order mark settles the question; otherwise bytes that are not
    // valid UTF-8 come from an older installation that wrote its system code page.
    if (bytes.startsWith(utf8Bom)) {
        m_bom = true;
        bytes.remove(0, utf8Bom.size());
    } else {
        bool valid = false;
        decodeUtf8(bytes, &valid);
        m_gbk = !valid;
    }

    bool eolSeen = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.raw = bytes.mid(start);
            start = bytes.size();
        } else {
            line.raw = bytes.mid(start, nl - start);
            line.eol = "\n";
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.eol = "\r\n";
            }
            if (!eolSeen) {
                m_eol = line.eol;
                eolSeen = true;
            }
            start = nl + 1;
        }
        if (m_gbk) {
            line.text = legacy::fromGbk(line.raw);
        } else {
            bool valid = false;
            line.text = decodeUtf8(line.raw, &valid);
        }
        m_lines.append(std::move(line));
    }
}

int IniFile::findSection(const QString& section) const {
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (parseSection(m_lines[i].text, &name) && sameName(name, section))
            return i;
    }
    return -1;
}

// A section may appear more than once (written once as "system", once as
// "System"); all its parts count, and the first occurrence of a key wins.
int IniFile::findKey(const QString& section, const QString& key) const {
    bool inSection = false;
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& text = m_lines[i].text;
        if (parseSection(text, &name))
            inSection = sameName(name, section);
        else if (inSection && parseKey(text, &name) && sameName(name, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const int i = findKey(section, key);
    QString name, value;
    if (i < 0 || !parseKey(m_lines[i].text, &name, &value))
        return def;
    return unquote(value);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    if (findKey(section, key) < 0)
        return def;
    int value = 0;
    return parseInteger(readString(section, key, QString()), &value) ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeValues(section, {{key, value}});
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeValues(section, {{key, QString::number(value)}});
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeValues(section, {{key, value ? QStringLiteral("1") : QStringLiteral("0")}});
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // A line break in a value would end the line and let the rest pose as
    // further keys or sections: the value is stored on one line.
    QString flat = value;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        QString spelled;
        parseKey(line.text, &spelled);
        line.text = spelled + QLatin1Char('=') + flat;
        line.changed = true;
        return;
    }

    Line line;
    line.text = key + QLatin1Char('=') + flat;
    line.eol = m_eol;
    line.changed = true;

    const int header = findSection(section);
    if (header < 0) {
        Line head;
        head.text = QLatin1Char('[') + section + QLatin1Char(']');
        head.eol = m_eol;
        head.changed = true;
        m_lines.append(head);
        m_lines.append(line);
        return;
    }
    // After the last line of the section's first part that is not blank, so
    // that a blank line separating it from the next section stays in place.
    int end = header + 1;
    QString name;
    while (end < m_lines.size() && !parseSection(m_lines[end].text, &name))
        ++end;
    while (end > header + 1 && m_lines[end - 1].text.trimmed().isEmpty())
        --end;
    m_lines.insert(end, line);
}

bool IniFile::writeValues(const QString& section, const QList<QPair<QString, QString>>& keyValues) {
    // Start from the file as it is now, so that what another IniFile wrote in
    // the meantime is kept.
    load();
    if (!m_readError.isEmpty())
        return fail(m_readError);

    const QList<Line> before = m_lines;
    const bool wasGbk = m_gbk;
    for (const auto& kv : keyValues)
        setValue(section, kv.first, kv.second);

    bool ok = true;
    QByteArray bytes = serialize(false, &ok);
    // A GBK file whose new bytes pass for UTF-8 (its only line that did not
    // was rewritten) would be read back as UTF-8, its other values changed.
    if (ok && m_gbk && passesForUtf8(bytes))
        ok = false;
    if (!ok) {
        // A value that GBK cannot hold, or a file that would no longer read
        // as GBK: rather than lose characters, the whole file goes over to UTF-8.
        m_gbk = false;
        bytes = serialize(true, &ok);
    }
    if (!save(bytes)) {
        m_lines = before;
        m_gbk = wasGbk;
        return false;
    }
    // What is on disk now is what a fresh read would give.
    load();
    return true;
}

QByteArray IniFile::serialize(bool reencodeAll, bool* ok) const {
    *ok = true;
    QByteArray out;
    if (m_bom)
        out += utf8Bom;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (!line.changed && !reencodeAll) {
            out += line.raw;
        } else if (m_gbk) {
            QByteArray encoded;
            if (!legacy::toGbk(line.text, &encoded)) {
                *ok = false;
                return {};
            }
            out += encoded;
        } else {
            out += line.text.toUtf8();
        }
        if (!line.eol.isEmpty())
            out += line.eol;
        else if (i + 1 < m_lines.size())
            out += m_eol;
    }
    return out;
}

bool IniFile::save(const QByteArray& bytes) {
    // The new content goes to a file of its own beside the target, reaches the
    // disk and is then renamed over the target: a reader sees the old file or
    // the new one, never a part, and a failure at any step leaves the old one.
    // (QSaveFile of this Qt commits a short write, as on a disk that fills up
    // during the write, as if it were complete.)
    QString target = QFileInfo(m_fileName).absoluteFilePath();
    const QFileInfo info(target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath(); // keep the link, replace what it names
    const QByteArray native = QFile::encodeName(target);

    struct stat old {};
    const bool exists = ::stat(native.constData(), &old) == 0;
    // A read-only file is refused, as the write would be if made in place.
    if (exists && ::access(native.constData(), W_OK) != 0)
        return fail(qt_error_string(errno));

    int fd = -1;
    QByteArray temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = native + ".new" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(qt_error_string(errno));

    int err = 0;
    bool ok = writeAll(fd, bytes, &err);
    if (ok && exists) {
        // The replacement keeps the owner and mode of the file it replaces
        // where the system lets it; neither is worth failing the write for.
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                // not ours to give away: the file stays the writer's
            }
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), native.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(qt_error_string(err));
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_lastError.clear();
    return true;
}

bool IniFile::fail(const QString& reason) {
    // The message users know from the Windows edition, word for word; the
    // system's reason goes to the program's error output.
    const QString text =
        QStringLiteral("Unable to write to %1")
            .arg(QDir::toNativeSeparators(QFileInfo(m_fileName).absoluteFilePath()));
    if (!reason.isEmpty())
        qWarning("%s: %s", qPrintable(text), qPrintable(reason));
    m_lastError = text;
    reporterror(text);
    return false;
}
