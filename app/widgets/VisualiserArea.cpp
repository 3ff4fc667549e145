#include "VisualiserArea.h"

VisualiserArea::VisualiserArea(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedHeight(120);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}
