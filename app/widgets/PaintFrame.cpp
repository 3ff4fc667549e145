/*
 * Paints the QImage last presented at the top-left corner, or black when there is none. present
 * counts non-null frames and schedules a repaint. Show and hide events emit visibilityChanged.
 */
#include "PaintFrame.h"

#include <QImage>
#include <QPainter>

PaintFrame::PaintFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintFrame"));
    setFixedSize(kWidth, kHeight);
    // Every paint covers the whole box: nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintFrame::present(const QImage* frame) {
    m_frame = frame;
    // Presenting nullptr returns the box to black and is not counted as a frame.
    if (frame)
        ++m_frames;
    update();
}

void PaintFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_frame)
        p.drawImage(0, 0, *m_frame);
    else
        p.fillRect(rect(), Qt::black);
}

void PaintFrame::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Q_EMIT visibilityChanged();
}

void PaintFrame::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    Q_EMIT visibilityChanged();
}
