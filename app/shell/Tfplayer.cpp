#include "Tfplayer.h"

#include "base/FunctionUnit.h"
#include "Product.h"
#include "ToolIcons.h"
#include "TopBar.h"
#include "TrayIcon.h"
#include "audio/ListPlayer.h"
#include "audio/MusicTabs.h"
#include "audio/Player.h"
#include "audio/PlayerPanel.h"
#include "audio/RadioPlayer.h"
#include "audio/SystemVolume.h"
#include "audio/TFcheckunplay.h"
#include "data/TDM.h"
#include "editors/Editors.h"
#include "editors/Tfschplaymp3.h"
#include "scheduler/BellLog.h"
#include "base/Clock.h"
#include "scheduler/PlayerBells.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TFbelllog.h"
#include "scheduler/TodayGrid.h"
#include "scheduler/TodayGridView.h"
#include "system/SettingsWindows.h"
#include "speech/Speech.h"
#include "speech/SpeechEngine.h"
#include "speech/TFreadtxt.h"
#include "speech/TextReader.h"
#include "system/SleepInhibitor.h"
#include "widgets/VisualiserArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
constexpr int StatusWidths[4] = {130, 130, 500, 400};
} // namespace

Tfplayer::Tfplayer(MainState& state, Player& player, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_player(player)
{
    setObjectName(QStringLiteral("fplayer"));
    setWindowTitle(QString::fromUtf8(MainCaption));
    setWindowIcon(ToolIcons::app());
    resize(1118, 641);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MoneyGreen);
    setPalette(pal);
    setAutoFillBackground(true);

    m_askPassword = [] { return false; };
    m_terminate = [] { QCoreApplication::quit(); };
    m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    m_grid = std::make_unique<TodayGrid>(this);
    m_list = std::make_unique<ListPlayer>(m_player);
    m_bells = std::make_unique<PlayerBells>(m_player, *m_grid);
    m_bells->setListPlayer(m_list.get());
    m_scheduler = std::make_unique<Scheduler>(m_state, *m_grid, *m_bells);
    buildParts();
    buildStatusBar();

    // FormCreate: the settings are read by the state before the window exists.
    StatusPanels[0]->setText(m_state.startDateText());
    // The timetable selector, the entries of the timetable in force, today's
    // grid and today's special days.
    connect(m_scheduler.get(), &Scheduler::timetablesChanged, this, &Tfplayer::fillComb1);
    if (TDM::DM()) {
        m_belllog = std::make_unique<BellLog>();
        m_scheduler->setLog(m_belllog.get());
    }
    m_scheduler->startTimetables();
    m_scheduler->getsgrid2data();
    // Holidays hold whether or not the sound came up: a brief outage of the
    // sound server at boot must not make a silent day ring.
    m_scheduler->setplayweek();

    // The bell loop runs before anything can show a box: on an unattended
    // machine nobody may be there to answer it. It wakes just after each
    // turn of the second rather than every 100 ms: a bell starts within
    // milliseconds of its second, and the program sleeps in between. The
    // day change runs from the same tick, before anything is scanned.
    playmp3.setObjectName(QStringLiteral("playmp3"));
    connect(&playmp3, &SecondTimer::timeout, m_scheduler.get(), &Scheduler::playmp3Timer);
    playmp3.start();
    // A bell computer that suspends misses its bells: while one is due
    // today, logind is asked to hold off sleep.
    m_sleep = std::make_unique<SleepInhibitor>();
    connect(m_scheduler.get(), &Scheduler::nextBellChanged, m_sleep.get(),
            &SleepInhibitor::setReason);
    {
        // Whatever the sound start-up has to say is shown once the window is up.
        const DeferMessages later;
        // A bell must be heard even if somebody turned the sound down or muted it.
        SystemVolume::getvoice();
        SystemVolume::SetVolumeMute(SystemVolume::Speakers, 0);
        m_player.setVolumePosition(m_state.playVoice());
        bindPlayer();
    }
    // The visualisers come with the sound, or not at all.
    if (m_audioReady)
        PaintBox1->createVisualisers(m_player);
    // Text reading: timed text entries and auditions reach readtext through
    // the player; the toolbar and the entry editor open the reading dialog.
    m_speech = std::make_unique<Speech>(m_player, m_state);
    // The radio: timed radio entries and auditions reach playradio the same way.
    m_radio = std::make_unique<RadioPlayer>(m_player);
    connect(m_topBar, &TopBar::readingClicked, this, &Tfplayer::ToolButton12Click);
    // The editors work on the data module's queries; without it (a window
    // made for a test of its own) their commands do nothing.
    if (TDM::DM()) {
        m_editors = std::make_unique<Editors>(*m_scheduler, *m_grid, *m_bells, this);
        m_editors->entryEditor().setReadingSetup([this] { ToolButton12Click(); });
    }
    // The settings dialog and the scheduled shutdown, whose check runs while
    // the window sits in the tray; a shutdown ends the program as exit does.
    m_system = std::make_unique<SettingsWindows>(m_state, *m_scheduler, m_editors.get(), this);
    m_system->setPasswordCheck([this] { return m_askPassword(); });
    connect(m_system.get(), &SettingsWindows::end, this, [this] { m_tray->remove(); m_terminate(); });
    PageControl1->setCurrentIndex(m_state.activePageIndex());
    connect(PageControl1, &QTabWidget::currentChanged, &m_state, &MainState::setActivePageIndex);
    connect(&m_state, &MainState::changed, this, &Tfplayer::mirrorState);
    mirrorState();

    // The clock: the digits change when the second does.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &SecondTimer::timeout, this, &Tfplayer::Timer1Timer);
    Timer1Timer();
}

Tfplayer::~Tfplayer()
{
    // The readings end before the sound does.
    delete m_readtxt;
    m_readtxt = nullptr;
    m_speech.reset();
    m_radio.reset();
    m_tray->remove();
    playmp3.stop();
    m_player.freeaudio();
}

void Tfplayer::buildParts()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_topBar = new TopBar(central);
    outer->addWidget(m_topBar);
    connect(m_topBar, &TopBar::lockClicked, this, &Tfplayer::ToolButton2Click);
    connect(m_topBar, &TopBar::weatherClicked, this, &Tfplayer::ToolButton3Click);
    connect(m_topBar, &TopBar::bellClicked, this, &Tfplayer::ToolButton5Click);
    connect(m_topBar, &TopBar::settingsClicked, this, &Tfplayer::ToolButton7Click);
    connect(m_topBar, &TopBar::timetablesClicked, this, &Tfplayer::ToolButton9Click);
    connect(m_topBar, &TopBar::belllogClicked, this, &Tfplayer::belllogClick);
    connect(m_topBar, &TopBar::helpTopicsClicked, this, [this] { openHelp(); });
    connect(m_topBar, &TopBar::homePageClicked, this, &Tfplayer::openHomePage);
    connect(m_topBar, &TopBar::closeClicked, this, &Tfplayer::exitClick);
    connect(m_topBar, &TopBar::timetableChosen, this, &Tfplayer::Comb1Change);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    SGrid2 = new TodayGridView(*m_grid, splitter);
    connect(SGrid2, &TodayGridView::addBellClicked, this, &Tfplayer::N1Click);
    connect(SGrid2, &TodayGridView::auditionClicked, this, &Tfplayer::N2Click);
    connect(SGrid2, &TodayGridView::shiftClicked, this, &Tfplayer::N3Click);
    connect(SGrid2, &TodayGridView::changeClicked, this, &Tfplayer::N4Click);
    connect(SGrid2, &TodayGridView::belllogClicked, this, &Tfplayer::belllogClick);

    auto* right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("Panel2"));
    right->setFixedWidth(209);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(2, 2, 2, 2);
    m_playerPanel = new PlayerPanel(right);
    column->addWidget(m_playerPanel);
    connect(m_playerPanel, &PlayerPanel::checkClicked, this, &Tfplayer::mp3_checkClick);
    connect(m_playerPanel, &PlayerPanel::volumeChanged, &m_state, &MainState::setPlayVoice);
    PageControl1 = new MusicTabs(right);
    // The music list and the two folders as they were left.
    m_list->getsonglist();
    m_list->loadFolders(m_state.defaultMusicPath(), m_state.musicPath());
    PageControl1->bind(*m_list);
    column->addWidget(PageControl1, 1);
    PaintBox1 = new VisualiserArea(right);
    column->addWidget(PaintBox1);

    splitter->addWidget(SGrid2);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({1118 - 209, 209});
    outer->addWidget(splitter, 1);
    setCentralWidget(central);

    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::showClicked, this, &Tfplayer::showFromTray);
    connect(m_tray, &TrayIcon::hideClicked, this, &Tfplayer::hideToTray);
    connect(m_tray, &TrayIcon::helpClicked, this, [this] { openHelp(); });
    connect(m_tray, &TrayIcon::homePageClicked, this, &Tfplayer::openHomePage);
    connect(m_tray, &TrayIcon::exitClicked, this, &Tfplayer::exitClick);
    connect(m_tray, &TrayIcon::toggleClicked, this, [this] {
        if (isVisible())
            hideToTray();
        else
            showFromTray();
    });
    connect(m_tray, &TrayIcon::trayAppeared, this, &Tfplayer::trayAppeared);
}

void Tfplayer::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(sb);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(StatusWidths[i]);
        sb->addWidget(StatusPanels[i]);
    }
}

void Tfplayer::bindPlayer()
{
    m_playerPanel->bind(m_player);
    for (int i = 1; i <= 3; ++i)
        StatusPanels[i]->setText(m_player.status(i));
    connect(&m_player, &Player::statusChanged, this, [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 4)
            StatusPanels[panel]->setText(text);
    });
    // The audio start-up; without sound the rest of the window still works.
    m_audioReady = m_player.startaudio();
}

void Tfplayer::fillComb1()
{
    m_topBar->setTimetables(m_scheduler->timetables(), m_scheduler->timetableIndex());
}

void Tfplayer::mirrorState() { m_topBar->mirror(m_state); }

void Tfplayer::Comb1Change(int index) { m_scheduler->selectTimetable(index); }

void Tfplayer::N2Click() { m_scheduler->auditionRow(SGrid2->currentRow()); }

void Tfplayer::ToolButton7Click() { m_system->ToolButton7Click(); }

void Tfplayer::ToolButton9Click()
{
    if (m_editors && m_askPassword())
        m_editors->editTimetables();
}

void Tfplayer::N1Click()
{
    if (m_editors && m_askPassword())
        m_editors->addBell();
}

void Tfplayer::N3Click()
{
    if (m_editors && m_askPassword())
        m_editors->shiftTimes();
}

void Tfplayer::N4Click()
{
    if (m_editors && m_askPassword())
        m_editors->changeTimes();
}

void Tfplayer::belllogClick()
{
    // Only reading: no password.
    if (!m_belllog)
        return;
    // Made afresh each time, so that it opens on today.
    TFbelllog window(*m_belllog, this);
    window.exec();
}

void Tfplayer::mp3_checkClick()
{
    if (!m_checkunplay)
        m_checkunplay = new TFcheckunplay(m_player.engine(), &m_player, this);
    m_checkunplay->exec();
}

TFreadtxt& Tfplayer::readtxt()
{
    if (!m_readtxt)
        m_readtxt = new TFreadtxt(m_speech->reader(), m_state, m_player, m_speech->makeVoice(), this);
    return *m_readtxt;
}

void Tfplayer::ToolButton12Click() { readtxt().exec(); }

void Tfplayer::ToolButton2Click() { m_state.lockClick(m_askPassword); }
void Tfplayer::ToolButton3Click() { m_state.weatherClick(); }
void Tfplayer::ToolButton5Click() { m_state.bellClick(); }

void Tfplayer::exitClick()
{
    if (!m_state.exitClick(m_askPassword))
        return;
    m_tray->remove();
    m_terminate();
}

void Tfplayer::Timer1Timer() { m_topBar->showTime(appclock().now()); }

bool Tfplayer::openHelp()
{
    const QString help = getapppath() + QLatin1String(HelpFileName);
    if (!QFileInfo(help).isFile())
        return false;
    return m_openUrl(QUrl::fromLocalFile(help));
}

void Tfplayer::openHomePage() { m_openUrl(QUrl(QString::fromLatin1(HomePage))); }

bool Tfplayer::trayAvailable() const { return m_tray->ready(); }
QMenu* Tfplayer::trayMenu() const { return m_tray->menu(); }
void Tfplayer::setTrayProbe(std::function<bool()> probe) { m_tray->setProbe(std::move(probe)); }
void Tfplayer::checkTray() { m_tray->check(); }

void Tfplayer::trayAppeared()
{
    // A window that was only minimised for want of a tray goes into it now,
    // as does one that is to start hidden.
    if (!isVisible())
        return;
    if (m_tray->windowHidden())
        hideToTray();
    else if (m_state.startHidden())
        hideForStart();
}

void Tfplayer::hideForStart()
{
    // Applied on every activation, the rule would hide the window again each
    // time the tray's "show" item showed it: it could never be seen.
    if (m_hiddenForStart || !m_tray->ready())
        return;
    m_hiddenForStart = true;
    hide();
}

void Tfplayer::showFromTray()
{
    m_tray->setWindowHidden(false);
    showNormal();
    raise();
    activateWindow();
}

void Tfplayer::hideToTray()
{
    m_tray->setWindowHidden(true);
    // Without a tray there would be no way back to a hidden window.
    if (m_tray->ready())
        hide();
    else
        showMinimized();
}

void Tfplayer::closeEvent(QCloseEvent* e)
{
    // Closing never ends the program; only the exit command does.
    e->ignore();
    hideToTray();
}

void Tfplayer::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_state.startHidden())
        hideForStart();
}

void Tfplayer::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    Timer1Timer();
    Timer1.start();
    if (e->spontaneous())
        return;
    // FormShow: what has already ended must not ring late; today's bells
    // among it were missed while the program was not running.
    m_scheduler->missedWhileAway();
    SGrid2->setFocus();
    // A shown window becomes the active one, but without a window manager
    // (a kiosk, a bare X server) no activation ever comes: the start-hidden
    // rule is applied to the show itself too.
    if (m_state.startHidden())
        QMetaObject::invokeMethod(this, &Tfplayer::hideForStart, Qt::QueuedConnection);
}

void Tfplayer::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // Nothing to show while hidden: the clock need not wake the program.
    Timer1.stop();
}
