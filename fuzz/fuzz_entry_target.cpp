// The file path column of an entry as the database hands it over: a kind
// marker ("文件", "电台", "目录"), a music list name, or a file path. What
// the marker names is read the same way again when written back with it.
#include "FuzzSupport.h"
#include "editors/EntryTarget.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString markerOf(EntryTarget::Kind kind) {
    switch (kind) {
    case EntryTarget::Kind::Text:
        return QStringLiteral("文件");
    case EntryTarget::Kind::Radio:
        return QStringLiteral("电台");
    case EntryTarget::Kind::Folder:
        return QStringLiteral("目录");
    default:
        return QString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentPrompter::install();
    FuzzedDataProvider in(data, size);
    const QString path = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    const EntryTarget t = EntryTarget::parse(path);
    switch (t.kind) {
    case EntryTarget::Kind::File:
        FUZZ_REQUIRE(t.where == path);
        break;
    case EntryTarget::Kind::MusicList:
        FUZZ_REQUIRE(t.where.isEmpty());
        break;
    default: {
        // The rest after the marker, trimmed; marker and rest give it again.
        FUZZ_REQUIRE(path.startsWith(markerOf(t.kind)));
        FUZZ_REQUIRE(t.where == t.where.trimmed() && path.contains(t.where));
        const EntryTarget again = EntryTarget::parse(markerOf(t.kind) + t.where);
        FUZZ_REQUIRE(again.kind == t.kind && again.where == t.where);
        break;
    }
    }
    return 0;
}
