/*
 * Builds a VisualiserArea over a FakeAudioEngine and checks the defaults of its three visualisers
 * and their setup from the Panelcolor setting. It also covers the colour chooser and how chosen
 * colours are stored, the radio menu items, and when frames are drawn or the render timer runs.
 * Menu actions are found by object name: N8 to N10 pick the shape (circle, waveform, spectrum),
 * N14 to N16 the mode, N17 the colour, N19 hides the panel and N20 shows it again. The last
 * fixture checks the main window, including an engine that fails to start.
 */
#include "VisualiserSamples.h"
#include "audio/FakeAudioEngine.h"
#include "audio/Player.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "shell/Tfplayer.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "widgets/PaintFrame.h"
#include "widgets/TCircleScope.h"
#include "widgets/TOcilloScope.h"
#include "widgets/TSpectrum.h"
#include "widgets/VisualiserArea.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace scopes;

// The area with its three visualisers over a fake engine, in a fresh program folder.
class VisualiserAreaTest : public ::testing::Test {
  protected:
    // The settings file must be written before createVisualisers, since that is where Panelcolor
    // is read. The chooser records each colour it is offered and returns chosen; an empty chosen
    // acts as a cancel. Waiting for exposure matters because the timer only runs while the area
    // can be seen.
    void start(const QByteArray& ini = {}) {
        if (!ini.isEmpty()) {
            QFile f(dir.file("setinfo.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        engine.addFile("/music/a.mp3", 600);
        engine.samples = kHigh;
        engine.fft = fftOf(0.1f);
        area.createVisualisers(player);
        area.setColourChooser([this](const QColor& initial) {
            offered << initial;
            return chosen;
        });
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    // Returns null when no action has that object name, so tests that dereference it rely on the
    // menu existing.
    QAction* item(const char* name) { return area.findChild<QAction*>(QLatin1String(name)); }
    QImage shown() { return area.paintFrame()->grab().toImage(); }
    QString stored() {
        // Reads the stored text back from the settings file; "(none)" means nothing was written.
        return IniFile(IniFile::settingsPath()).readString("System", "Panelcolor", "(none)");
    }

    TempFolder dir;
    FakeAudioEngine engine;
    Player player{engine};
    VisualiserArea area;
    std::optional<QColor> chosen;
    QList<QColor> offered;
};

// Freshly made visualisers draw white on black in mode 0 into a 205 by 101 bitmap. After start,
// the area sets teal and orange, mode 1 and the spectrum shape, and checks N10 and N15 to match.
// The menu order is shape with three items, mode with three items, colour, then hide.
TEST_F(VisualiserAreaTest, VisualisersAreMadeWithTheirValuesAndSetUp) {
    // As made.
    TCircleScope circle(W, H);
    TOcilloScope wave(W, H);
    TSpectrum fresh(W, H);
    for (const Visualiser* v : std::initializer_list<const Visualiser*>{&circle, &wave, &fresh}) {
        EXPECT_EQ(v->backColor, kBlack);
        EXPECT_EQ(v->penColor, kWhite);
        EXPECT_EQ(v->mode, 0);
        EXPECT_TRUE(v->clearBackground);
        EXPECT_EQ(v->bitmap().size(), QSize(205, 101));
    }
    EXPECT_EQ(std::tuple(circle.amplitude, circle.baseRadius, circle.step), std::tuple(30, 30, 2));
    EXPECT_EQ(std::tuple(wave.amplitude, wave.step), std::tuple(50, 1));
    EXPECT_EQ(std::tuple(fresh.bands.maxHeight, fresh.bands.step, fresh.bands.peakFall,
                         fresh.bands.barFall, fresh.barWidth),
              std::tuple(100, 1, 1, 3, 5));
    EXPECT_EQ(fresh.peakColor, kYellow);
    EXPECT_TRUE(fresh.showPeaks);
    EXPECT_EQ(fresh.bands.peaks, (std::array<int, SpectrumBands::kBands>{}));

    // As the main window sets them up.
    start();
    for (const Visualiser* v : std::initializer_list<const Visualiser*>{
             area.circleScope(), area.ocilloScope(), area.spectrum()}) {
        EXPECT_EQ(v->backColor, kTeal);
        EXPECT_EQ(v->penColor, kOrange);
        EXPECT_EQ(v->mode, 1);
    }
    EXPECT_EQ(area.shape(), 2);
    for (const char* name : {"N10", "N15"})
        EXPECT_TRUE(item(name)->isChecked()) << name;
    for (const char* name : {"N8", "N9", "N14", "N16"})
        EXPECT_FALSE(item(name)->isChecked()) << name;
    QStringList texts;
    for (QAction* a : area.popupMenu()->actions()) {
        texts << a->text();
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                texts << sub->text();
    }
    EXPECT_EQ(texts, QStringList({"形状", "圆形", "波形", "光谱", "模式", "线条", "立体", "像素",
                                  "颜色", "隐藏"}));
    EXPECT_EQ(item("N20")->text(), "显示动画");
}

// Panelcolor is read with ColourText, so case does not matter and "$" text is blue in the high
// byte. Unreadable text turns the pen orange, but panelColor still returns the stored text
// unchanged.
TEST_F(VisualiserAreaTest, PenColourComesFromPanelcolor) {
    const std::pair<const char*, QColor> cases[] = {
        {"clTeal", kTeal},       {"clskyblue", QColor(0xA6, 0xCA, 0xF0)},
        {"$00FF0000", Qt::blue}, {"$0000FF00", Qt::green},
        {"orange", kOrange},     {"$00FF00", kOrange},
    };
    for (const auto& [text, colour] : cases) {
        SCOPED_TRACE(text);
        IniFile(IniFile::settingsPath()).writeString("System", "Panelcolor", text);
        VisualiserArea fresh;
        fresh.createVisualisers(player);
        EXPECT_EQ(fresh.spectrum()->penColor, colour);
        EXPECT_EQ(fresh.circleScope()->penColor, colour);
        EXPECT_EQ(fresh.panelColor(), text);
    }
}

// The chooser is offered the current pen colour. The result is stored with bytes reversed, so
// 0x123456 becomes "$00563412". The new colour must reach every shape, while spectrum peaks stay
// yellow.
TEST_F(VisualiserAreaTest, AChosenColourReachesAllThreeShapesAndIsStored) {
    start("[System]\nPanelcolor=clRed\n");
    player.bassplay("/music/a.mp3", 100);
    chosen = QColor(0x12, 0x34, 0x56);
    item("N17")->trigger();
    EXPECT_EQ(offered, QList<QColor>({Qt::red}));
    EXPECT_EQ(stored(), "$00563412");
    EXPECT_EQ(area.panelColor(), "$00563412");

    item("N8")->trigger();
    area.TimerRenderTimer();
    EXPECT_EQ(shown().pixelColor(50, 50), *chosen); // spokes meet in the centre
    item("N9")->trigger();
    area.TimerRenderTimer();
    EXPECT_EQ(shown().pixelColor(10, 60), *chosen);
    item("N10")->trigger();
    area.TimerRenderTimer();
    // A silent second frame drops the bar to 47 and the peak to 49. The peak then sits apart from
    // the bar, so its yellow pixel can be checked.
    engine.fft = fftOf(0);
    area.TimerRenderTimer();
    EXPECT_EQ(shown().pixelColor(4, 80), *chosen);
    EXPECT_EQ(shown().pixelColor(4, 99 - 49), kYellow); // the peaks stay yellow

    // A named colour is stored by name; cancelling changes nothing.
    chosen = QColor(Qt::blue);
    item("N17")->trigger();
    EXPECT_EQ(stored(), "clBlue");
    // With no colour chosen the dialog is still offered the current blue, but neither the stored
    // text nor any pen changes.
    chosen.reset();
    item("N17")->trigger();
    EXPECT_EQ(offered.last(), QColor(Qt::blue));
    EXPECT_EQ(stored(), "clBlue");
    EXPECT_EQ(area.ocilloScope()->penColor, QColor(Qt::blue));
}

// Each shape or mode item unchecks its siblings, and a mode item sets the same mode on all three
// visualisers.
TEST_F(VisualiserAreaTest, ShapeAndModeItemsAreRadioItemsForAllThree) {
    start();
    item("N8")->trigger();
    EXPECT_EQ(area.shape(), 0);
    EXPECT_TRUE(item("N8")->isChecked());
    EXPECT_FALSE(item("N10")->isChecked());
    item("N9")->trigger();
    EXPECT_EQ(area.shape(), 1);
    EXPECT_FALSE(item("N8")->isChecked());
    for (const auto& [name, mode] :
         {std::pair("N16", 2), std::pair("N14", 0), std::pair("N15", 1)}) {
        item(name)->trigger();
        EXPECT_EQ(area.circleScope()->mode, mode);
        EXPECT_EQ(area.ocilloScope()->mode, mode);
        EXPECT_EQ(area.spectrum()->mode, mode);
        int checked = 0;
        for (const char* n : {"N14", "N15", "N16"})
            checked += item(n)->isChecked();
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(item(name)->isChecked());
    }
}

// A frame is drawn only while a stream is playing and unpaused. Paused, ended-without-notice and
// stopped cases fetch no FFT and draw nothing, and the last frame stays on screen. The spectrum
// never fetches raw samples.
TEST_F(VisualiserAreaTest, NothingIsDrawnOrFetchedUnlessSomethingPlays) {
    start();
    area.TimerRenderTimer(); // no stream
    EXPECT_EQ(area.paintFrame()->frames(), 0);
    EXPECT_EQ(shown().pixelColor(4, 80), kBlack);

    player.bassplay("/music/a.mp3", 100);
    area.TimerRenderTimer();
    ASSERT_EQ(area.paintFrame()->frames(), 1);
    const QImage last = shown();
    EXPECT_EQ(last.pixelColor(4, 80), kOrange);
    const int fetches = engine.fftFetches;

    engine.fft = fftOf(0);
    player.mp3_pauseClick();
    area.TimerRenderTimer();
    player.mp3_playerClick();
    engine.stream(player.channel())->playing = false; // played to its end
    area.TimerRenderTimer();
    player.mp3_stopClick();
    area.TimerRenderTimer();
    EXPECT_EQ(area.paintFrame()->frames(), 1);
    EXPECT_EQ(engine.fftFetches, fetches);
    EXPECT_EQ(engine.dataFetches, 0);
    EXPECT_EQ(shown(), last); // the last frame stays
}

// The timer follows playback, the panel's hidden state, the area's visibility and minimising.
// Hiding the panel leaves the area visible, and a right click on the empty area then opens the
// menu holding N20. Window-state changes arrive as events, hence the short waits.
TEST_F(VisualiserAreaTest, TheTimerRunsOnlyWhileTheDrawingCanBeSeen) {
    start();
    EXPECT_FALSE(area.renderTimerActive());
    player.bassplay("/music/a.mp3", 100);
    EXPECT_TRUE(area.renderTimerActive());
    QTest::qWait(150);
    EXPECT_GE(area.paintFrame()->frames(), 2);

    item("N19")->trigger(); // "隐藏"
    EXPECT_TRUE(area.panel()->isHidden());
    EXPECT_TRUE(area.isVisible());
    EXPECT_FALSE(area.renderTimerActive());
    // The empty area offers the panel back.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20),
                                area.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&area, &menuEvent);
    EXPECT_TRUE(area.showMenu()->isVisible());
    area.showMenu()->close();
    item("N20")->trigger();
    EXPECT_FALSE(area.panel()->isHidden());
    EXPECT_TRUE(area.renderTimerActive());

    area.hide();
    EXPECT_FALSE(area.renderTimerActive());
    area.show();
    EXPECT_TRUE(area.renderTimerActive());
    area.showMinimized();
    QTest::qWait(20);
    EXPECT_FALSE(area.renderTimerActive());
    area.showNormal();
    QTest::qWait(20);
    EXPECT_TRUE(area.renderTimerActive());

    player.mp3_stopClick();
    EXPECT_FALSE(area.renderTimerActive());
}

// A right click on the paint frame opens the shape and mode menu, not the show menu.
TEST_F(VisualiserAreaTest, RightClickOnThePaintBoxOpensItsMenu) {
    start();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 20),
                                area.paintFrame()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(area.paintFrame(), &menuEvent);
    EXPECT_TRUE(area.popupMenu()->isVisible());
    EXPECT_FALSE(area.showMenu()->isVisible());
    area.popupMenu()->close();
}

// The main window: visualisers only with sound, and none drawn while it is in the tray.
class VisualiserWindowTest : public ::testing::Test {
  protected:
    // Settings are loaded before the window is built. The tray probe reports no tray, so hiding to
    // the tray minimises the window instead.
    std::unique_ptr<Tfplayer> make() {
        state.loadSettings();
        auto w = std::make_unique<Tfplayer>(state, player);
        w->setTrayProbe([] { return false; });
        return w;
    }
    TempFolder dir;
    ScriptedPrompter prompts;
    MainState state;
    FakeAudioEngine engine;
    Player player{engine};
};

// The window's area follows visibility as well. When the engine fails to start, no visualisers or
// popup menu are made, and a render tick still runs without a visualiser.
TEST_F(VisualiserWindowTest, HiddenWindowDrawsNothingAndNoSoundMeansNoVisualisers) {
    engine.addFile("/music/a.mp3", 600);
    auto w = make();
    auto* area = w->findChild<VisualiserArea*>("PaintBox1");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->spectrum(), nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    player.bassplay("/music/a.mp3", 100);
    EXPECT_TRUE(area->renderTimerActive());
    w->hideToTray(); // no tray here: minimised
    QTest::qWait(20);
    EXPECT_FALSE(area->renderTimerActive());
    w->showFromTray();
    QTest::qWait(20);
    EXPECT_TRUE(area->renderTimerActive());
    w->hide();
    EXPECT_FALSE(area->renderTimerActive());
    player.mp3_stopClick();
    w.reset();

    engine.initResult = false;
    w = make();
    area = w->findChild<VisualiserArea*>("PaintBox1");
    EXPECT_EQ(area->spectrum(), nullptr);
    EXPECT_EQ(area->popupMenu(), nullptr);
    area->TimerRenderTimer(); // harmless
}

} // namespace
