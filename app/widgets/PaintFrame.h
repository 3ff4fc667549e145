#pragma once

#include <QWidget>

class QImage;

// PaintFrame, the paint box the visualisers draw on. It owns no picture: a
// visualiser draws into its own bitmap and presents it here, and a paint
// copies that bitmap to the screen in one step. Until the first frame the
// box is black.
class PaintFrame : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 205;
    static constexpr int kHeight = 101;

    explicit PaintFrame(QWidget* parent = nullptr);

    // Shows `frame` from now on; its owner keeps it alive (or presents
    // nullptr before letting it go).
    void present(const QImage* frame);
    const QImage* frame() const { return m_frame; }
    // Frames presented so far.
    int frames() const { return m_frames; }

  Q_SIGNALS:
    // Shown or hidden, also with its window: whether the drawing can be seen may have changed.
    void visibilityChanged();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    const QImage* m_frame = nullptr;
    int m_frames = 0;
};
