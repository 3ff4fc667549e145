// The stored password as the settings file hands it over: a hash this
// program wrote, a legacy plain text, or anything else. Checking a typed
// password against it must end quickly and never let a wrong one in; a
// password that opens goes on opening once it has been stored hashed.
#include "FuzzSupport.h"
#include "base/IniFile.h"
#include "system/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QString& folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/belvora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/belvora-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentPrompter::install();
    FuzzedDataProvider in(data, size);
    const QString typed = QString::fromStdString(in.ConsumeRandomLengthString(16));
    const QByteArray stored = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());

    const QString path = folder() + QStringLiteral("/setinfo.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write("[System]\r\nPwd=" + stored + "\r\n");
    }
    const QString before =
        IniFile(path).readString(QStringLiteral("System"), QStringLiteral("Pwd"), QString());

    PasswordStore store(path);
    if (!store.verify(typed))
        return 0;
    // Only the stored text itself, or the password its hash was made from,
    // opens; an empty store opens only for an empty password.
    if (before.isEmpty() || !PasswordStore::isHash(before))
        FUZZ_REQUIRE(before == typed);
    const QString after =
        IniFile(path).readString(QStringLiteral("System"), QStringLiteral("Pwd"), QString());
    if (!typed.isEmpty()) {
        FUZZ_REQUIRE(PasswordStore::isHash(after));
        FUZZ_REQUIRE(PasswordStore(path).verify(typed));
    }
    return 0;
}
