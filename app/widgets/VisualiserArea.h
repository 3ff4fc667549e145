#pragma once

#include "audio/AudioEngine.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Player;
class PaintFrame;
class QAction;
class QMenu;
class RenderTimer;
class TCircleScope;
class TOcilloScope;
class TSpectrum;

// The visualiser area below the music tabs (PaintBox1): a panel holding the
// paint box PaintFrame, on which one of three visualisers draws the sound now
// playing, and the paint box's menu of shape, mode, colour and "隐藏". When
// the panel is hidden, a menu on the empty area offers "显示动画".
class VisualiserArea : public QWidget {
    Q_OBJECT
  public:
    enum Shape { Circle = 0, Waveform = 1, Spectrum = 2 };
    // Asks for a colour starting from `initial`; nothing when cancelled.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial)>;

    explicit VisualiserArea(QWidget* parent = nullptr);
    ~VisualiserArea() override;

    // Made once the sound has started up: the three visualisers, set up with
    // the colour of the settings file (Panelcolor), and their timer.
    void createVisualisers(Player& player);

    TCircleScope* circleScope() const { return m_circle.get(); }
    TOcilloScope* ocilloScope() const { return m_wave.get(); }
    TSpectrum* spectrum() const { return m_spectrum.get(); }
    PaintFrame* paintFrame() const { return PaintFrame1; }
    QWidget* panel() const { return m_panel; }
    QMenu* popupMenu() const { return m_popup; }
    QMenu* showMenu() const { return m_showMenu; }
    int shape() const { return m_shape; }
    // The Panelcolor text as read at start or last written.
    const QString& panelColor() const { return m_panelColor; }
    bool renderTimerActive() const;
    // How "颜色" asks for a colour; tests replace it.
    void setColourChooser(ColourChooser choose) { m_chooseColour = std::move(choose); }

    // Handlers, named as the program always named them.
    void TimerRenderTimer();
    void N8Click();  // "圆形"
    void N9Click();  // "波形"
    void N10Click(); // "光谱"
    void N14Click(); // "线条"
    void N15Click(); // "立体"
    void N16Click(); // "像素"
    void N17Click(); // "颜色"
    void N19Click(); // "隐藏"
    void N20Click(); // "显示动画"

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void buildMenus();
    void setShape(QAction* item, int shape);
    void setMode(QAction* item, int mode);
    void updateSeen();
    void fetchSamples();

    QWidget* m_panel = nullptr;
    PaintFrame* PaintFrame1 = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_showMenu = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;
    QAction* N14 = nullptr;
    QAction* N15 = nullptr;
    QAction* N16 = nullptr;
    QPointer<QWidget> m_watchedWindow;

    Player* m_player = nullptr;
    std::unique_ptr<RenderTimer> m_render;
    std::unique_ptr<TCircleScope> m_circle;
    std::unique_ptr<TOcilloScope> m_wave;
    std::unique_ptr<TSpectrum> m_spectrum;
    int m_shape = Spectrum;
    QString m_panelColor;
    ColourChooser m_chooseColour;
    // One fetch a frame, into buffers kept for the area's life.
    std::array<qint16, AudioEngine::kSampleBytes / 2> m_samples{};
    std::array<float, AudioEngine::kFftBins> m_fft{};
};
