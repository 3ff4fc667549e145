#pragma once

#include "AudioDecoder.h"

#include <QString>
#include <memory>
#include <mutex>

// A decoder plugin: a shared library of this program, loaded the first time a
// file needs it and never unloaded, since its decoders may live as long as
// the program does.
class DecoderPlugin {
  public:
    // FFmpeg's plugin: lib/belvora-ffmpeg.so beside the executable, or in the
    // folder that BELVORA_PLUGINS names (tests run from another folder).
    static DecoderPlugin& ffmpeg();

    explicit DecoderPlugin(QString file);
    DecoderPlugin(const DecoderPlugin&) = delete;
    DecoderPlugin& operator=(const DecoderPlugin&) = delete;

    QString file() const;
    // From now on the plugin comes from `file`; one that was loaded before is
    // no longer used.
    void setFile(const QString& file);
    // The plugin has been loaded and fits this program.
    bool loaded() const;

    // Loads the plugin on the first call (a missing or unfitting plugin is
    // reported once on stderr) and asks it for a decoder. nullptr when the
    // plugin is not there or cannot decode the file. `fileName` is in the
    // file system's encoding.
    std::unique_ptr<AudioDecoder> open(const char* fileName);
    // The same for a network stream (see DecoderPluginOpenNetworkFn): nullptr
    // when the plugin is not there, the station cannot be reached in time or
    // sends nothing that decodes.
    std::unique_ptr<AudioDecoder> openNetwork(const char* url, int timeoutMs,
                                              DecoderPluginInterruptFn* interrupted, void* opaque);

  private:
    DecoderPluginOpenFn* load(); // m_mutex held

    mutable std::mutex m_mutex;
    QString m_file;
    DecoderPluginOpenFn* m_open = nullptr;
    DecoderPluginOpenNetworkFn* m_openNetwork = nullptr;
    bool m_tried = false;
};
