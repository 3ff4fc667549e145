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

#include <cmath>
#include <functional>
#include <vector>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
constexpr int W = PaintFrame::kWidth, H = PaintFrame::kHeight;

// 512 frames (2048 bytes), both channels f(k).
std::vector<qint16> frames(const std::function<int(int)>& f) {
    std::vector<qint16> v(1024);
    for (int k = 0; k < 512; ++k)
        v[2 * k] = v[2 * k + 1] = qint16(f(k));
    return v;
}
const std::vector<qint16> kSilence = frames([](int) { return 0; });
const std::vector<qint16> kHigh = frames([](int) { return 32767; });
const std::vector<qint16> kLow = frames([](int) { return -32768; });
// A sine of amplitude 16384 and a period of 64 frames.
int sineAt(int k) {
    return int(std::lround(16384 * std::sin(2 * M_PI * k / 64)));
}
const std::vector<qint16> kSine = frames(sineAt);

std::vector<float> fftOf(float v) {
    return std::vector<float>(512, v);
}

// Drawn as the main window sets the visualisers up: teal ground, orange pen.
template <class V> void dress(V& v, int mode) {
    v.backColor = kTeal;
    v.penColor = kOrange;
    v.mode = mode;
}

using Points = std::vector<QPoint>;

void expectColour(const QImage& image, const Points& points, const QColor& colour) {
    for (const QPoint& p : points)
        EXPECT_EQ(image.pixelColor(p), colour) << "at " << p.x() << "," << p.y();
}

// The colours of column x from row `from` to row `to`, both included.
void expectColumn(const QImage& image, int x, int from, int to, const QColor& colour) {
    for (int y = from; y <= to; ++y)
        ASSERT_EQ(image.pixelColor(x, y), colour) << "at " << x << "," << y;
}

int countOf(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

struct CircleCase {
    const char* name;
    const std::vector<qint16>* samples;
    int mode;
    Points pen, back;
};

TEST(Visualisers, CircleOfEachModeAndLoudness) {
    const CircleCase cases[] = {
        {"silence, lines",
         &kSilence,
         0,
         {{50, 80}, {79, 50}, {50, 21}, {21, 50}},
         {{50, 50}, {65, 50}, {50, 95}, {0, 0}}},
        {"silence, solid",
         &kSilence,
         1,
         {{50, 50}, {65, 50}, {50, 65}, {35, 50}},
         {{50, 95}, {0, 0}, {90, 50}}},
        {"silence, pixels",
         &kSilence,
         2,
         {{79, 50}, {50, 21}, {21, 50}, {50, 79}},
         {{50, 50}, {65, 50}, {50, 80}}},
        {"full scale, lines", &kHigh, 0, {{93, 50}, {50, 94}, {50, 7}}, {{79, 50}, {50, 50}}},
        {"full scale negative, lines", &kLow, 0, {{64, 50}, {50, 65}}, {{79, 50}, {50, 50}}},
    };
    PaintFrame box;
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCircleScope scope(W, H);
        dress(scope, c.mode);
        scope.draw(box, c.samples->data(), 50, 50);
        expectColour(scope.bitmap(), c.pen, kOrange);
        expectColour(scope.bitmap(), c.back, kTeal);
        EXPECT_EQ(box.frame(), &scope.bitmap());
    }
}

TEST(Visualisers, WaveformOfEachModeAndLoudness) {
    PaintFrame box;
    TOcilloScope wave(W, H);
    auto draw = [&](const std::vector<qint16>& s, int mode) {
        dress(wave, mode);
        wave.draw(box, s.data(), 0, 50);
        return wave.bitmap();
    };
    // Silence in lines: the middle line; in solid mode strokes of no length draw nothing.
    QImage image = draw(kSilence, 0);
    for (int x = 0; x < W; ++x) {
        expectColumn(image, x, 50, 50, kOrange);
        expectColumn(image, x, 49, 49, kTeal);
        expectColumn(image, x, 51, 51, kTeal);
    }
    EXPECT_EQ(countOf(draw(kSilence, 1), kTeal), W * H);

    // Full scale: strokes from the middle line, the far end left out.
    image = draw(kHigh, 1); // 24
    expectColumn(image, 0, 0, H - 1, kTeal);
    for (int x = 1; x < W; ++x) {
        expectColumn(image, x, 50, 73, kOrange);
        expectColumn(image, x, 74, 74, kTeal);
        expectColumn(image, x, 49, 49, kTeal);
    }
    image = draw(kLow, 1); // -25
    for (int x = 1; x < W; ++x) {
        expectColumn(image, x, 26, 50, kOrange);
        expectColumn(image, x, 25, 25, kTeal);
        expectColumn(image, x, 51, 51, kTeal);
    }

    // A sine: one point a column in pixels; the line passes every point.
    auto row = [](int x) { return 50 + int(std::trunc(2.0 * sineAt(x) / 131070 * 50)); };
    image = draw(kSine, 2);
    EXPECT_EQ(countOf(image, kOrange), W - 1);
    for (int x = 1; x < W; ++x)
        expectColumn(image, x, row(x), row(x), kOrange);
    image = draw(kSine, 0);
    for (int x = 0; x < W; ++x)
        expectColumn(image, x, row(x), row(x), kOrange);
    EXPECT_EQ(image.pixelColor(16, 50), kTeal); // the crest is 12 rows away
}

class SpectrumDrawTest : public ::testing::Test {
  protected:
    const QImage& draw(const std::vector<float>& fft, int mode) {
        dress(spectrum, mode);
        spectrum.draw(box, fft.data(), int(fft.size()), 2, -2);
        return spectrum.bitmap();
    }
    PaintFrame box;
    TSpectrum spectrum{W, H};
    const int base = H - 2; // y offset -2
};

TEST_F(SpectrumDrawTest, SolidBandsAreSixPixelsWithYellowPeaks) {
    // Silence: no bars, the peaks lie on the bottom line.
    QImage image = draw(fftOf(0), 1);
    expectColour(image, {{2, base}, {6, base}, {8, base}, {200, base}}, kYellow);
    expectColour(image, {{7, base}, {1, base}, {2, base - 1}, {2, base + 1}}, kTeal);

    // 0.1 gives 50: bars and peaks equal, the bar covers the peak.
    image = draw(fftOf(0.1f), 1);
    for (int band = 0; band < 34; ++band) {
        const int left = 2 + 6 * band;
        for (int x = left; x < left + 5; ++x) {
            expectColumn(image, x, base - 50, base - 1, kOrange);
            expectColumn(image, x, base - 51, base - 51, kTeal);
            expectColumn(image, x, base, H - 1, kTeal);
        }
        if (left + 5 < W)
            expectColumn(image, left + 5, 0, H - 1, kTeal);
    }
    // Silence again: the bar falls three rows, the peak one.
    image = draw(fftOf(0), 1);
    expectColumn(image, 2, base - 49, base - 49, kYellow);
    expectColumn(image, 2, base - 48, base - 48, kTeal);
    expectColumn(image, 2, base - 47, base - 1, kOrange);
    for (int f = 0; f < 16; ++f)
        image = draw(fftOf(0), 1);
    expectColumn(image, 4, base - 33, base - 33, kYellow);
    expectColumn(image, 4, base - 32, H - 1, kTeal);
}

TEST_F(SpectrumDrawTest, LinesAndPixelsDrawOneColumnABand) {
    QImage image = draw(fftOf(0.1f), 0);
    for (int x = 2; x <= 130; ++x) {
        expectColumn(image, x, base - 49, base, kOrange);
        expectColumn(image, x, base - 50, base - 50, kOrange); // the peak
        expectColumn(image, x, 0, base - 51, kTeal);
    }
    expectColumn(image, 131, 0, H - 1, kTeal);
    expectColumn(image, 1, 0, H - 1, kTeal);

    image = draw(fftOf(0), 0); // bar 47, peak 49
    expectColumn(image, 2, base - 46, base, kOrange);
    expectColumn(image, 2, base - 48, base - 47, kTeal);
    expectColumn(image, 2, base - 49, base - 49, kOrange);

    image = draw(fftOf(0), 2); // bar 44, peak 48
    for (int x = 2; x <= 130; ++x) {
        expectColumn(image, x, base - 48, base - 48, kOrange);
        expectColumn(image, x, base - 44, base - 44, kOrange);
    }
    EXPECT_EQ(countOf(image, kOrange), 2 * 129);
}

TEST_F(SpectrumDrawTest, LowestBinsAreNeverShownAndLoudBandsStopAtTheTop) {
    std::vector<float> low = fftOf(0);
    for (int b = 0; b < 5; ++b)
        low[b] = 1.0f;
    const QImage image = draw(low, 1);
    EXPECT_EQ(countOf(image, kOrange), 0);
    EXPECT_EQ(spectrum.bands.bars, (std::array<int, SpectrumBands::kBands>{}));

    const QImage loud = draw(fftOf(1.0f), 1);
    expectColumn(loud, 2, 0, base - 1, kOrange);
    EXPECT_EQ(spectrum.bands.bars[0], 100);
}

// The area with its three visualisers over a fake engine, in a fresh program folder.
class VisualiserAreaTest : public ::testing::Test {
  protected:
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
    QAction* item(const char* name) { return area.findChild<QAction*>(QLatin1String(name)); }
    QImage shown() { return area.paintFrame()->grab().toImage(); }
    QString stored() {
        return IniFile(IniFile::settingsPath()).readString("System", "Panelcolor", "(none)");
    }

    TempFolder dir;
    FakeAudioEngine engine;
    Player player{engine};
    VisualiserArea area;
    std::optional<QColor> chosen;
    QList<QColor> offered;
};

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
    engine.fft = fftOf(0);
    area.TimerRenderTimer();
    EXPECT_EQ(shown().pixelColor(4, 80), *chosen);
    EXPECT_EQ(shown().pixelColor(4, 99 - 49), kYellow); // the peaks stay yellow

    // A named colour is stored by name; cancelling changes nothing.
    chosen = QColor(Qt::blue);
    item("N17")->trigger();
    EXPECT_EQ(stored(), "clBlue");
    chosen.reset();
    item("N17")->trigger();
    EXPECT_EQ(offered.last(), QColor(Qt::blue));
    EXPECT_EQ(stored(), "clBlue");
    EXPECT_EQ(area.ocilloScope()->penColor, QColor(Qt::blue));
}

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
