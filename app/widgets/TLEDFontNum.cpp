/*
 * Draws a text of digits as seven-segment cells. paintEvent paints into an image, gives each shown
 * character a cell WordWidth + Space further right, draws every segment and the point dark, then
 * the lit ones light, and copies the image to the widget. Geometry and text setters go through
 * changed, which repaints and, for a shown auto-sized control, fixes the size to the text; colour
 * setters only repaint. A left press and release inside the control emits clicked.
 */
#include "widgets/TLEDFontNum.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kSegmentCount = 7;

// Lit segments per character, bit n for segment n.
int litSegments(QChar c) {
    static constexpr int digits[10] = {
        0b0111111, // 0: 0 1 2 3 4 5
        0b0000110, // 1: 1 2
        0b1011011, // 2: 0 1 6 4 3
        0b1001111, // 3: 0 1 6 2 3
        0b1100110, // 4: 5 6 1 2
        0b1101101, // 5: 0 5 6 2 3
        0b1111101, // 6: 0 5 4 3 2 6
        0b0000111, // 7: 0 1 2
        0b1111111, // 8: all
        0b1101111, // 9: 6 5 0 1 2 3
    };
    // '-' lights only the middle segment; any character other than '-' or a digit lights nothing
    // and stays an all-dark cell.
    if (c == u'-')
        return 1 << 6;
    if (c >= u'0' && c <= u'9')
        return digits[c.unicode() - u'0'];
    return 0;
}

// Six points; a quadrilateral repeats its last corner to fill the six.
QPolygon sixPoints(std::initializer_list<QPoint> corners) {
    // Sized from the corners first, so six corners pass through as they are and four get the last
    // one twice more.
    QPolygon polygon(corners.size());
    int i = 0;
    for (const QPoint& p : corners)
        polygon[i++] = p;
    while (polygon.size() < 6)
        polygon.append(polygon.last());
    return polygon;
}

void fillAndOutline(QPainter& painter, const QPolygon& polygon, const QColor& color) {
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawPolygon(polygon);
}

} // namespace

TLEDFontNum::TLEDFontNum(QWidget* parent) : QWidget(parent) {
    // The whole area is drawn on every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With the defaults and two characters, fitToText makes it 2 * 17 + 4 + 2 * 4 = 46 by 2 * 4 +
    // 29 = 37 when first shown.
    resize(47, 38);
}

QColor TLEDFontNum::bgrColor(quint32 value) {
    // Red comes from the low byte and blue from the third: 0x0000FF gives pure red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void TLEDFontNum::setOffSetX(int value) {
    m_offSetX = value;
    changed();
}

void TLEDFontNum::setOffSetY(int value) {
    m_offSetY = value;
    changed();
}

void TLEDFontNum::setWordWidth(int value) {
    if (value == m_wordWidth || value <= 2 * m_thick)
        return;
    m_wordWidth = value;
    changed();
}

void TLEDFontNum::setWordHeight(int value) {
    if (value == m_wordHeight || value < 4 * m_thick)
        return;
    // A request of 30 is stored as 31, making m 15 and n 16 in segment; the four-thickness check
    // uses the value asked for.
    m_wordHeight = value % 2 == 0 ? value + 1 : value;
    changed();
}

void TLEDFontNum::setThick(int value) {
    // Each check reads the other current values, so with width 17 and height 29 Thick can go up to
    // 7, and a larger one needs the cell enlarged first.
    if (value == m_thick || 2 * value >= m_wordWidth || 4 * value - 1 >= m_wordHeight ||
        m_wordHeight % 2 == 0)
        return;
    m_thick = value;
    changed();
}

void TLEDFontNum::setSpace(int value) {
    m_space = value;
    changed();
}

void TLEDFontNum::setText(const QString& value) {
    if (value == m_text)
        return;
    m_text = value;
    changed();
}

void TLEDFontNum::setBGColor(const QColor& value) {
    m_bgColor = value;
    update();
}

void TLEDFontNum::setLightColor(const QColor& value) {
    m_lightColor = value;
    update();
}

void TLEDFontNum::setDarkColor(const QColor& value) {
    m_darkColor = value;
    update();
}

void TLEDFontNum::setAutoSize(bool value) {
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    if (m_autoSize)
        fitToText();
}

QString TLEDFontNum::shownText(int* dot) const {
    // Only the first '.' is taken out: "12.5" shows "125" with dot 3, and a second '.' would stay
    // as an all-dark cell.
    const qsizetype at = m_text.indexOf(u'.');
    if (dot)
        *dot = int(at + 1);
    if (at < 0)
        return m_text;
    QString shown = m_text;
    shown.remove(at, 1);
    return shown;
}

QPolygon TLEDFontNum::segment(int index, int x, int y) const {
    const int W = m_wordWidth;
    const int H = m_wordHeight;
    const int T = m_thick;
    // With H 29, m is 14 and n is 15: the upper side segments end by row m - 1, the lower ones
    // start at m + 1, and the middle bar's tips lie on row n - 1, which is m.
    const int m = (H - 1) / 2;
    const int n = (H + 1) / 2;
    switch (index) {
    case 0:
        return sixPoints({{x + 2, y},
                          {x + T + 1, y + T - 1},
                          {x + W - 2 * T - 3, y + T - 1},
                          {x + W - T - 4, y}});
    case 1:
        return sixPoints({{x + W - T - 2, y + 1},
                          {x + W - 2 * T - 1, y + T},
                          {x + W - 2 * T - 1, y + m - T},
                          {x + W - T - 2, y + m - 1}});
    case 2:
        return sixPoints({{x + W - T - 2, y + m + 1},
                          {x + W - 2 * T - 1, y + m + T},
                          {x + W - 2 * T - 1, y + H - T - 1},
                          {x + W - T - 2, y + H - 2}});
    case 3:
        return sixPoints({{x + W - T - 4, y + H - 1},
                          {x + W - 2 * T - 3, y + H - T},
                          {x + T + 1, y + H - T},
                          {x + 2, y + H - 1}});
    case 4:
        return sixPoints(
            {{x, y + H - 2}, {x + T - 1, y + H - T - 1}, {x + T - 1, y + m + T}, {x, y + m + 1}});
    case 5:
        return sixPoints({{x, y + m - 1}, {x + T - 1, y + m - T}, {x + T - 1, y + T}, {x, y + 1}});
    default: {
        QPolygon middle = sixPoints({{x + T, y + n - T + 1},
                                     {x + 2, y + n - 1},
                                     {x + T, y + n + T - 3},
                                     {x + W - 2 * T - 2, y + n + T - 3},
                                     {x + W - T - 4, y + n - 1},
                                     {x + W - 2 * T - 2, y + n - T + 1}});
        if (T == 1) {
            // One pixel thick: the hexagon folds onto a single row.
            middle[0] += QPoint(1, -1);
            middle[2] += QPoint(1, 1);
            middle[3] += QPoint(-1, 1);
            middle[5] += QPoint(-1, -1);
        }
        return middle;
    }
    }
}

QPolygon TLEDFontNum::point(int x, int y) const {
    const int W = m_wordWidth;
    const int H = m_wordHeight;
    const int T = m_thick;
    // The point is the square from (W - T, H - T) to (W, H), reaching one pixel past the cell into
    // the gap before the next one.
    return sixPoints({{x + W - T, y + H - T},
                      {x + W - T, y + H},
                      {x + W, y + H},
                      {x + W, y + H - T},
                      {x + W - T, y + H - T},
                      {x + W - T, y + H - T}});
}

void TLEDFontNum::drawDigit(QPainter& painter, QChar c, bool dotLit, int x, int y) const {
    if (m_darkColor != m_bgColor) {
        for (int s = 0; s < kSegmentCount; ++s)
            fillAndOutline(painter, segment(s, x, y), m_darkColor);
        fillAndOutline(painter, point(x, y), m_darkColor);
    }
    if (c == u' ' || m_lightColor == m_bgColor)
        return;
    const int lit = litSegments(c);
    for (int s = 0; s < kSegmentCount; ++s) {
        if (lit & (1 << s))
            fillAndOutline(painter, segment(s, x, y), m_lightColor);
    }
    // The point is lit only after a digit; a '.' after '-' or a space stays dark.
    if (dotLit && c >= u'0' && c <= u'9')
        fillAndOutline(painter, point(x, y), m_lightColor);
}

void TLEDFontNum::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(m_bgColor);
    {
        // The scope ends the image's painter before the image is drawn onto the widget.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        int dot = 0;
        const QString shown = shownText(&dot);
        int x = m_offSetX;
        for (int p = 1; p <= shown.size(); ++p) {
            // dot is the 1-based place of '.' in the text, so it equals p + 1 only for the
            // character before it: for "12.5", dot 3 lights the point of '2', and a leading '.'
            // lights nothing.
            drawDigit(painter, shown.at(p - 1), dot == p + 1, x, m_offSetY);
            x += m_wordWidth + m_space;
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void TLEDFontNum::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_autoSize)
        fitToText();
}

void TLEDFontNum::changed() {
    update();
    // While the control is hidden only a repaint is queued; showEvent fits the size when it
    // appears.
    if (m_autoSize && isVisible())
        fitToText();
}

void TLEDFontNum::fitToText() {
    const int k = int(shownText().size());
    // An empty text gives 2 * OffSetX - Space across, 4 with the defaults.
    const int w = k * m_wordWidth + (k - 1) * m_space + 2 * m_offSetX;
    const int h = 2 * m_offSetY + m_wordHeight;
    // The height is compared too, so that a taller cell also refits the control.
    // A fixed size, so that a layout holding the control keeps it as drawn.
    if (width() != w || height() != h || minimumSize() != maximumSize())
        setFixedSize(w, h);
}

QSize TLEDFontNum::sizeHint() const { return size(); }

void TLEDFontNum::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void TLEDFontNum::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on this control, and only when it ends inside its
    // rect.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// The second press of a double click gives the double click only, not another click.
void TLEDFontNum::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}
