/*
 * Builds the main window's top strip and turns its controls into signals. The constructor creates
 * the lock button, a toolbar of tool buttons, the timetable selector, the LED clock, the date
 * label and the close button, and connects each click to a TopBar signal, so the owner never
 * touches the widgets. After that the owner drives the display through three calls. mirror()
 * copies pictures and enabled states from MainState, setTimetables() refills the selector
 * silently, and showTime() updates the clock and date.
 */
#include "TopBar.h"

#include "base/MainState.h"
#include "ToolIcons.h"
#include "base/DateTexts.h"
#include "widgets/TLEDFontNum.h"

#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// One dark green serves as the LED background, the LEDs' unlit colour and the clock panel's fill,
// so unlit segments blend into the panel.
const QColor LedGreen(0x00, 0x80, 0x00);

// Every tool button gets a 28-pixel icon in a flat, fixed 38 by 38 button. The object name lets
// the button be found by name later.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    b->setAutoRaise(true);
    b->setFixedSize(38, 38);
    return b;
}

// Each colon between the LED pairs is its own bold yellow label, 22 pixels high.
QLabel* colonLabel() {
    auto* l = new QLabel(QStringLiteral(":"));
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(22);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: yellow;"));
    return l;
}
} // namespace

TopBar::TopBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(44);
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    // The lock button sits outside the toolbar, at the left edge of the row.
    ToolButton2 = toolButton(this, "ToolButton2", QStringLiteral("已锁定"), ToolIcons::lock(0));
    connect(ToolButton2, &QToolButton::clicked, this, &TopBar::lockClicked);
    row->addWidget(ToolButton2);

    auto* tools = new QToolBar(this);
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
    connect(ToolButton3, &QToolButton::clicked, this, &TopBar::weatherClicked);
    connect(ToolButton5, &QToolButton::clicked, this, &TopBar::bellClicked);
    connect(ToolButton7, &QToolButton::clicked, this, &TopBar::settingsClicked);
    connect(ToolButton9, &QToolButton::clicked, this, &TopBar::timetablesClicked);
    connect(ToolButton12, &QToolButton::clicked, this, &TopBar::readingClicked);
    connect(ToolButtonLog, &QToolButton::clicked, this, &TopBar::belllogClicked);
    // The help button emits nothing itself. It pops this menu at the mouse position, and the
    // menu's two items emit helpTopicsClicked and homePageClicked.
    auto* helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("PopupMenu2"));
    helpMenu->addAction(QStringLiteral("帮助主题"), this, &TopBar::helpTopicsClicked);
    helpMenu->addAction(QStringLiteral("官网"), this, &TopBar::homePageClicked);
    connect(ToolButton1, &QToolButton::clicked, this,
            [helpMenu] { helpMenu->popup(QCursor::pos()); });
    row->addWidget(tools);

    Comb1 = new QComboBox(this);
    Comb1->setObjectName(QStringLiteral("Comb1"));
    Comb1->setToolTip(QStringLiteral("解锁后选择相关时间表"));
    Comb1->setMinimumWidth(180);
    // The selector asks for a named CJK serif font at 16 pixels; Qt falls back to another font
    // when that one is missing.
    QFont cf(QStringLiteral("Noto Serif CJK SC"));
    cf.setPixelSize(16);
    Comb1->setFont(cf);
    Comb1->setEditable(false);
    // Only the user's own choice counts, not the list being filled.
    connect(Comb1, &QComboBox::activated, this, &TopBar::timetableChosen);
    row->addWidget(Comb1);
    // The stretch pushes the clock, the date and the close button to the right end of the bar.
    row->addStretch(1);
    row->addWidget(clock());

    DateLabel = new QLabel(this);
    DateLabel->setObjectName(QStringLiteral("Label2"));
    QFont df = DateLabel->font();
    df.setBold(true);
    DateLabel->setFont(df);
    DateLabel->setAlignment(Qt::AlignCenter);
    DateLabel->setMinimumWidth(90);
    row->addWidget(DateLabel);

    CloseButton = toolButton(this, "CloseButton", QStringLiteral("关闭"), ToolIcons::close());
    connect(CloseButton, &QToolButton::clicked, this, &TopBar::closeClicked);
    row->addWidget(CloseButton);
}

// Stores the three displays in LEDHour, LEDMinute and LEDSecond, which showTime() writes. Each
// call makes new displays and overwrites those pointers, so it is called once, from the
// constructor.
QWidget* TopBar::clock() {
    auto led = [this](const char* name) {
        auto* d = new TLEDFontNum(this);
        d->setObjectName(QLatin1String(name));
        d->setThick(3);
        d->setSpace(4);
        d->setBGColor(LedGreen);
        d->setDarkColor(LedGreen);
        d->setText(QStringLiteral("00"));
        return d;
    };
    auto* clock = new QFrame(this);
    clock->setObjectName(QStringLiteral("Panel3"));
    // Without autoFillBackground the palette's Window colour would not paint the frame behind the
    // digits.
    clock->setAutoFillBackground(true);
    QPalette cp = clock->palette();
    cp.setColor(QPalette::Window, LedGreen);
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
    return clock;
}

// The icons are rebuilt on every call from the state's image indices. The weather button, the bell
// button and the selector are disabled while locked. The lock button itself is never disabled
// here, so it stays usable for unlocking.
void TopBar::mirror(const MainState& state) {
    const bool unlocked = !state.locked();
    ToolButton2->setIcon(ToolIcons::lock(state.lockImage()));
    ToolButton2->setToolTip(state.lockHint());
    ToolButton3->setIcon(ToolIcons::weather(state.weatherImage()));
    ToolButton5->setIcon(ToolIcons::bell(state.bellImage()));
    ToolButton3->setEnabled(unlocked);
    ToolButton5->setEnabled(unlocked);
    Comb1->setEnabled(unlocked);
}

// The blocker mutes every Comb1 signal until return, so clearing, refilling and repositioning
// reach no listener, not only timetableChosen.
void TopBar::setTimetables(const QStringList& names, int index) {
    const QSignalBlocker block(Comb1);
    Comb1->clear();
    Comb1->addItems(names);
    Comb1->setCurrentIndex(index);
}

// The time text is sliced at positions 0, 3 and 6, two characters each: "08:05:09" gives "08",
// "05" and "09". The date label holds the date and the weekday name on two lines. It is set only
// when that text differs, which in practice means once a day.
void TopBar::showTime(const QDateTime& now) {
    const QString t = timetext(now);
    LEDHour->setText(t.mid(0, 2));
    LEDMinute->setText(t.mid(3, 2));
    LEDSecond->setText(t.mid(6, 2));
    const QString date =
        datetext(now.date()) + QLatin1Char('\n') + weekdayname(weekdaynumber(now.date()));
    if (DateLabel->text() != date)
        DateLabel->setText(date);
}
