#pragma once

#include "SpeechEngine.h"

#include <QByteArray>
#include <atomic>

class SpeechOutput;

// The speech object on espeak-ng: the library synthesises each text to PCM
// (synchronous mode, through a callback) and the output plays it. The
// library is one per process; every object shares it under one lock and
// brings its own voice, rate and volume to each text. It starts on first use.
class EspeakVoice final : public SpeechEngine {
  public:
    explicit EspeakVoice(SpeechOutput& output);

    // Where espeak-ng finds its data; empty for its own place. Only the
    // first start in a process counts.
    static void setDataPath(const QString& path);
    // The library's normal speed, in words per minute.
    static constexpr int kNormalWpm = 175;
    // Rate -10…15 in words per minute: 0 is normal and each step a constant
    // factor, so that -10 is a third of normal (and 10 three times normal).
    static double wordsPerMinute(int rate);

    QString startError() override;
    QStringList voices() override;
    bool setVoice(int index) override;
    void setRate(int rate) override;
    void setVolume(int volume) override;
    bool speak(const QString& text) override;
    void silence() override;
    void endOfReading() override;

    // The samples of a text at the current choice, without playing them:
    // 16-bit mono at sampleRate(). False when synthesis is not available or
    // the speech was silenced meanwhile.
    bool synthesize(const QString& text, QByteArray* pcm);
    static int sampleRate();

  private:
    bool synthesize(const QString& text, unsigned generation, QByteArray* pcm);

    SpeechOutput& m_output;
    // Chosen on the user-interface thread, read by the speaking thread.
    std::atomic<int> m_voice{0};
    std::atomic<int> m_rate{0};
    std::atomic<int> m_volume{100};
    std::atomic<unsigned> m_generation{0}; // raised by silence()
};
