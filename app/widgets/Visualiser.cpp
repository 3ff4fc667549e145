/*
 * Owns each visualiser's bitmap and its pen primitives. A frame runs begin, then the subclass's
 * moveTo, lineTo, setPixel and fillRect calls, then end, which hands the bitmap to the paint box.
 * Pixel writes go through setPixel's bounds check or fillRect's clamping, so coordinates off the
 * bitmap are dropped.
 */
#include "Visualiser.h"

#include "PaintFrame.h"

#include <algorithm>
#include <cstdlib>

// Sizes below 1 become 1, so scanLine always has a row to return.
Visualiser::Visualiser(int width, int height)
    : m_bitmap(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    m_bitmap.fill(backColor);
}

void Visualiser::begin() {
    if (clearBackground)
        m_bitmap.fill(backColor.rgb());
    m_pen = penColor.rgb();
}

void Visualiser::end(PaintFrame& box) {
    box.present(&m_bitmap);
}

void Visualiser::setPixel(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    reinterpret_cast<QRgb*>(m_bitmap.scanLine(y))[x] = colour;
}

void Visualiser::lineTo(int x1, int y1, QRgb colour) {
    // Bresenham from the current position; the end point is left out.
    int x = m_pos.x(), y = m_pos.y();
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    // From (0, 0) to (3, 1) this sets (0, 0), (1, 0) and (2, 1), and stops on (3, 1) without
    // setting it.
    while (x != x1 || y != y1) {
        setPixel(x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    m_pos = QPoint(x1, y1);
}

void Visualiser::fillRect(int left, int top, int right, int bottom, QRgb colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width());
    bottom = std::min(bottom, height());
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(m_bitmap.scanLine(y));
        std::fill(line + std::max(left, 0), line + std::max(right, left), colour);
    }
}
