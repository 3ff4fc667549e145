/*
 * Hosts the paint box inside a hideable panel, its two right-click menus and the three
 * visualisers. createVisualisers, given the player, builds the visualisers at the paint box's size
 * with the stored panel colour as pen, then the menus and the RenderTimer; the menu handlers
 * change shape, mode and colour. Each timer timeout pulls samples or an FFT from the player's
 * engine for the chosen shape and draws a frame. updateSeen tells the timer whether the paint box
 * can be seen; it runs on the box's visibility signal, on each show and on the top-level window's
 * state changes.
 */
#include "VisualiserArea.h"

#include "ColourText.h"
#include "PaintFrame.h"
#include "RenderTimer.h"
#include "TCircleScope.h"
#include "TOcilloScope.h"
#include "TSpectrum.h"
#include "audio/Player.h"
#include "base/IniFile.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QColor fromBgr(quint32 v) {
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

quint32 toBgr(const QColor& c) {
    // Inverse of fromBgr: red goes into the low byte and blue into the third; alpha is dropped.
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

const QColor kTeal = fromBgr(0x808000);

QAction* radioItem(QMenu* menu, QActionGroup* group, const char* name, const char* text) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    group->addAction(a);
    return a;
}

} // namespace

VisualiserArea::VisualiserArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedHeight(PaintFrame::kHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PaintPanel"));
    outer->addWidget(m_panel);
    auto* inner = new QVBoxLayout(m_panel);
    inner->setContentsMargins(0, 0, 0, 0);
    PaintFrame1 = new PaintFrame(m_panel);
    inner->addWidget(PaintFrame1, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(PaintFrame1, &PaintFrame::visibilityChanged, this, &VisualiserArea::updateSeen);
    // An invalid colour from the dialog, as on cancel, becomes no value, and N17Click then changes
    // nothing.
    m_chooseColour = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
}

VisualiserArea::~VisualiserArea() {
    // Closing a top-level area hides the paint box after this object is gone:
    // its signals must not reach it then.
    disconnect(PaintFrame1, nullptr, this, nullptr);
    // The bitmaps go before the paint box that shows them.
    PaintFrame1->present(nullptr);
}

void VisualiserArea::createVisualisers(Player& player) {
    // m_render doubles as the created flag: a second call keeps the first player and visualisers,
    // and setShape, setMode and N17Click do nothing before the first.
    if (m_render)
        return;
    m_player = &player;
    // The bitmaps take the paint box's size as it is now and are not resized later.
    const int w = PaintFrame1->width(), h = PaintFrame1->height();
    m_circle = std::make_unique<TCircleScope>(w, h);
    m_wave = std::make_unique<TOcilloScope>(w, h);
    m_spectrum = std::make_unique<TSpectrum>(w, h);

    // The text is kept so the colour dialog can start from it; ColourText turns it into a
    // 0x00BBGGRR value.
    m_panelColor = IniFile(IniFile::settingsPath())
                       .readString(QStringLiteral("System"), QStringLiteral("Panelcolor"), {});
    const QColor pen = fromBgr(ColourText::colour(m_panelColor));
    for (Visualiser* v :
         {static_cast<Visualiser*>(m_circle.get()), static_cast<Visualiser*>(m_wave.get()),
          static_cast<Visualiser*>(m_spectrum.get())}) {
        v->backColor = kTeal;
        v->penColor = pen;
        v->mode = Visualiser::Solid;
    }
    m_circle->baseRadius = 30;
    m_spectrum->showPeaks = true;
    m_spectrum->barWidth = 5;

    buildMenus();
    // The timer comes after the visualisers its timeout draws with; it starts unseen, so
    // updateSeen gives it the present visibility.
    m_render = std::make_unique<RenderTimer>(player);
    connect(m_render.get(), &RenderTimer::timeout, this, &VisualiserArea::TimerRenderTimer);
    updateSeen();
}

void VisualiserArea::buildMenus() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PaintFrameMenu"));
    QMenu* shapes = m_popup->addMenu(QStringLiteral("形状"));
    auto* shapeGroup = new QActionGroup(shapes);
    N8 = radioItem(shapes, shapeGroup, "N8", "圆形");
    N9 = radioItem(shapes, shapeGroup, "N9", "波形");
    N10 = radioItem(shapes, shapeGroup, "N10", "光谱");
    N10->setChecked(true);
    QMenu* modes = m_popup->addMenu(QStringLiteral("模式"));
    auto* modeGroup = new QActionGroup(modes);
    N14 = radioItem(modes, modeGroup, "N14", "线条");
    N15 = radioItem(modes, modeGroup, "N15", "立体");
    N16 = radioItem(modes, modeGroup, "N16", "像素");
    // Solid is checked to match the mode given to all three visualisers above.
    N15->setChecked(true);
    QAction* colour = m_popup->addAction(QStringLiteral("颜色"));
    colour->setObjectName(QStringLiteral("N17"));
    QAction* hide = m_popup->addAction(QStringLiteral("隐藏"));
    hide->setObjectName(QStringLiteral("N19"));

    connect(N8, &QAction::triggered, this, &VisualiserArea::N8Click);
    connect(N9, &QAction::triggered, this, &VisualiserArea::N9Click);
    connect(N10, &QAction::triggered, this, &VisualiserArea::N10Click);
    connect(N14, &QAction::triggered, this, &VisualiserArea::N14Click);
    connect(N15, &QAction::triggered, this, &VisualiserArea::N15Click);
    connect(N16, &QAction::triggered, this, &VisualiserArea::N16Click);
    connect(colour, &QAction::triggered, this, &VisualiserArea::N17Click);
    connect(hide, &QAction::triggered, this, &VisualiserArea::N19Click);

    // The paint box's right-click opens the shape and mode menu at the click; the show menu comes
    // from contextMenuEvent, and only while the panel is hidden.
    PaintFrame1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintFrame1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(PaintFrame1->mapToGlobal(at)); });

    m_showMenu = new QMenu(this);
    m_showMenu->setObjectName(QStringLiteral("PaintBoxMenu"));
    QAction* show = m_showMenu->addAction(QStringLiteral("显示动画"));
    show->setObjectName(QStringLiteral("N20"));
    connect(show, &QAction::triggered, this, &VisualiserArea::N20Click);
}

bool VisualiserArea::renderTimerActive() const {
    return m_render && m_render->isActive();
}

void VisualiserArea::fetchSamples() {
    const int got = m_player->engine().channelGetData(m_player->channel(), m_samples.data(),
                                                      AudioEngine::kSampleBytes);
    // got is a byte count, two bytes per qint16: 1000 bytes keep samples 0 to 499 and zero the
    // rest, and a negative result clamps to 0 and zeroes everything.
    std::fill(m_samples.begin() + std::clamp(got, 0, AudioEngine::kSampleBytes) / 2,
              m_samples.end(), qint16(0));
}

void VisualiserArea::TimerRenderTimer() {
    if (!m_render || !m_render->sounding())
        return;
    switch (m_shape) {
    case Circle:
        fetchSamples();
        m_circle->draw(*PaintFrame1, m_samples.data(), 50, 50);
        break;
    case Waveform:
        fetchSamples();
        m_wave->draw(*PaintFrame1, m_samples.data(), 0, 50);
        break;
    // Any shape other than Circle and Waveform draws the spectrum.
    default:
        // A failed FFT read counts as silence, so bars and peaks fall instead of repeating the
        // last frame.
        if (!m_player->engine().channelGetFFT(m_player->channel(), m_fft.data()))
            m_fft.fill(0.0f);
        // With y at -2, the bands' baseline sits at row height - 2 of the bitmap.
        m_spectrum->draw(*PaintFrame1, m_fft.data(), int(m_fft.size()), 2, -2);
        break;
    }
}

void VisualiserArea::setShape(QAction* item, int shape) {
    if (!m_render)
        return;
    // The exclusive QActionGroup unchecks the other items.
    item->setChecked(true);
    m_shape = shape;
}

void VisualiserArea::setMode(QAction* item, int mode) {
    if (!m_render)
        return;
    item->setChecked(true);
    // One mode is shared by the three visualisers, so changing shape keeps it.
    m_circle->mode = m_wave->mode = m_spectrum->mode = mode;
}

void VisualiserArea::N8Click() {
    setShape(N8, Circle);
}
void VisualiserArea::N9Click() {
    setShape(N9, Waveform);
}
void VisualiserArea::N10Click() {
    setShape(N10, Spectrum);
}
void VisualiserArea::N14Click() {
    setMode(N14, Visualiser::Lines);
}
void VisualiserArea::N15Click() {
    setMode(N15, Visualiser::Solid);
}
void VisualiserArea::N16Click() {
    setMode(N16, Visualiser::Pixels);
}

void VisualiserArea::N17Click() {
    if (!m_render)
        return;
    const std::optional<QColor> chosen = m_chooseColour(fromBgr(ColourText::colour(m_panelColor)));
    if (!chosen)
        return;
    // QColor(QRgb) ignores alpha, so the pen is opaque whatever the dialog returned.
    const QColor pen = QColor(chosen->rgb());
    // The visualisers take up the new pen in begin, from the next frame on.
    m_circle->penColor = m_wave->penColor = m_spectrum->penColor = pen;
    const QString text = ColourText::text(toBgr(pen));
    // A refused write is reported by the settings file; the text kept stays the stored one.
    if (IniFile(IniFile::settingsPath())
            .writeString(QStringLiteral("System"), QStringLiteral("Panelcolor"), text))
        m_panelColor = text;
}

void VisualiserArea::N19Click() {
    // From then on, a right-click on the empty area offers the show menu.
    m_panel->hide();
}
void VisualiserArea::N20Click() {
    m_panel->show();
}

void VisualiserArea::contextMenuEvent(QContextMenuEvent* e) {
    // m_showMenu stays null until createVisualisers builds the menus.
    if (m_showMenu && m_panel->isHidden())
        m_showMenu->popup(e->globalPos());
    else
        QWidget::contextMenuEvent(e);
}

void VisualiserArea::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Minimising keeps the widgets "visible": the window's state says it.
    if (window() != m_watchedWindow) {
        // When the area's top-level window changes, the filter moves from the old window to the
        // new one.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    updateSeen();
}

bool VisualiserArea::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_watchedWindow && e->type() == QEvent::WindowStateChange)
        updateSeen();
    return QWidget::eventFilter(watched, e);
}

void VisualiserArea::updateSeen() {
    // A minimised window counts as unseen even though isVisible stays true; before
    // createVisualisers there is no timer to tell.
    if (m_render)
        m_render->setSeen(PaintFrame1->isVisible() && !window()->isMinimized());
}
