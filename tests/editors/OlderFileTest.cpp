// A draft.dat made before date overrides existed (no playweek table): the
// data module reports the table once and leaves it and the queries after it
// closed. The program goes on, and every window that works on a closed query
// says so through a message instead of failing.
#include "EditorFixture.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "base/MainState.h"
#include "scheduler/TodayGrid.h"
#include "shell/Tfplayer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

namespace {

class OlderFile : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        clock.set(QDateTime(QDate(2024, 5, 15), QTime(7, 0, 0)));
        insertEntry("夏季作息时间", {{"name", "第一节上课"}, {"Wednesday", -1}});
        sql("drop table playweek");
        dm.reset();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->open());
        ASSERT_EQ(prompts.log.size(), 1);
        opened = prompts.log.takeFirst();
        state.loadSettings();
        w = std::make_unique<Tfplayer>(state, player);
        w->setPasswordCheck([] { return true; });
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        w.reset();
        EditorFixture::TearDown();
    }
    bool hasPlayweek() { return sql("select count(*) from sqlite_master where name='playweek'").toInt() == 1; }
    QAction* gridItem(const QString& text) {
        for (QAction* a : w->findChild<QMenu*>("PopupMenu3")->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    QString opened; // what the data module reported
    MainState state;
    MixingEngine engine;
    Player player{engine};
    std::unique_ptr<Tfplayer> w;
};

TEST_F(OlderFile, OpensWithTheMissingTableReportedAndTheWindowsStillWork) {
    EXPECT_TRUE(opened.startsWith("error:")) << opened.toStdString();
    EXPECT_TRUE(opened.contains("playweek")) << opened.toStdString();
    EXPECT_TRUE(w->isVisible());
    // The timetables are read by a query after the missing one: none to choose.
    EXPECT_EQ(w->findChild<QComboBox*>("Comb1")->count(), 0);
    EXPECT_EQ(w->grid().rowCount(), 0);

    // The entry editor and the timetable editor open; what they cannot
    // write is refused with a message.
    QStringList titles;
    whileModal([&](QDialog* d) {
        titles << d->objectName();
        d->findChild<QComboBox*>("ComboBox1")->setEditText("课间操");
        d->findChild<QLineEdit*>("Edit1")->setText("/srv/操曲.mp3");
        d->findChild<QPushButton*>("BitBtn1")->click();
    });
    gridItem("增加铃声")->trigger();
    whileModal([&](QDialog* d) {
        titles << d->objectName();
        whileModal([](QDialog* names) {
            names->findChild<QLineEdit*>("Edit1")->setText("期末考试");
            names->findChild<QPushButton*>("Button1")->click();
        });
        d->findChild<QPushButton*>("BitBtn1")->click();
    });
    w->findChild<QToolButton*>("ToolButton9")->click();

    // The settings dialog with its holiday and override grids; adding an
    // override has nowhere to go.
    whileModal([&](QDialog* d) {
        titles << d->objectName();
        auto* overrides = d->findChild<QTableView*>("Grid4");
        ASSERT_NE(overrides, nullptr);
        EXPECT_EQ(overrides->model()->rowCount(), 0);
        whileModal([&](QDialog* add) {
            titles << add->objectName();
            add->findChild<QPushButton*>("Button1")->click();
        });
        d->findChild<QMenu*>("Grid4Menu")->actions().at(0)->trigger();
        d->findChild<QMenu*>("Grid4Menu")->actions().at(2)->trigger(); // delete: no row
    });
    w->findChild<QToolButton*>("ToolButton7")->click();
    // The new entry, the new timetable and the override each hit a closed
    // query: one database error apiece. The override's row waits in the grid
    // until the dialog closes, so deleting asks about it (answered No).
    EXPECT_EQ(prompts.log.filter(QRegularExpression("^error:")).size(), 3)
        << prompts.log.join('|').toStdString();
    EXPECT_EQ(prompts.log.filter(QRegularExpression("^ask:")), QStringList{"ask:真的要删除当前记录？"});
    EXPECT_EQ(prompts.log.size(), 4) << prompts.log.join('|').toStdString();
    EXPECT_EQ(titles.size(), 4) << titles.join(',').toStdString();

    // Nothing was repaired behind the user's back.
    EXPECT_FALSE(hasPlayweek());
    EXPECT_TRUE(w->isVisible());
}

} // namespace
