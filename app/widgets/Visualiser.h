#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class PaintFrame;

// What the three visualisers share: a back-buffer bitmap of the paint box's
// size, kept for their whole life, and the drawing steps of every frame:
// clear, draw, copy to the paint box in one step.
//
// Lines are drawn the way the program always drew them: from the current
// position up to, but not including, the end point, which becomes the
// current position. Rectangles leave out their right and bottom edges.
class Visualiser {
  public:
    enum Mode { Lines = 0, Solid = 1, Pixels = 2 };

    Visualiser(int width, int height);
    virtual ~Visualiser() = default;
    Visualiser(const Visualiser&) = delete;
    Visualiser& operator=(const Visualiser&) = delete;

    const QImage& bitmap() const { return m_bitmap; }

    QColor backColor = Qt::black;
    QColor penColor = Qt::white;
    int mode = Lines;
    bool clearBackground = true;

  protected:
    // Clears when asked and takes up the pen colour.
    void begin();
    // The one copy of the finished frame to the paint box.
    void end(PaintFrame& box);

    int width() const { return m_bitmap.width(); }
    int height() const { return m_bitmap.height(); }
    QRgb pen() const { return m_pen; }

    void moveTo(int x, int y) { m_pos = QPoint(x, y); }
    void moveTo(QPoint p) { m_pos = p; }
    void lineTo(int x, int y, QRgb colour);
    void lineTo(QPoint p, QRgb colour) { lineTo(p.x(), p.y(), colour); }
    void setPixel(int x, int y, QRgb colour);
    void setPixel(QPoint p, QRgb colour) { setPixel(p.x(), p.y(), colour); }
    // [left, right) x [top, bottom)
    void fillRect(int left, int top, int right, int bottom, QRgb colour);

  private:
    QImage m_bitmap;
    QPoint m_pos;
    QRgb m_pen = 0;
};
