/*
 * Tests SystemVolume. It checks how levelFor turns a volume setting into a level. It also checks
 * how reading, muting and setting the level behave when PulseAudio's server address leads nowhere.
 */
#include "audio/SystemVolume.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(SystemVolumeTest, LevelIsTheSettingTimesTwoPointFiveFourTruncated) {
    const struct {
        int voice, level;
    } cases[] = {{90, 228}, {100, 254}, {150, 254}, {1, 2}, {0, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemVolume::levelFor(c.voice), c.level) << c.voice;
}

// No sound server: nothing is shown, nothing changes, and it does not hang.
TEST(SystemVolumeTest, WithoutASoundServerNothingIsShown) {
    TempFolder folder;
    QFile ini(folder.file("setinfo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[System]\nVoice=80\n");
    ini.close();
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    // Points the client at a socket path in the empty folder, where no server answers.
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + folder.file("no-server")));
    ScriptedPrompter prompts;
    QElapsedTimer t;
    t.start();
    SystemVolume::getvoice();
    EXPECT_NE(SystemVolume::SetVolumeMute(SystemVolume::Speakers, 0), 0);
    EXPECT_FALSE(SystemVolume::setlevel(200));
    // Together the three calls must give up within two seconds.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_TRUE(prompts.log.isEmpty()) << qPrintable(prompts.log.join('\n'));
    // Restores the caller's PULSE_SERVER, or removes it if it was unset.
    if (oldServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", oldServer);
}

} // namespace
