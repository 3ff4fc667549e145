// espeak-ng without its data: the speech object says why and the program
// goes on. (A process of its own: the library starts once per process.)
#include "speech/EspeakVoice.h"
#include "speech/SpeechOutput.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NoOutput final : public SpeechOutput {
  public:
    bool play(const QByteArray&, int, const std::function<bool()>&) override { return true; }
    void cancel() override {}
};

TEST(EspeakWithoutData, SaysWhyItCannotStartAndSpeaksNothing) {
    QTemporaryDir empty;
    EspeakVoice::setDataPath(empty.path());
    NoOutput out;
    EspeakVoice voice(out);
    const QString error = voice.startError();
    EXPECT_TRUE(error.startsWith("语音引擎不能启动:" + empty.path())) << error.toStdString();
    EXPECT_TRUE(voice.voices().isEmpty());
    EXPECT_FALSE(voice.setVoice(0));
    EXPECT_FALSE(voice.speak("你好"));
    QByteArray pcm;
    EXPECT_FALSE(voice.synthesize("你好", &pcm));
}

} // namespace
