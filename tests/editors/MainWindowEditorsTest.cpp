// The main window's commands that open the editors, behind the password.
#include "EditorFixture.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "editors/Editors.h"
#include "editors/Tfchangtime.h"
#include "editors/Tfschplaymp3.h"
#include "scheduler/TodayGrid.h"
#include "base/MainState.h"
#include "shell/Tfplayer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Builds the main window on Wednesday 2024-05-15 at 07:00 with one Wednesday entry in the summer
// timetable and one winter entry. It replaces the password prompt with a counter and a fixed
// answer.
class MainWindowEditors : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        clock.set(QDateTime(QDate(2024, 5, 15), QTime(7, 0, 0)));
        // The -1 Wednesday flag puts this entry into today's grid, which the assertion below
        // checks.
        insertEntry("夏季作息时间", {{"name", "第一节上课"},
                                     {"playtime", "08:00:00"},
                                     {"endtime", "08:00:40"},
                                     {"Wednesday", -1}});
        insertEntry("冬季作息时间", {{"name", "winter"}});
        // Settings are loaded before the window is built from the state.
        state.loadSettings();
        w = std::make_unique<Tfplayer>(state, player);
        // Each password check is counted in asked and answered with password, so each test decides
        // whether the editors may open.
        w->setPasswordCheck([this] {
            ++asked;
            return password;
        });
        w->show();
        ASSERT_EQ(w->grid().rowCount(), 1);
    }
    void TearDown() override {
        // Destroys the window first, while everything the fixture set up still exists.
        w.reset();
        EditorFixture::TearDown();
    }
    // Finds a grid menu command by its exact text. If it is missing, a non-fatal failure naming
    // the text is recorded and null is returned.
    QAction* menuItem(const QString& text) {
        for (QAction* a : w->findChild<QMenu*>("PopupMenu3")->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    // The timetable selector's item texts, in order.
    QStringList selector() {
        auto* c = w->findChild<QComboBox*>("Comb1");
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    }

    MainState state;
    MixingEngine engine;
    Player player{engine};
    std::unique_ptr<Tfplayer> w;
    int asked = 0;
    bool password = false;
};

// Three menu commands and the timetable button each ask once, so four questions; with the answer
// false no modal dialog may appear.
TEST_F(MainWindowEditors, NothingOpensWithoutThePassword) {
    QStringList opened;
    for (const char* item : {"增加铃声", "临时整体变更时间", "临时修改当前时间"}) {
        // A dialog that opened anyway would be closed by the next turn.
        QTimer::singleShot(0, [&] {
            // Only a modal dialog that really opened is recorded and closed, so every refusal
            // leaves opened empty.
            if (QWidget* m = QApplication::activeModalWidget()) {
                opened << m->objectName();
                m->close();
            }
        });
        menuItem(item)->trigger();
        // Lets the queued single-shot run before the next command is tried.
        QCoreApplication::processEvents();
    }
    w->findChild<QToolButton*>("ToolButton9")->click();
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    // The shift dialog is made on first use, so its absence shows it was never built.
    EXPECT_EQ(w->findChild<Tfchangtime*>(), nullptr);
}

TEST_F(MainWindowEditors, ABellAddedToTheTimetableInForceIsInTodaysGridAtOnce) {
    password = true;
    QString title;
    whileModal([&](QDialog* d) {
        title = d->windowTitle();
        d->findChild<QComboBox*>("ComboBox1")->setEditText("课间操");
        d->findChild<QLineEdit*>("Edit1")->setText("/srv/操 曲.mp3");
        d->findChild<QPushButton*>("BitBtn1")->click();
    });
    menuItem("增加铃声")->trigger();
    // The entry dialog's title names the timetable it writes to, the one in force.
    EXPECT_EQ(title, "夏季作息时间");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    ASSERT_EQ(w->grid().rowCount(), 2);
    // Opened at 07:00, the new entry starts at 07:30.
    EXPECT_EQ(w->grid().cell(0, TodayGrid::Subject), "课间操");
    // The new 07:30 entry comes before the stored 08:00 one, so it is row 0.
    EXPECT_EQ(w->grid().cell(0, TodayGrid::PlayTime), "07:30:00");
    EXPECT_EQ(w->grid().cell(0, TodayGrid::Target), "/srv/操 曲.mp3");
}

TEST_F(MainWindowEditors, TheTimetableDialogRefreshesTheSelectorWhenItCloses) {
    password = true;
    EXPECT_TRUE(w->findChild<QToolButton*>("ToolButton9")->isEnabled());
    whileModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "作息时间表编辑");
        // The names dialog opens from inside the timetable dialog, so its handler is set while the
        // outer one runs.
        whileModal([](QDialog* names) {
            // Blanks around the name; the selector below lists it trimmed.
            names->findChild<QLineEdit*>("Edit1")->setText(" 期末考试 ");
            names->findChild<QPushButton*>("Button1")->click();
        });
        d->findChild<QPushButton*>("BitBtn1")->click();
    });
    w->findChild<QToolButton*>("ToolButton9")->click();
    EXPECT_EQ(prompts.log, QStringList{"info:新建成功!"});
    // The selector is rebuilt when the dialog closes, yet the current choice stays on the
    // timetable in force.
    EXPECT_EQ(selector(), QStringList({"夏季作息时间", "冬季作息时间", "考试时间表", "期末考试"}));
    EXPECT_EQ(w->findChild<QComboBox*>("Comb1")->currentText(), "夏季作息时间");
}

TEST_F(MainWindowEditors, TheShiftDialogIsMadeOnFirstUseAndShiftsTodaysGrid) {
    password = true;
    EXPECT_EQ(w->findChild<Tfchangtime*>(), nullptr);
    whileModal([](QDialog* d) {
        // Ten minutes, with the action combo left on its first item, which the message reports as
        // earlier.
        d->findChild<QSpinBox*>("SpinEdit1")->setValue(10);
        d->findChild<QPushButton*>("Button1")->click();
    });
    menuItem("临时整体变更时间")->trigger();
    EXPECT_NE(w->findChild<Tfchangtime*>(), nullptr);
    EXPECT_EQ(prompts.log, QStringList{"info:整体提前了：10分钟 !"});
    // 08:00 minus 10 minutes.
    EXPECT_EQ(w->grid().cell(0, TodayGrid::PlayTime), "07:50:00");

    // The change dialog starts from the stored timetable, not the shift.
    whileModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "临时修改时间表");
        d->findChild<QPushButton*>("BitBtn1")->click();
    });
    menuItem("临时修改当前时间")->trigger();
    // Saving the change dialog puts the stored 08:00 back over the shifted time.
    EXPECT_EQ(w->grid().cell(0, TodayGrid::PlayTime), "08:00:00");
    // One password question per command.
    EXPECT_EQ(asked, 2);
}

} // namespace
