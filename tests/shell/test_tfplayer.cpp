/*
 * Tests the Tfplayer main window built over a MainState and a Player, with a fake clock, a
 * scripted prompter and a temporary program folder. The fixture's start writes optional settings,
 * loads them into the state, then builds and shows the window with password, terminate and
 * URL-opening callbacks that only count or record calls. Tests find child widgets by object name
 * and check that the window mirrors state and player changes, ignores switches while locked, hides
 * on close, writes settings only after a granted exit, and updates its clock display from the fake
 * time.
 */
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "shell/Tfplayer.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "widgets/TLEDFontNum.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A main window over a fresh program folder, a fake clock and a scripted prompter.
class MainWindow : public ::testing::Test {
protected:
    // The fake clock is installed before each test and removed after it, so no later test sees
    // this time.
    void SetUp() override { setappclock(&clock); }
    void TearDown() override { setappclock(nullptr); }

    // An empty ini writes no file, so the state starts from its defaults. Settings are loaded
    // before the window is built because the window reads the state when it is constructed.
    void start(const QByteArray& ini = {})
    {
        if (!ini.isEmpty()) {
            QFile f(dir.file("setinfo.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        state.loadSettings();
        w = std::make_unique<Tfplayer>(state, player);
        // The callbacks replace the real dialog, process end and browser; they only count calls or
        // record URLs.
        w->setPasswordCheck([this] {
            ++passwordAsked;
            return passwordAnswer;
        });
        w->setTerminate([this] { ++terminated; });
        w->setUrlOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
        w->show();
    }

    // Looks a widget up by its object name; a name that matches nothing gives a null pointer.
    template <class T> T* child(const char* name) { return w->findChild<T*>(QLatin1String(name)); }
    // The text of status panel i, where panel 0 shows the start date and panel 3 the player
    // status.
    QString panel(int i)
    {
        return w->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->text();
    }

    TempFolder dir;
    // Two seconds before midnight, so advancing three seconds crosses into the next day.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(23, 59, 58))};
    ScriptedPrompter prompts;
    MainState state;
    MixingEngine engine;
    // Player is built over the engine, which must therefore be declared above it.
    Player player{engine};
    // Declared after state and player, so the window is destroyed before the objects it refers to.
    std::unique_ptr<Tfplayer> w;
    int passwordAsked = 0;
    bool passwordAnswer = false;
    int terminated = 0;
    QList<QUrl> opened;
};

TEST_F(MainWindow, CaptionSizeAndStartState)
{
    start("[System]\nPlay_Voice=150\n");
    EXPECT_EQ(w->windowTitle(), "Belvora V3.9.3");
    EXPECT_EQ(w->size(), QSize(1118, 641));
    // The stored Play_Voice of 150 is shown as 100 on the volume slider.
    EXPECT_EQ(child<QSlider>("TrackBar4")->value(), 100);
    for (const char* name : {"Comb1", "ToolButton3", "ToolButton5"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(child<QToolButton>("ToolButton2")->toolTip(), QString::fromUtf8("已锁定"));
    EXPECT_EQ(panel(0), QString::fromUtf8("2026-12-14 星期一"));
}

TEST_F(MainWindow, PlayerControlsFollowThePlayer)
{
    start();
    EXPECT_TRUE(w->audioReady());
    EXPECT_FALSE(child<QToolButton>("mp3_stop")->isEnabled());
    player.setStopEnabled(true);
    player.setStatus(3, QStringLiteral("x.mp3 不能播放"));
    EXPECT_TRUE(child<QToolButton>("mp3_stop")->isEnabled());
    EXPECT_EQ(panel(3), QStringLiteral("x.mp3 不能播放"));
    // Moving the slider updates both the player volume and the state's play volume.
    child<QSlider>("TrackBar4")->setValue(40);
    EXPECT_EQ(player.volumePosition(), 40);
    EXPECT_EQ(state.playVoice(), 40);
}

TEST_F(MainWindow, UnlockEnablesControlsAndLockDisablesThem)
{
    start();
    auto* lock = child<QToolButton>("ToolButton2");
    lock->click();
    EXPECT_EQ(passwordAsked, 1);
    EXPECT_FALSE(child<QWidget>("ToolButton3")->isEnabled());
    passwordAnswer = true;
    lock->click();
    EXPECT_TRUE(child<QWidget>("Comb1")->isEnabled());
    EXPECT_TRUE(child<QWidget>("ToolButton5")->isEnabled());
    EXPECT_EQ(lock->toolTip(), QString::fromUtf8("解锁状态"));
    lock->click();
    EXPECT_EQ(passwordAsked, 2);
    EXPECT_FALSE(child<QWidget>("ToolButton3")->isEnabled());
}

TEST_F(MainWindow, SwitchButtonsIgnoredWhileLockedEvenIfEnabled)
{
    start();
    prompts.answer(true);
    auto* weather = child<QToolButton>("ToolButton3");
    // The button is enabled by hand, so only the state's lock check can keep the click from
    // acting.
    weather->setEnabled(true);
    weather->click();
    child<QToolButton>("ToolButton5")->setEnabled(true);
    child<QToolButton>("ToolButton5")->click();
    EXPECT_TRUE(prompts.log.isEmpty());
    EXPECT_TRUE(state.sunnyMode());
    EXPECT_TRUE(state.bellsRunning());
}

TEST_F(MainWindow, CloseHidesAndKeepsRunning)
{
    start();
    QCloseEvent e;
    QApplication::sendEvent(w.get(), &e);
    // The close event is ignored: the window hides, terminate is not called, and the tray menu's
    // hide item becomes the checked one.
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(!w->isVisible() || w->isMinimized());
    // The tray menu mirrors it: the hide item is now the checked one.
    const auto actions = w->trayMenu()->actions();
    EXPECT_FALSE(actions.at(0)->isChecked());
    EXPECT_TRUE(actions.at(1)->isChecked());
}

TEST_F(MainWindow, ExitNeedsPasswordThenWritesAndEnds)
{
    start("[System]\nPlay_Voice=150\n");
    auto* close = child<QToolButton>("CloseButton");
    // With the password refused, nothing is written and the stored 150 remains.
    close->click();
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(IniFile(dir.file("setinfo.ini")).readInteger("System", "Play_Voice", 0), 150);
    passwordAnswer = true;
    close->click();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(IniFile(dir.file("setinfo.ini")).readInteger("System", "Play_Voice", 0), 100);
}

TEST_F(MainWindow, ClockShowsFakeTimeAndStartDateStaysAfterMidnight)
{
    start();
    w->Timer1Timer();
    EXPECT_EQ(child<TLEDFontNum>("LEDFontNum1")->text(), "23");
    EXPECT_EQ(child<TLEDFontNum>("LEDFontNum2")->text(), "59");
    EXPECT_EQ(child<TLEDFontNum>("LEDFontNum3")->text(), "58");
    EXPECT_EQ(child<QLabel>("Label2")->text(), QString::fromUtf8("2026-12-14\n星期一"));
    // From 23:59:58, 3000 ms later is 00:00:01 of the next day. The clock labels follow, while
    // status panel 0 keeps the start date.
    clock.advanceMs(3000);
    w->Timer1Timer();
    EXPECT_EQ(child<TLEDFontNum>("LEDFontNum1")->text(), "00");
    EXPECT_EQ(child<TLEDFontNum>("LEDFontNum3")->text(), "01");
    EXPECT_EQ(child<QLabel>("Label2")->text(), QString::fromUtf8("2026-12-15\n星期二"));
    EXPECT_EQ(panel(0), QString::fromUtf8("2026-12-14 星期一"));
}

TEST_F(MainWindow, HelpOpensOnlyWhenPresent)
{
    start();
    // openHelp returns false and opens nothing while belvora.html is absent from the program
    // folder.
    EXPECT_FALSE(w->openHelp());
    EXPECT_TRUE(opened.isEmpty());
    QFile help(dir.file("belvora.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html></html>");
    help.close();
    EXPECT_TRUE(w->openHelp());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(dir.file("belvora.html")));
    w->openHomePage();
    EXPECT_EQ(opened.last().scheme(), "https");
}

} // namespace
