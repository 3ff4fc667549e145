/*
 * Loads the FFmpeg decoder plugin on first use and hands out its file and network factories.
 * load() runs under m_mutex and checks the plugin's exported interface level against
 * kDecoderPluginAbi before keeping either factory; the factories themselves are called without the
 * lock, so several threads can open decoders at once.
 */
#include "DecoderPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>

namespace {

// BELVORA_PLUGINS overrides the folder; otherwise it is the lib folder beside the running
// executable, found through /proc/self/exe: for /opt/x/bin/app that is /opt/x/bin/lib.
QString ffmpegPluginFile() {
    QString folder = qEnvironmentVariable("BELVORA_PLUGINS");
    if (folder.isEmpty())
        folder =
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2) +
            QStringLiteral("/lib");
    return QDir(folder).filePath(QStringLiteral("belvora-ffmpeg.so"));
}

} // namespace

DecoderPlugin& DecoderPlugin::ffmpeg() {
    static DecoderPlugin plugin(ffmpegPluginFile());
    return plugin;
}

DecoderPlugin::DecoderPlugin(QString file) : m_file(std::move(file)) {}

QString DecoderPlugin::file() const {
    std::lock_guard lock(m_mutex);
    return m_file;
}

// Forgets the factories and the earlier attempt, so the next open tries the new file.
void DecoderPlugin::setFile(const QString& file) {
    std::lock_guard lock(m_mutex);
    m_file = file;
    m_open = nullptr;
    m_openNetwork = nullptr;
    m_tried = false;
}

bool DecoderPlugin::loaded() const {
    std::lock_guard lock(m_mutex);
    return m_open != nullptr;
}

// Caller holds m_mutex. m_tried remembers a failure too, so a missing or unfit plugin is reported
// on stderr once and not tried again until setFile().
DecoderPluginOpenFn* DecoderPlugin::load() {
    if (m_tried)
        return m_open;
    m_tried = true;
    const QByteArray name = QFile::encodeName(m_file);
    // Lazy binding: FFmpeg's hundred libraries are mapped, but only the
    // functions a decoder calls are looked up.
    void* lib = ::dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "belvora: no decoder plugin: %s\n", ::dlerror());
        return nullptr;
    }
    auto* abi = reinterpret_cast<DecoderPluginAbiFn*>(::dlsym(lib, kDecoderPluginAbiSymbol));
    auto* open = reinterpret_cast<DecoderPluginOpenFn*>(::dlsym(lib, kDecoderPluginOpenSymbol));
    auto* openNetwork = reinterpret_cast<DecoderPluginOpenNetworkFn*>(
        ::dlsym(lib, kDecoderPluginOpenNetworkSymbol));
    // All three symbols must be present and the level must match before anything is stored, so
    // m_open and m_openNetwork are set together or not at all.
    if (!abi || !open || !openNetwork || abi() != kDecoderPluginAbi) {
        std::fprintf(stderr, "belvora: decoder plugin %s does not fit this program\n",
                     name.constData());
        return nullptr;
    }
    m_open = open;
    m_openNetwork = openNetwork;
    return m_open;
}

std::unique_ptr<AudioDecoder> DecoderPlugin::open(const char* fileName) {
    DecoderPluginOpenFn* open = nullptr;
    {
        std::lock_guard lock(m_mutex);
        open = load();
    }
    // Decoders of the plugin are opened side by side on several threads.
    return std::unique_ptr<AudioDecoder>(open ? open(fileName) : nullptr);
}

// Goes through load() as well, so a network stream alone can load the plugin.
std::unique_ptr<AudioDecoder> DecoderPlugin::openNetwork(const char* url, int timeoutMs,
                                                         DecoderPluginInterruptFn* interrupted,
                                                         void* opaque) {
    DecoderPluginOpenNetworkFn* open = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (load())
            open = m_openNetwork;
    }
    return std::unique_ptr<AudioDecoder>(open ? open(url, timeoutMs, interrupted, opaque)
                                              : nullptr);
}
