#include "Tfplayer.h"

#include "FunctionUnit.h"
#include "Product.h"
#include "ToolIcons.h"
#include "audio/Player.h"
#include "audio/TFcheckunplay.h"
#include "audio/SystemVolume.h"
#include "data/TDM.h"
#include "editors/Editors.h"
#include "scheduler/BellLog.h"
#include "scheduler/Clock.h"
#include "scheduler/DateTexts.h"
#include "scheduler/PlayerBells.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TFbelllog.h"
#include "scheduler/TodayGrid.h"
#include "system/SleepInhibitor.h"
#include "widgets/TLEDFontNum.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
const QColor Teal(0x00, 0x80, 0x80);
const QColor LedGreen(0x00, 0x80, 0x00);
constexpr int StatusWidths[4] = {130, 130, 500, 400};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    b->setAutoRaise(true);
    b->setFixedSize(38, 38);
    return b;
}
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
    m_trayProbe = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QFrame(central);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFixedHeight(44);
    bar->setFrameShape(QFrame::StyledPanel);
    buildTopBar(bar);
    outer->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    SGrid2 = new QTableView(splitter);
    buildGrid();
    QWidget* right = buildRightColumn();
    splitter->addWidget(SGrid2);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({1118 - 209, 209});
    outer->addWidget(splitter, 1);
    setCentralWidget(central);

    buildStatusBar();
    buildTray();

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
    // The editors work on the data module's queries; without it (a window
    // made for a test of its own) their commands do nothing.
    if (TDM::DM())
        m_editors = std::make_unique<Editors>(*m_scheduler, *m_grid, *m_bells, this);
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
    if (m_tray)
        m_tray->hide();
    playmp3.stop();
    m_player.freeaudio();
}

void Tfplayer::buildGrid()
{
    m_grid = std::make_unique<TodayGrid>(this);
    m_bells = std::make_unique<PlayerBells>(m_player, *m_grid);
    m_scheduler = std::make_unique<Scheduler>(m_state, *m_grid, *m_bells);

    SGrid2->setObjectName(QStringLiteral("SGrid2"));
    SGrid2->setToolTip(QStringLiteral("点右键操作"));
    SGrid2->setModel(m_grid.get());
    SGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    SGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGrid2->setWordWrap(false);
    SGrid2->setTextElideMode(Qt::ElideNone); // a narrow column cuts its text off, as a string grid does
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(14);
    SGrid2->setFont(font);
    SGrid2->verticalHeader()->hide();
    SGrid2->verticalHeader()->setDefaultSectionSize(22);
    // The header row: light green, window-text colour, one line, centred.
    SGrid2->setStyleSheet(QStringLiteral(
        "QTableView { background: #008080; color: white; gridline-color: #006060; }"
        "QHeaderView::section { background: #C0DCC0; color: palette(window-text);"
        " border: 0px; border-right: 1px solid #808080; border-bottom: 1px solid #808080; }"));
    QHeaderView* header = SGrid2->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(8);
    for (int c = 0; c < TodayGrid::ColumnCount; ++c) {
        const int w = TodayGrid::columnWidth(c);
        if (w < 0)
            SGrid2->setColumnHidden(c, true);
        else
            SGrid2->setColumnWidth(c, w);
    }

    PopupMenu3 = new QMenu(SGrid2);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(QStringLiteral("增加铃声"), this, &Tfplayer::N1Click);
    PopupMenu3->addAction(QStringLiteral("手动试听"), this, &Tfplayer::N2Click);
    PopupMenu3->addAction(QStringLiteral("临时整体变更时间"), this, &Tfplayer::N3Click);
    PopupMenu3->addAction(QStringLiteral("临时修改当前时间"), this, &Tfplayer::N4Click);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(QStringLiteral("打铃记录"), this, &Tfplayer::belllogClick);
    SGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->popup(SGrid2->viewport()->mapToGlobal(pos)); });
}

void Tfplayer::fillComb1()
{
    const QSignalBlocker block(Comb1);
    Comb1->clear();
    Comb1->addItems(m_scheduler->timetables());
    Comb1->setCurrentIndex(m_scheduler->timetableIndex());
}

void Tfplayer::Comb1Change(int index) { m_scheduler->selectTimetable(index); }

void Tfplayer::N2Click() { m_scheduler->auditionRow(SGrid2->currentIndex().row()); }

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

void Tfplayer::buildTopBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    ToolButton2 = toolButton(bar, "ToolButton2", m_state.lockHint(), ToolIcons::lock(0));
    connect(ToolButton2, &QToolButton::clicked, this, &Tfplayer::ToolButton2Click);
    row->addWidget(ToolButton2);

    auto* tools = new QToolBar(bar);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setIconSize(QSize(28, 28));
    ToolButton3 = toolButton(tools, "ToolButton3", QStringLiteral("天气状况，锁定状态下不能更改"),
                             ToolIcons::weather(0));
    ToolButton5 = toolButton(tools, "ToolButton5", QStringLiteral("锁定状况下不能更改"),
                             ToolIcons::bell(2));
    ToolButton7 = toolButton(tools, "ToolButton7", QStringLiteral("系统设置"), ToolIcons::settings());
    ToolButton9 =
        toolButton(tools, "ToolButton9", QStringLiteral("编辑作息时间表"), ToolIcons::timetables());
    ToolButton12 = toolButton(tools, "ToolButton12", QString(), ToolIcons::reading());
    ToolButtonLog =
        toolButton(tools, "ToolButtonLog", QStringLiteral("打铃记录"), ToolIcons::belllog());
    ToolButton1 = toolButton(tools, "ToolButton1", QString(), ToolIcons::help());
    for (QToolButton* b : {ToolButton3, ToolButton5, ToolButton7, ToolButton9, ToolButton12,
                           ToolButtonLog, ToolButton1})
        tools->addWidget(b);
    connect(ToolButtonLog, &QToolButton::clicked, this, &Tfplayer::belllogClick);
    connect(ToolButton3, &QToolButton::clicked, this, &Tfplayer::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tfplayer::ToolButton5Click);
    connect(ToolButton9, &QToolButton::clicked, this, &Tfplayer::ToolButton9Click);
    // The settings and reading dialogs arrive with their own work; until
    // then their buttons stay disabled rather than do nothing.
    ToolButton7->setEnabled(false);
    ToolButton12->setEnabled(false);
    auto* helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("PopupMenu2"));
    helpMenu->addAction(QStringLiteral("帮助主题"), this, [this] { openHelp(); });
    helpMenu->addAction(QStringLiteral("官网"), this, &Tfplayer::openHomePage);
    connect(ToolButton1, &QToolButton::clicked, this,
            [helpMenu] { helpMenu->popup(QCursor::pos()); });
    row->addWidget(tools);

    Comb1 = new QComboBox(bar);
    Comb1->setObjectName(QStringLiteral("Comb1"));
    Comb1->setToolTip(QStringLiteral("解锁后选择相关时间表"));
    Comb1->setMinimumWidth(180);
    QFont cf(QStringLiteral("Noto Serif CJK SC"));
    cf.setPixelSize(16);
    Comb1->setFont(cf);
    Comb1->setEditable(false);
    // Only the user's own choice counts, not the list being filled.
    connect(Comb1, &QComboBox::activated, this, &Tfplayer::Comb1Change);
    row->addWidget(Comb1);
    row->addStretch(1);

    auto led = [bar](const char* name) {
        auto* d = new TLEDFontNum(bar);
        d->setObjectName(QLatin1String(name));
        d->setThick(3);
        d->setSpace(4);
        d->setBGColor(LedGreen);
        d->setDarkColor(LedGreen);
        d->setText(QStringLiteral("00"));
        return d;
    };
    auto* clock = new QFrame(bar);
    clock->setObjectName(QStringLiteral("Panel3"));
    clock->setAutoFillBackground(true);
    QPalette cp = clock->palette();
    cp.setColor(QPalette::Window, QColor(0, 0x80, 0));
    clock->setPalette(cp);
    auto* clockRow = new QHBoxLayout(clock);
    clockRow->setContentsMargins(2, 1, 2, 1);
    clockRow->setSpacing(0);
    LEDHour = led("LEDFontNum1");
    LEDMinute = led("LEDFontNum2");
    LEDSecond = led("LEDFontNum3");
    clockRow->addWidget(LEDHour);
    clockRow->addWidget(colonLabel());
    clockRow->addWidget(LEDMinute);
    clockRow->addWidget(colonLabel());
    clockRow->addWidget(LEDSecond);
    row->addWidget(clock);

    DateLabel = new QLabel(bar);
    DateLabel->setObjectName(QStringLiteral("Label2"));
    QFont df = DateLabel->font();
    df.setBold(true);
    DateLabel->setFont(df);
    DateLabel->setAlignment(Qt::AlignCenter);
    DateLabel->setMinimumWidth(90);
    row->addWidget(DateLabel);

    CloseButton = toolButton(bar, "CloseButton", QStringLiteral("关闭"), ToolIcons::close());
    connect(CloseButton, &QToolButton::clicked, this, &Tfplayer::exitClick);
    row->addWidget(CloseButton);
}

QLabel* Tfplayer::colonLabel()
{
    auto* l = new QLabel(QStringLiteral(":"));
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(22);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: yellow;"));
    return l;
}

QWidget* Tfplayer::buildRightColumn()
{
    auto* col = new QWidget;
    col->setObjectName(QStringLiteral("Panel2"));
    col->setFixedWidth(209);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(2, 2, 2, 2);

    TrackBar4 = new QSlider(Qt::Horizontal, col);
    TrackBar4->setObjectName(QStringLiteral("TrackBar4"));
    TrackBar4->setToolTip(QStringLiteral("播放音量"));
    TrackBar4->setRange(0, 100);
    v->addWidget(TrackBar4);

    TrackBar3 = new QSlider(Qt::Horizontal, col);
    TrackBar3->setObjectName(QStringLiteral("TrackBar3"));
    TrackBar3->setToolTip(QStringLiteral("播放进度"));
    TrackBar3->setRange(0, 0);
    v->addWidget(TrackBar3);

    auto* buttons = new QHBoxLayout;
    auto button = [col, buttons](const char* name, const QString& hint, QStyle::StandardPixmap sp) {
        auto* b = new QToolButton(col);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(col->style()->standardIcon(sp));
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    mp3_player = button("mp3_player", QStringLiteral("播放"), QStyle::SP_MediaPlay);
    mp3_stop = button("mp3_stop", QStringLiteral("停止"), QStyle::SP_MediaStop);
    mp3_pause = button("mp3_pause", QStringLiteral("暂停"), QStyle::SP_MediaPause);
    mp3_check = button("mp3_check", QStringLiteral("检查不能播放的音乐文件"),
                       QStyle::SP_FileDialogContentsView);
    Label31 = new QLabel(col);
    Label31->setObjectName(QStringLiteral("Label31"));
    Label31->hide();
    buttons->addWidget(Label31);
    buttons->addStretch(1);
    v->addLayout(buttons);

    PageControl1 = new QTabWidget(col);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    const char* lists[3] = {"ListBox2", "FileListBox1", "Listbox1"};
    const QString tabs[3] = {QStringLiteral("音乐列表"), QStringLiteral("默认目录"),
                             QStringLiteral("定时目录")};
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget;
        list->setObjectName(QLatin1String(lists[i]));
        list->setEnabled(false);
        PageControl1->addTab(list, tabs[i]);
    }
    PageControl1->widget(1)->setToolTip(QStringLiteral("默认目录") + m_state.defaultMusicPath());
    PageControl1->widget(2)->setToolTip(QStringLiteral("当前目录") + m_state.musicPath());
    v->addWidget(PageControl1, 1);

    auto* vis = new QFrame(col);
    vis->setObjectName(QStringLiteral("PaintBox1"));
    vis->setFixedHeight(120);
    vis->setFrameShape(QFrame::Panel);
    vis->setFrameShadow(QFrame::Sunken);
    vis->setAutoFillBackground(true);
    QPalette vp = vis->palette();
    vp.setColor(QPalette::Window, Qt::black);
    vis->setPalette(vp);
    v->addWidget(vis);
    return col;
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

void Tfplayer::buildTray()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_showAction = m_trayMenu->addAction(QStringLiteral("显示Belvora (&S)"), this,
                                         &Tfplayer::showFromTray);
    m_hideAction = m_trayMenu->addAction(QStringLiteral("隐藏Belvora (&H)"), this,
                                         &Tfplayer::hideToTray);
    m_showAction->setCheckable(true);
    m_hideAction->setCheckable(true);
    m_showAction->setChecked(true);
    m_trayMenu->addAction(QStringLiteral("帮助 (&P)"), this, [this] { openHelp(); });
    m_trayMenu->addAction(QStringLiteral("官网 (&W)"), this, &Tfplayer::openHomePage);
    m_trayMenu->addAction(QStringLiteral("退出 (&C)"), this, &Tfplayer::exitClick);
    // The icon is made whether or not a tray is there yet: started at logon,
    // the program often comes before the desktop's panel, and Qt docks the
    // icon when a tray appears.
    m_tray = new QSystemTrayIcon(ToolIcons::app(), this);
    m_tray->setToolTip(QStringLiteral("Belvora"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) {
            if (isVisible())
                hideToTray();
            else
                showFromTray();
        }
    });
    m_tray->show();
    m_trayWatch.setObjectName(QStringLiteral("trayWatch"));
    m_trayWatch.setInterval(TrayWatchMs);
    connect(&m_trayWatch, &QTimer::timeout, this, &Tfplayer::checkTray);
    checkTray();
}

void Tfplayer::checkTray()
{
    m_trayReady = m_trayProbe();
    if (!m_trayReady) {
        if (!m_trayWatch.isActive())
            m_trayWatch.start();
        return;
    }
    m_trayWatch.stop();
    // A window that was only minimised for want of a tray goes into it now,
    // as does one that is to start hidden.
    if (isVisible() && (m_hideAction->isChecked() || m_state.startHidden()))
        hideToTray();
}

void Tfplayer::bindPlayer()
{
    Player& p = m_player;
    mp3_player->setEnabled(p.playEnabled());
    mp3_stop->setEnabled(p.stopEnabled());
    mp3_pause->setEnabled(p.pauseEnabled());
    connect(&p, &Player::playEnabledChanged, mp3_player, &QWidget::setEnabled);
    connect(&p, &Player::stopEnabledChanged, mp3_stop, &QWidget::setEnabled);
    connect(&p, &Player::pauseEnabledChanged, mp3_pause, &QWidget::setEnabled);
    connect(mp3_player, &QToolButton::clicked, &p, &Player::mp3_playerClick);
    connect(mp3_stop, &QToolButton::clicked, &p, &Player::mp3_stopClick);
    connect(mp3_pause, &QToolButton::clicked, &p, &Player::mp3_pauseClick);
    mp3_check->setEnabled(true);
    connect(mp3_check, &QToolButton::clicked, this, &Tfplayer::mp3_checkClick);

    TrackBar3->setRange(0, p.progressMaximum());
    TrackBar3->setValue(p.progressPosition());
    connect(&p, &Player::progressMaximumChanged, TrackBar3, &QSlider::setMaximum);
    connect(&p, &Player::progressPositionChanged, this, [this](int pos) {
        // The user's drag wins until the slider is released.
        if (!TrackBar3->isSliderDown())
            TrackBar3->setValue(pos);
    });
    connect(TrackBar3, &QSlider::sliderReleased, this,
            [this] { m_player.TrackBar3MouseUp(TrackBar3->value()); });

    TrackBar4->setValue(p.volumePosition());
    connect(&p, &Player::volumePositionChanged, this, [this](int v) {
        if (TrackBar4->value() != v)
            TrackBar4->setValue(v);
        m_state.setPlayVoice(v);
    });
    connect(TrackBar4, &QSlider::valueChanged, this, [this](int v) {
        m_player.setVolumePosition(v);
        m_player.TrackBar4Change(v);
    });

    Label31->setText(p.label31Text());
    Label31->setVisible(p.label31Visible());
    connect(&p, &Player::label31TextChanged, Label31, &QLabel::setText);
    connect(&p, &Player::label31VisibleChanged, Label31, &QWidget::setVisible);
    for (int i = 1; i <= 3; ++i)
        StatusPanels[i]->setText(p.status(i));
    connect(&p, &Player::statusChanged, this, [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 4)
            StatusPanels[panel]->setText(text);
    });

    // The audio start-up; without sound the rest of the window still works.
    m_audioReady = p.startaudio();
}

void Tfplayer::mirrorState()
{
    const bool unlocked = !m_state.locked();
    ToolButton2->setIcon(ToolIcons::lock(m_state.lockImage()));
    ToolButton2->setToolTip(m_state.lockHint());
    ToolButton3->setIcon(ToolIcons::weather(m_state.weatherImage()));
    ToolButton5->setIcon(ToolIcons::bell(m_state.bellImage()));
    ToolButton3->setEnabled(unlocked);
    ToolButton5->setEnabled(unlocked);
    Comb1->setEnabled(unlocked);
}

void Tfplayer::mp3_checkClick()
{
    if (!m_checkunplay)
        m_checkunplay = new TFcheckunplay(m_player.engine(), &m_player, this);
    m_checkunplay->exec();
}

void Tfplayer::ToolButton2Click() { m_state.lockClick(m_askPassword); }
void Tfplayer::ToolButton3Click() { m_state.weatherClick(); }
void Tfplayer::ToolButton5Click() { m_state.bellClick(); }

void Tfplayer::exitClick()
{
    if (!m_state.exitClick(m_askPassword))
        return;
    if (m_tray)
        m_tray->hide();
    m_terminate();
}

void Tfplayer::Timer1Timer()
{
    const QDateTime now = appclock().now();
    const QString t = timetext(now);
    // The displays repaint only when their text changes.
    LEDHour->setText(t.mid(0, 2));
    LEDMinute->setText(t.mid(3, 2));
    LEDSecond->setText(t.mid(6, 2));
    const QString date =
        datetext(now.date()) + QLatin1Char('\n') + weekdayname(weekdaynumber(now.date()));
    if (DateLabel->text() != date)
        DateLabel->setText(date);
}

bool Tfplayer::openHelp()
{
    const QString help = getapppath() + QLatin1String(HelpFileName);
    if (!QFileInfo(help).isFile())
        return false;
    return m_openUrl(QUrl::fromLocalFile(help));
}

void Tfplayer::openHomePage() { m_openUrl(QUrl(QString::fromLatin1(HomePage))); }

void Tfplayer::showFromTray()
{
    m_showAction->setChecked(true);
    m_hideAction->setChecked(false);
    showNormal();
    raise();
    activateWindow();
}

void Tfplayer::hideToTray()
{
    m_showAction->setChecked(false);
    m_hideAction->setChecked(true);
    // Without a tray there would be no way back to a hidden window.
    if (m_trayReady)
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
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_state.startHidden() &&
        m_trayReady)
        hideToTray();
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
}

void Tfplayer::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // Nothing to show while hidden: the clock need not wake the program.
    Timer1.stop();
}
