// The settings file as anyone may have left it: any bytes, any encoding, any
// line ends. Every value form is read, one value is written (an atomic
// replace) and the file is read again. A written value must read back as
// written, and a write must leave every other value as it was.
#include "FuzzSupport.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <optional>

namespace {

using Name = QPair<QString, QString>; // section, key

const QString Absent = QStringLiteral("\x01absent");

// The folder for the file: memory-backed where there is one, since every
// write reaches the disk with fsync.
const QString& folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/belvora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/belvora-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The names the file seems to hold, taken from its bytes as UTF-8: enough
// to read what the file holds, whatever the file's own rules say.
QList<Name> namesIn(const QByteArray& bytes) {
    QList<Name> names;
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.lastIndexOf(QLatin1Char(']')) > 0) {
            section = line.mid(1, line.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            inSection = true;
        } else if (inSection && line.contains(QLatin1Char('='))) {
            const QString key = line.left(line.indexOf(QLatin1Char('='))).trimmed();
            if (!key.isEmpty() && !key.startsWith(QLatin1Char(';')) &&
                !key.startsWith(QLatin1Char('#')))
                names << Name{section, key};
        }
        if (names.size() >= 24)
            break;
    }
    return names;
}

// A key the program could write: what it reads back is the key itself.
bool writableKey(const QString& key) {
    return !key.isEmpty() && !key.contains(QLatin1Char('\r')) &&
           !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';')) &&
           !key.startsWith(QLatin1Char('#'));
}

bool writableSection(const QString& section) {
    return !section.contains(QLatin1Char('\r'));
}

// What a read gives back for a written text: one line, trimmed; nothing
// when surrounding quotes would be taken off.
std::optional<QString> readsBackAs(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value = value.trimmed();
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return std::nullopt;
    return value;
}

// The integer forms, checked against Qt's own number parsing.
void checkIntegerForms(const IniFile& ini, const Name& n) {
    const QString text = ini.readString(n.first, n.second, QString());
    const int got = ini.readInteger(n.first, n.second, -7);
    FUZZ_REQUIRE(ini.readBool(n.first, n.second, false) ==
                 (ini.readInteger(n.first, n.second, 0) != 0));
    if (!ini.valueExists(n.first, n.second)) {
        FUZZ_REQUIRE(got == -7 && ini.readString(n.first, n.second, Absent) == Absent);
        return;
    }
    bool digitsOnly = !text.isEmpty();
    for (qsizetype i = 0; i < text.size(); ++i)
        digitsOnly = digitsOnly && ((text[i].unicode() >= u'0' && text[i].unicode() <= u'9') ||
                                    (i == 0 && text[i] == QLatin1Char('-') && text.size() > 1));
    bool ok = false;
    const int decimal = text.toInt(&ok, 10);
    if (digitsOnly && ok)
        FUZZ_REQUIRE(got == decimal);
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && text.size() > 2) {
        const QString hex = text.mid(2);
        bool allHex = true;
        for (QChar c : hex)
            allHex = allHex && c.unicode() < 128 && std::isxdigit(c.unicode());
        const qulonglong v = hex.toULongLong(&ok, 16);
        if (allHex && ok && v <= 0xFFFFFFFFull)
            FUZZ_REQUIRE(got == int(quint32(v)));
    }
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentPrompter::install();
    FuzzedDataProvider in(data, size);
    // The choices come from the end of the input, so that a seed file is
    // mostly the settings file itself.
    const int form = in.ConsumeIntegralInRange(0, 3);
    const int which = in.ConsumeIntegral<uint8_t>();
    const int number = in.ConsumeIntegral<int>();
    const QByteArray file = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());

    const QString path = folder() + QStringLiteral("/setinfo.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            return 0;
    }

    QList<Name> names = namesIn(file);
    for (const char* key : {"Pwd", "Opendate", "Voice", "MusicPath", "window"})
        names << Name{QStringLiteral("System"), QLatin1String(key)};

    IniFile ini(path);
    QList<QString> before;
    for (const Name& n : names) {
        checkIntegerForms(ini, n);
        before << ini.readString(n.first, n.second, Absent);
    }

    // One write, to a name of the file or of the program.
    const Name target = names[which % names.size()];
    if (!writableKey(target.second) || !writableSection(target.first))
        return 0;
    const QString text = before[which % names.size()] == Absent
                             ? QStringLiteral("铃声 %1").arg(number)
                             : before[(which + 1) % names.size()];
    bool written = false;
    switch (form) {
    case 0:
        written = ini.writeString(target.first, target.second, text);
        break;
    case 1:
        written = ini.writeInteger(target.first, target.second, number);
        break;
    case 2:
        written = ini.writeBool(target.first, target.second, number & 1);
        break;
    default:
        written = ini.writeValues(target.first, {{target.second, text},
                                                 {QStringLiteral("Fuzz"), QStringLiteral("两个")}});
        break;
    }
    if (!written) {
        FUZZ_REQUIRE(contents(path) == file);
        return 0;
    }

    // The object that wrote and a fresh reader see the same file.
    const IniFile again(path);
    for (const IniFile* reader : {static_cast<const IniFile*>(&ini), &again}) {
        switch (form) {
        case 0:
        case 3:
            if (const auto expected = readsBackAs(text))
                FUZZ_REQUIRE(reader->readString(target.first, target.second, Absent) == *expected);
            break;
        case 1:
            FUZZ_REQUIRE(reader->readInteger(target.first, target.second, ~number) == number);
            break;
        case 2:
            FUZZ_REQUIRE(reader->readBool(target.first, target.second, !(number & 1)) ==
                         bool(number & 1));
            break;
        }
        for (int i = 0; i < names.size(); ++i) {
            const Name& n = names[i];
            if (sameName(n.first, target.first) &&
                (sameName(n.second, target.second) ||
                 (form == 3 && sameName(n.second, QStringLiteral("Fuzz")))))
                continue;
            const QString now = reader->readString(n.first, n.second, Absent);
            if (now != before[i])
                std::fprintf(stderr, "[%s] %s was \"%s\", now \"%s\"\n", qPrintable(n.first),
                             qPrintable(n.second), qPrintable(before[i]), qPrintable(now));
            FUZZ_REQUIRE(now == before[i]);
        }
    }
    return 0;
}
