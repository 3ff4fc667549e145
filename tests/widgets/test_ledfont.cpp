/*
 * Tests TLEDFontNum, a widget that draws text as seven-segment cells with a decimal point. Pixels
 * are read back from a grab of the shown widget and checked against points computed here from the
 * cell geometry, not from the widget's code. The fixture owns one widget at a time: `makeShown`
 * replaces it, applies a Geometry through the setters, sets the text, and then shows it and waits
 * for it to be exposed. Further tests check the property setters' rules on rejected and adjusted
 * values, AutoSize fitting, that setting the same text causes no repaint, and the click signals.
 */
#include "widgets/TLEDFontNum.h"

#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Test discovery runs this binary outside CTest's environment, before any
// display exists: default to the offscreen platform there too.
const bool kOffscreen = [] {
    // Set only when unset, so a platform chosen in the environment wins; the lambda runs during
    // static initialisation, before any QApplication exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// The widget's default background, lit and unlit colours, as DefaultsAndColourByteOrder checks.
const QColor kBG(0x4A, 0x42, 0x4A);
const QColor kLight(0xF7, 0xFF, 0x00);
const QColor kDark(0x63, 0x63, 0x63);
const QColor kGreen(0x00, 0x80, 0x00);

struct Geometry {
    // The fields mirror the widget properties of the same names.
    int offSetX, offSetY, wordWidth, wordHeight, thick, space;
};

// The cell layout and segment outlines, worked out independently of the
// widget, give one pixel well inside each segment: the mean of its corners.
QPoint insideSegment(const Geometry& g, int cell, int seg) {
    // Each cell starts wordWidth + space to the right of the previous one: with kDefault, cell 1
    // starts at x = 4 + 21 = 25.
    const int x = g.offSetX + cell * (g.wordWidth + g.space);
    const int y = g.offSetY;
    const int W = g.wordWidth, H = g.wordHeight, T = g.thick;
    // For the odd heights the widget stores, m and n are the rows on either side of the centre: H
    // = 29 gives m = 14 and n = 15.
    const int m = (H - 1) / 2, n = (H + 1) / 2;
    std::vector<QPoint> corners;
    switch (seg) {
    case 0:
        // Segments are numbered 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left, 5
        // upper left, 6 middle and 7 the point. For segment 0 with kDefault (W 17, T 3), the
        // corners sum to (24, 4), the mean is (6, 1), and in cell 0 the point is (10, 5).
        corners = {{2, 0}, {T + 1, T - 1}, {W - 2 * T - 3, T - 1}, {W - T - 4, 0}};
        break;
    case 1:
        corners = {{W - T - 2, 1}, {W - 2 * T - 1, T}, {W - 2 * T - 1, m - T}, {W - T - 2, m - 1}};
        break;
    case 2:
        corners = {{W - T - 2, m + 1},
                   {W - 2 * T - 1, m + T},
                   {W - 2 * T - 1, H - T - 1},
                   {W - T - 2, H - 2}};
        break;
    case 3:
        corners = {{W - T - 4, H - 1}, {W - 2 * T - 3, H - T}, {T + 1, H - T}, {2, H - 1}};
        break;
    case 4:
        corners = {{0, H - 2}, {T - 1, H - T - 1}, {T - 1, m + T}, {0, m + 1}};
        break;
    case 5:
        corners = {{0, m - 1}, {T - 1, m - T}, {T - 1, T}, {0, 1}};
        break;
    case 6:
        corners = {{T, n - T + 1},     {2, n - 1},
                   {T, n + T - 3},     {W - 2 * T - 2, n + T - 3},
                   {W - T - 4, n - 1}, {W - 2 * T - 2, n - T + 1}};
        break;
    default:
        // A T×T square at the cell's bottom-right: with kDefault the mean is (15, 27), giving (19,
        // 31) in cell 0.
        corners = {{W - T, H - T}, {W - T, H}, {W, H}, {W, H - T}};
        break; // decimal point
    }
    QPoint sum;
    for (const QPoint& c : corners)
        sum += c;
    // The coordinates are never negative, so the integer division simply rounds down.
    return QPoint(x + sum.x() / int(corners.size()), y + sum.y() / int(corners.size()));
}

// A shown control on its own, fitted and painted; the fixture keeps it alive.
class LedFontTest : public ::testing::Test {
  protected:
    TLEDFontNum* makeShown(const Geometry& g, const QString& text) {
        // Replacing the pointer destroys the previous widget.
        led = std::make_unique<TLEDFontNum>();
        // Thick is applied while the cell still has its default size, and the width and height
        // that follow are checked against it; a geometry whose thickness would not fit a 17×29
        // cell would have it rejected here.
        led->setThick(g.thick);
        led->setWordWidth(g.wordWidth);
        led->setWordHeight(g.wordHeight);
        led->setOffSetX(g.offSetX);
        led->setOffSetY(g.offSetY);
        led->setSpace(g.space);
        led->setText(text);
        showAndWait();
        return led.get();
    }
    void showAndWait() {
        led->show();
        // A non-fatal check, so the pixel checks still run and report their own failures.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(led.get()));
    }
    QImage shot() { return led->grab().toImage(); }

    std::unique_ptr<TLEDFontNum> led;
};

// kDefault equals the widget's defaults; kLarger changes every field.
const Geometry kDefault{4, 4, 17, 29, 3, 4};
const Geometry kLarger{2, 6, 21, 35, 4, 2};

struct Cell {
    const char* segments; // the lit segment numbers
    bool point;
};

struct RenderCase {
    const char* text;
    std::vector<Cell> cells;
};

// A point after a digit lights that digit's point; a point at the start or after a non-digit gets
// no cell of its own; a second point in a row gets a blank cell; and a character with no pattern,
// such as A, space or #, gives a blank cell.
const RenderCase kRenderCases[] = {
    {"12.5", {{"12", false}, {"01643", true}, {"05623", false}}},
    {"-.8", {{"6", false}, {"0123456", false}}},
    {"A.7", {{"", false}, {"012", false}}},
    {".4", {{"5612", false}}},
    {"1..", {{"12", true}, {"", false}}},
    {"9 0", {{"650123", false}, {"", false}, {"012345", false}}},
    {"3#6", {{"01623", false}, {"", false}, {"054326", false}}},
};

TEST_F(LedFontTest, LightsTheSegmentsOfEachCharacterAndThePointAfterADigit) {
    for (const Geometry& g : {kDefault, kLarger}) {
        for (const RenderCase& rc : kRenderCases) {
            SCOPED_TRACE(QStringLiteral("text \"%1\", cell %2x%3 thick %4")
                             .arg(rc.text)
                             .arg(g.wordWidth)
                             .arg(g.wordHeight)
                             .arg(g.thick)
                             .toStdString());
            makeShown(g, QString::fromLatin1(rc.text));
            const int k = int(rc.cells.size());
            // k cells, k−1 gaps and an offset on each side: "12.5" with kDefault gives 3·17 + 2·4
            // + 8 = 67.
            ASSERT_EQ(led->width(), k * g.wordWidth + (k - 1) * g.space + 2 * g.offSetX);
            const QImage image = shot();
            for (int cell = 0; cell < k; ++cell) {
                const QString lit = QString::fromLatin1(rc.cells[cell].segments);
                for (int seg = 0; seg <= 7; ++seg) {
                    const bool on =
                        seg == 7 ? rc.cells[cell].point : lit.contains(QChar(u'0' + seg));
                    const QPoint at = insideSegment(g, cell, seg);
                    EXPECT_EQ(image.pixelColor(at), on ? kLight : kDark)
                        << "cell " << cell << " segment " << seg << " at " << at.x() << ","
                        << at.y();
                }
                // Between the segments the background shows.
                const QPoint hollow(g.offSetX + cell * (g.wordWidth + g.space) + g.wordWidth / 2,
                                    g.offSetY + g.wordHeight / 4);
                EXPECT_EQ(image.pixelColor(hollow), kBG) << "cell " << cell;
            }
        }
    }
}

TEST_F(LedFontTest, MiddleSegmentOfThicknessOneIsASingleRow) {
    Geometry g = kDefault;
    g.thick = 1;
    makeShown(g, "-");
    ASSERT_EQ(led->thick(), 1);
    const QImage image = shot();
    const int x = g.offSetX + 7;
    // The row just above n: with kDefault it is 4 + 15 − 1 = 18, at x = 11 inside the middle
    // segment.
    const int row = g.offSetY + (g.wordHeight + 1) / 2 - 1;
    EXPECT_EQ(image.pixelColor(x, row), kLight);
    EXPECT_EQ(image.pixelColor(x, row - 1), kBG);
    EXPECT_EQ(image.pixelColor(x, row + 1), kBG);
}

TEST_F(LedFontTest, DarkColourEqualToBackgroundHidesUnlitSegments) {
    makeShown(kDefault, "1.0");
    QSet<QRgb> colours;
    QImage image = shot();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    EXPECT_TRUE(colours.contains(kDark.rgb() & 0xFFFFFF));

    // The main window's clock: green background and green dark segments.
    led->setBGColor(TLEDFontNum::bgrColor(0x008000));
    led->setDarkColor(TLEDFontNum::bgrColor(0x008000));
    image = shot();
    colours.clear();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    // Only two colours remain: unlit segments now blend into the background.
    EXPECT_EQ(colours, (QSet<QRgb>{kGreen.rgb() & 0xFFFFFF, kLight.rgb() & 0xFFFFFF}));
    // In "1.0", segment 0 of the 1 is unlit, the point after it is lit, and the middle segment of
    // the 0 is unlit.
    EXPECT_EQ(image.pixelColor(insideSegment(kDefault, 0, 0)), kGreen);
    EXPECT_EQ(image.pixelColor(insideSegment(kDefault, 0, 7)), kLight);
    EXPECT_EQ(image.pixelColor(insideSegment(kDefault, 1, 6)), kGreen);
}

TEST_F(LedFontTest, DefaultsAndColourByteOrder) {
    TLEDFontNum fresh;
    EXPECT_EQ(fresh.property("OffSetX").toInt(), 4);
    EXPECT_EQ(fresh.property("OffSetY").toInt(), 4);
    EXPECT_EQ(fresh.property("WordWidth").toInt(), 17);
    EXPECT_EQ(fresh.property("WordHeight").toInt(), 29);
    EXPECT_EQ(fresh.property("Thick").toInt(), 3);
    EXPECT_EQ(fresh.property("Space").toInt(), 4);
    EXPECT_EQ(fresh.property("Text").toString(), "00");
    EXPECT_EQ(fresh.property("BGColor").value<QColor>(), kBG);
    EXPECT_EQ(fresh.property("LightColor").value<QColor>(), kLight);
    EXPECT_EQ(fresh.property("DarkColor").value<QColor>(), kDark);
    EXPECT_TRUE(fresh.property("AutoSize").toBool());
    EXPECT_EQ(TLEDFontNum::bgrColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(TLEDFontNum::bgrColor(0xFF0000), QColor(0, 0, 255));
}

struct RuleCase {
    const char* name;
    std::vector<std::pair<const char*, int>> steps;
    const char* property;
    int expected;
};

// The cases expect these rules: an even height is raised by one; a height below four thicknesses
// is rejected; a width must exceed two thicknesses; a thickness must fit the current cell by both
// rules. A rejected value leaves the previous one in place. With the default 17×29 cell, thick 7
// fits (28 ≤ 29, 14 < 17) but 8 does not (32 > 29); a width of 14 against thick 7 is rejected,
// since 14 is not more than 2·7.
const RuleCase kRuleCases[] = {
    {"even height stored odd", {{"WordHeight", 30}}, "WordHeight", 31},
    {"odd height stored as is", {{"WordHeight", 33}}, "WordHeight", 33},
    {"height below four thicknesses ignored", {{"WordHeight", 11}}, "WordHeight", 29},
    {"height of four thicknesses, made odd", {{"WordHeight", 12}}, "WordHeight", 13},
    {"width of two thicknesses ignored", {{"WordWidth", 6}}, "WordWidth", 17},
    {"width above two thicknesses stored", {{"WordWidth", 7}}, "WordWidth", 7},
    {"thick too tall for the cell ignored", {{"Thick", 8}}, "Thick", 3},
    {"thick too wide for the cell ignored", {{"Thick", 9}}, "Thick", 3},
    {"thick that fits stored", {{"Thick", 7}}, "Thick", 7},
    {"thick one stored", {{"Thick", 1}}, "Thick", 1},
    {"width checked against the new thick", {{"Thick", 7}, {"WordWidth", 14}}, "WordWidth", 17},
    {"height checked against the new thick", {{"Thick", 7}, {"WordHeight", 27}}, "WordHeight", 29},
    {"thick fits a taller cell", {{"WordHeight", 40}, {"Thick", 8}}, "Thick", 8},
    {"thick must leave room in a narrower cell", {{"WordWidth", 9}, {"Thick", 5}}, "Thick", 3},
};

TEST_F(LedFontTest, PropertySettersFollowTheirRules) {
    for (const RuleCase& rc : kRuleCases) {
        SCOPED_TRACE(rc.name);
        TLEDFontNum w;
        for (const auto& [name, value] : rc.steps)
            w.setProperty(name, value);
        EXPECT_EQ(w.property(rc.property).toInt(), rc.expected);
    }
}

TEST_F(LedFontTest, AutoSizeFitsTheTextOnceShown) {
    led = std::make_unique<TLEDFontNum>();
    // Before it is shown, the widget keeps a size that does not match any fit of its text.
    EXPECT_EQ(led->size(), QSize(47, 38)); // a new control, not yet drawn
    led->setText("12345");
    EXPECT_EQ(led->size(), QSize(47, 38)); // hidden: nothing is drawn or fitted
    led->setText("00");
    showAndWait();
    // Two cells fit as 2·17 + 4 + 8 = 46 wide and 29 + 8 = 37 high.
    EXPECT_EQ(led->size(), QSize(46, 37));
    led->setText("12.5");
    EXPECT_EQ(led->size(), QSize(67, 37));
    led->setWordHeight(41);
    // The height is 41 + 2·4 = 49.
    EXPECT_EQ(led->size(), QSize(67, 49)); // a taller cell refits the height as well
    led->setOffSetX(0);
    // Without the horizontal offsets: 3·17 + 2·4 = 59.
    EXPECT_EQ(led->size(), QSize(59, 49));
}

TEST_F(LedFontTest, AutoSizeOffKeepsTheSizeUntilTurnedOnAgain) {
    led = std::make_unique<TLEDFontNum>();
    led->setAutoSize(false);
    showAndWait();
    led->setText("12345");
    // Gives any deferred refit time to run before the size is checked.
    QTest::qWait(20);
    EXPECT_EQ(led->size(), QSize(47, 38));
    led->setAutoSize(true);
    EXPECT_EQ(led->size(), QSize(5 * 17 + 4 * 4 + 8, 37));
}

// Counts the paints the control receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    // Returning false lets each paint still reach the widget.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(LedFontTest, SameTextDoesNotRepaint) {
    makeShown(kDefault, "00");
    // Lets the paints from showing it finish before the counter is installed.
    QTest::qWait(50);
    PaintCounter counter;
    led->installEventFilter(&counter);

    led->setText("00");
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);

    led->setText("01");
    QTest::qWait(50);
    EXPECT_GE(counter.paints, 1);

    counter.paints = 0;
    led->setText("01");
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(LedFontTest, ClickAndDoubleClickSignals) {
    makeShown(kDefault, "00");
    QSignalSpy clicked(led.get(), &TLEDFontNum::clicked);
    QSignalSpy doubleClicked(led.get(), &TLEDFontNum::doubleClicked);

    QTest::mouseClick(led.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubleClicked.count(), 0);

    // Pressed inside, released outside: no click.
    QTest::mousePress(led.get(), Qt::LeftButton, {}, QPoint(10, 10));
    // x = 200 is well outside the 46-pixel-wide widget.
    QTest::mouseRelease(led.get(), Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicked.count(), 1);

    QTest::mouseDClick(led.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubleClicked.count(), 1);
}

} // namespace
