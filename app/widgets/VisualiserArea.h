#pragma once

#include <QFrame>

// The place of the audio visualisers below the music tabs (PaintBox1).
class VisualiserArea : public QFrame {
    Q_OBJECT
  public:
    explicit VisualiserArea(QWidget* parent = nullptr);
};
