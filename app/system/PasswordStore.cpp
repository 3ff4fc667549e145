#include "PasswordStore.h"

#include "base/FunctionUnit.h"
#include "base/IniFile.h"

#include <sodium.h>

#include <QByteArray>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("System");
const QString kKey = QStringLiteral("Pwd");

// Hashing cost: an unlock must feel immediate on a small school PC, yet each
// guess must cost an attacker real memory and time. 32 MiB and two passes
// take 35-60 ms here (the 64 MiB interactive preset takes about 100 ms).
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 32u * 1024u * 1024u;

bool sodiumReady() {
    // sodium_init is thread-safe and idempotent; the static runs it once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The cost a stored hash names, "$m=<KiB>,t=<passes>,p=<lanes>$", is at
// most what this program writes. The settings file may have been edited:
// a hash naming more passes or memory would hold the prompt for minutes or
// take gigabytes before it could say no.
bool affordable(const QByteArray& hash) {
    static const QRegularExpression cost(
        QStringLiteral("\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})\\$"));
    const QRegularExpressionMatch m = cost.match(QString::fromLatin1(hash));
    return m.hasMatch() && m.captured(1).toULongLong() * 1024u <= kMemLimit &&
           m.captured(2).toULongLong() <= kOpsLimit && m.captured(3).toUInt() == 1;
}

// Blanks at either end removed the way the password tab always did it:
// every character up to and including the space counts as a blank.
QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// The UTF-8 bytes of a password, wiped when the holder goes.
class SecretBytes {
  public:
    explicit SecretBytes(const QString& s) : m_bytes(s.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return m_bytes.size(); }

  private:
    QByteArray m_bytes;
};

} // namespace

PasswordStore::PasswordStore(const QString& fileName) : m_fileName(fileName) {}

QString PasswordStore::fileName() const {
    return m_fileName.isEmpty() ? IniFile::settingsPath() : m_fileName;
}

QString PasswordStore::stored() const {
    return IniFile(fileName()).readString(kSection, kKey, QString());
}

bool PasswordStore::isHash(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool PasswordStore::matches(const QString& stored, const QString& typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!isHash(stored))
        return stored == typed; // legacy plain text
    if (!sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES || !affordable(hash))
        return false; // not a hash this program wrote
    const SecretBytes pw(typed);
    return crypto_pwhash_str_verify(hash.constData(), pw.data(), pw.size()) == 0;
}

bool PasswordStore::store(const QString& password) const {
    QString value;
    if (!password.isEmpty()) {
        char hash[crypto_pwhash_STRBYTES];
        const SecretBytes pw(password);
        if (!sodiumReady() ||
            crypto_pwhash_str(hash, pw.data(), pw.size(), kOpsLimit, kMemLimit) != 0) {
            reporterror(QStringLiteral("Unable to hash the password: out of memory"));
            return false;
        }
        value = QString::fromLatin1(hash);
    }
    return IniFile(fileName()).writeString(kSection, kKey, value);
}

bool PasswordStore::verify(const QString& typed) const {
    const QString current = stored();
    if (!matches(current, typed))
        return false;
    // A plain-text password from an older file is replaced by its hash the
    // first time it is typed; if the file cannot be written the password
    // still opens, and the write error has been reported.
    if (!current.isEmpty() && !isHash(current))
        store(typed);
    return true;
}

PasswordStore::ChangeOutcome PasswordStore::change(const QString& oldText, const QString& newText,
                                                   const QString& confirm) {
    // Checked without the legacy upgrade of verify(): a refused change writes nothing.
    if (!matches(stored(), trimBlanks(oldText))) {
        showwarn(QStringLiteral("旧密码不对"));
        return ChangeOutcome::WrongOld;
    }
    if (trimBlanks(confirm) != trimBlanks(newText)) {
        showwarn(QStringLiteral("两次密码不同"));
        return ChangeOutcome::Mismatch;
    }
    if (!store(newText))
        return ChangeOutcome::WriteRefused;
    showinfo(QStringLiteral("密码修改成功!"));
    return ChangeOutcome::Changed;
}
