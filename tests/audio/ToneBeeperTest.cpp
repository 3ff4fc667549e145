/*
 * Tests ToneBeeper. SDL's disk driver sends the output to a file, and the length and pitch of the
 * tone are measured from it.
 */
#include "audio/ToneBeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SDL's disk driver writes what the device is handed into a file.
TEST(ToneBeeper, PlaysA440HzToneOfTwoHundredMilliseconds)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("beep.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out));
    {
        ToneBeeper beeper;
        ASSERT_TRUE(beeper.beep(440, 200));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 800)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    qunsetenv("SDL_DISKAUDIOFILE");

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Reads the file as 16-bit samples.
    const auto* s = reinterpret_cast<const int16_t*>(raw.constData());
    const qsizetype n = raw.size() / 2;
    qsizetype first = 0, last = n - 1;
    // Skips samples quieter than 200 at both ends, so only the tone is measured.
    while (first < n && std::abs(s[first]) < 200)
        ++first;
    while (last > first && std::abs(s[last]) < 200)
        --last;
    ASSERT_LT(first, n) << "no tone in the output";
    // Assumes one channel at 44100 Hz: 8820 samples make 0.2 seconds.
    const double seconds = double(last - first) / 44100;
    EXPECT_NEAR(seconds, 0.2, 0.02);
    int rising = 0;
    // Counts rising zero crossings, one per cycle. For example, 88 crossings in 0.2 s make 440 Hz.
    for (qsizetype i = first + 1; i <= last; ++i)
        rising += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(rising / seconds, 440.0, 10.0);
}

TEST(ToneBeeper, RefusesNonsense)
{
    ToneBeeper beeper;
    // A zero frequency or a zero duration is refused.
    EXPECT_FALSE(beeper.beep(0, 200));
    EXPECT_FALSE(beeper.beep(440, 0));
}

} // namespace
