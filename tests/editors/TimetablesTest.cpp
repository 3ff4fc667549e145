/*
 * Tests the timetable dialog through its widgets and checks the results in the scheduling and
 * sch_det tables of the fixture's database. SetUp builds the timetable data object first, because
 * the dialog and the name dialog are built over it. It then hands the dialog its entry editor and
 * its name dialog. A modal dialog is answered by registering a callback with whileModal before the
 * click that opens it. Each message the code shows is compared through prompts.log as a
 * "kind:text" string. The fixture starts with three timetables in id order, and host.index is the
 * main window's choice among them.
 */
#include "editors/Timetables.h"
#include "EditorFixture.h"
#include "editors/EntryGrid.h"
#include "editors/EntryGridModel.h"
#include "editors/TFschedul_add.h"
#include "editors/TFscheduling.h"
#include "editors/Tfschplaymp3.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Owns the objects under test in unique_ptrs so TearDown can destroy them in a set order; combo
// and grid only point at children of the dialog.
class TimetablesTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        timetables = std::make_unique<Timetables>(*dm);
        dialog = std::make_unique<TFscheduling>(*timetables, host);
        editor = std::make_unique<Tfschplaymp3>(host);
        names = std::make_unique<TFschedul_add>(*timetables);
        dialog->setEntryEditor(editor.get());
        dialog->setNameDialog(names.get());
        // The widgets are found by object name, and the assertion stops SetUp before any test can
        // dereference a missing one.
        combo = dialog->findChild<QComboBox*>("ComboBox1");
        grid = dialog->findChild<EntryGrid*>("DBGridEh1");
        ASSERT_TRUE(combo && grid);
    }
    void TearDown() override {
        // Each object goes before the one it was built over: the name dialog and the dialog go
        // before timetables, and all of them go before the fixture's own teardown.
        names.reset();
        editor.reset();
        dialog.reset();
        timetables.reset();
        EditorFixture::TearDown();
    }

    // Ordering by id lists the names in insertion order, so a newly added timetable appears last.
    QStringList stored() {
        QStringList n;
        QSqlQuery q(dm->connection());
        q.exec("select scheduling from scheduling order by id");
        while (q.next())
            n << q.value(0).toString();
        return n;
    }
    QStringList items() {
        QStringList n;
        for (int i = 0; i < combo->count(); ++i)
            n << combo->itemText(i);
        return n;
    }
    // findText gives -1 for an unknown name, which clears the choice. The change handler is called
    // directly, so the grid reloads without depending on a signal.
    void choose(const QString& name) {
        combo->setCurrentIndex(combo->findText(name));
        dialog->ComboBox1Change();
    }
    // Presses a button of the timetable dialog; the name dialog it opens gets
    // the names typed one after the other.
    void nameDialog(QPushButton* button, const QStringList& typed) {
        // The callback must be registered before the click, because the click blocks in the modal
        // loop until the name dialog closes. Typing several names in turn relies on the dialog
        // staying open after each OK.
        whileModal([typed](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("Edit1");
            auto* ok = d->findChild<QPushButton*>("Button1");
            ASSERT_TRUE(edit && ok) << d->objectName().toStdString();
            for (const QString& t : typed) {
                edit->setText(t);
                ok->click();
            }
        });
        button->click();
    }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }

    std::unique_ptr<Timetables> timetables;
    std::unique_ptr<TFscheduling> dialog;
    std::unique_ptr<Tfschplaymp3> editor;
    std::unique_ptr<TFschedul_add> names;
    QComboBox* combo = nullptr;
    EntryGrid* grid = nullptr;
};

// Fifty copies of one character is exactly the column's limit; adding one more character gives the
// first length that is rejected.
const QString fifty = QString(50, QChar(0x8868));

TEST_F(TimetablesTest, NamesAreTrimmedUniqueAndFitTheirColumn) {
    // Each case types one name into a fresh name dialog. Blank input writes nothing and shows no
    // message. Names are trimmed before the duplicate and length checks, so a tab-padded existing
    // name counts as a duplicate, and sixty letters padded with spaces still fail. The percent and
    // underscore cases check that a name which is a prefix of another is not taken for it.
    struct Case {
        QString typed;
        QStringList log;
        QString added; // empty: nothing written
    } cases[] = {
        {"", {}, ""},
        {"   ", {}, ""},
        {"  期中考试 ", {"info:新建成功!"}, "期中考试"},
        {"期中考试", {"warn:该作息时间表已存在!"}, ""},
        {" 夏季作息时间\t", {"warn:该作息时间表已存在!"}, ""},
        {"O'Brien \"A\" 表", {"info:新建成功!"}, "O'Brien \"A\" 表"},
        {"100%_表", {"info:新建成功!"}, "100%_表"},
        {"100%_", {"info:新建成功!"}, "100%_"}, // a prefix, not a duplicate
        {fifty, {"info:新建成功!"}, fifty},
        {fifty + "x", {"warn:作息时间表名称不能超过50个字符!"}, ""},
        {" " + QString(60, 'a') + " ", {"warn:作息时间表名称不能超过50个字符!"}, ""},
    };
    dialog->show();
    // expected starts from what is already stored and grows by each accepted, trimmed name, so
    // every case checks the whole table and not just its last row.
    QStringList expected = stored();
    for (const Case& c : cases) {
        prompts.log.clear();
        nameDialog(button("BitBtn1"), {c.typed});
        if (!c.added.isEmpty())
            expected << c.added;
        EXPECT_EQ(prompts.log, c.log) << c.typed.toStdString();
        EXPECT_EQ(stored(), expected) << c.typed.toStdString();
        // The drop-down lists what is stored and keeps the main window's choice.
        EXPECT_EQ(items(), expected) << c.typed.toStdString();
        // After each add the drop-down is refilled and returns to host.index, not to the new name.
        EXPECT_EQ(combo->currentIndex(), host.index);
    }
    EXPECT_EQ(names->windowTitle(), "建立新的作息时间表");
}

TEST_F(TimetablesTest, TheNameDialogStaysOpenForMoreNamesAndStartsEmpty) {
    dialog->show();
    nameDialog(button("BitBtn1"), {"甲", "乙"});
    // mid(3) skips the three starting timetables; both names come from a single opening of the
    // name dialog.
    EXPECT_EQ(stored().mid(3), QStringList({"甲", "乙"}));
    EXPECT_EQ(prompts.log, QStringList({"info:新建成功!", "info:新建成功!"}));
    QString shownText = "not shown";
    // The copy button reuses the same name dialog. Its line edit must be empty when shown, even
    // though the last opening ended with text typed.
    whileModal([&](QDialog* d) { shownText = d->findChild<QLineEdit*>("Edit1")->text(); });
    button("BitBtn2")->click();
    EXPECT_EQ(shownText, "");
    EXPECT_EQ(names->windowTitle(), "复制新的作息时间表");
}

TEST_F(TimetablesTest, CopyKeepsEveryListedFieldAndIsNotReadAloud) {
    // The first entry sets many columns to values other than their defaults, including fields
    // outside the copied list, so carrying or dropping them would show in the copy. The second
    // entry uses a null weather and a folder path.
    insertEntry("冬季作息时间", {{"name", "第一节上课"},
                                 {"playtime", "08:00:00"},
                                 {"endtime", "08:00:40"},
                                 {"filepath", "/音乐/上 课.mp3"},
                                 {"Tuesday", -1},
                                 {"Saturday", -1},
                                 {"txtplay", -1},
                                 {"dumpplay", -1},
                                 {"isstop", -1},
                                 {"stoptime", 7},
                                 {"memofile", "memo"},
                                 {"txttimes", 3},
                                 {"playstatus", "x"},
                                 {"weather", "仅雨天"},
                                 {"voice", 55},
                                 {"no", 9}});
    insertEntry("冬季作息时间", {{"name", "目录铃"},
                                 {"playtime", "09:00:00"},
                                 {"endtime", "09:10:00"},
                                 {"filepath", "目录/srv/课间 音乐"},
                                 {"playmodel", "随机播放"},
                                 {"Monday", 0},
                                 {"Sunday", -1},
                                 {"weather", QVariant()},
                                 {"voice", 100}});
    insertEntry("夏季作息时间", {{"name", "other"}});
    dialog->show();
    choose("冬季作息时间");
    ASSERT_EQ(grid->model()->rowCount(), 2);

    nameDialog(button("BitBtn2"), {"  冬季 副本 "});
    EXPECT_EQ(prompts.log, QStringList{"info:复制成功!"});
    EXPECT_EQ(stored().last(), "冬季 副本");

    // These are the columns a copy keeps unchanged; the remaining columns are checked afterwards
    // to come back as 0 or null in the copy.
    const QString fields = "name,playtime,endtime,filepath,Monday,Tuesday,Wednesday,Thursday,"
                           "Friday,Saturday,Sunday,playmodel,dumpplay,isstop,weather,voice";
    // Column names cannot be bound, so they go in through arg while the timetable name is bound.
    // Nulls print as <null> to tell them apart from empty text, and ordering by playtime lines up
    // the rows of the original and the copy.
    auto rows = [&](const QString& t, const QString& columns) {
        QStringList out;
        QSqlQuery q(dm->connection());
        q.prepare(QStringLiteral("select %1 from sch_det where scheduling=:t order by playtime")
                      .arg(columns));
        q.bindValue(":t", t);
        q.exec();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << r.join('|');
        }
        return out;
    };
    EXPECT_EQ(rows("冬季 副本", fields), rows("冬季作息时间", fields));
    EXPECT_EQ(rows("冬季 副本", "txtplay,memofile,stoptime,txttimes,playstatus,no"),
              QStringList({"0|<null>|<null>|<null>|<null>|<null>",
                           "0|<null>|<null>|<null>|<null>|<null>"}));
    // The refilled drop-down is back at the main window's timetable, and the
    // grid follows it.
    EXPECT_EQ(combo->currentText(), "夏季作息时间");
    EXPECT_EQ(dm->Q_mp3->timetable(), "夏季作息时间");

    // An empty timetable copies to an empty one, with the same report.
    prompts.log.clear();
    // The exam timetable has no entries in this test, so the copy writes a name and no rows.
    choose("考试时间表");
    nameDialog(button("BitBtn2"), {"空的副本"});
    EXPECT_EQ(prompts.log, QStringList{"info:复制成功!"});
    EXPECT_EQ(stored().last(), "空的副本");
    EXPECT_EQ(sql("select count(*) from sch_det where scheduling='空的副本'").toInt(), 0);
}

TEST_F(TimetablesTest, DeletingRemovesEveryEntryOfThatNameThenShowsTheFirstTimetable) {
    for (const char* n : {"a", "b"})
        insertEntry("冬季作息时间", {{"name", n}});
    // Rows that share the name without the dialog knowing them.
    sql("insert into sch_det (scheduling, name) values ('冬季作息时间', 'stray')");
    // This name starts with the deleted one and must keep its row; with the summer row it makes
    // the count of 2 left after deleting.
    insertEntry("冬季作息时间2", {{"name", "similar name"}});
    insertEntry("夏季作息时间", {{"name", "summer"}});
    host.index = 1;
    dialog->show();
    ASSERT_EQ(combo->currentText(), "冬季作息时间");

    // Answering no must leave all three winter rows, the raw-inserted one included, and all three
    // timetables.
    prompts.answer(false);
    button("BitBtn3")->click();
    EXPECT_EQ(prompts.log, QStringList{"ask:真的要删除 ＂冬季作息时间＂ 作息时间表吗？"});
    EXPECT_EQ(sql("select count(*) from sch_det where scheduling='冬季作息时间'").toInt(), 3);
    EXPECT_EQ(stored().size(), 3);

    prompts.log.clear();
    prompts.answer(true);
    button("BitBtn3")->click();
    EXPECT_EQ(prompts.log, QStringList({"ask:真的要删除 ＂冬季作息时间＂ 作息时间表吗？",
                                        "info:作息时间表已删除!"}));
    EXPECT_EQ(sql("select count(*) from sch_det where scheduling='冬季作息时间'").toInt(), 0);
    EXPECT_EQ(sql("select count(*) from sch_det").toInt(), 2);
    EXPECT_EQ(stored(), QStringList({"夏季作息时间", "考试时间表"}));
    // After a delete the drop-down goes to its first item rather than to host.index, and the grid
    // shows that timetable's single entry.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(dm->Q_mp3->timetable(), "夏季作息时间");
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(TimetablesTest, ShowingSelectsTheMainWindowsTimetableAndAnIndexBeyondSelectsNothing) {
    insertEntry("考试时间表", {{"name", "exam"}});
    host.index = 2;
    dialog->show();
    EXPECT_EQ(combo->currentText(), "考试时间表");
    EXPECT_EQ(dm->Q_mp3->timetable(), "考试时间表");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    dialog->hide();
    // Showing again repeats the selection made on show. An index past the three items leaves
    // nothing chosen and the grid empty.
    host.index = 7;
    dialog->show();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(TimetablesTest, TheGridIsReadOnlyAndNumbersItsRows) {
    insertEntry("夏季作息时间",
                {{"name", "later"}, {"playtime", "09:00:00"}, {"endtime", "09:00:10"}});
    insertEntry("夏季作息时间", {{"name", "earlier"}});
    dialog->show();
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(14, Qt::Horizontal).toString(), "播放环境");
    // Column 0 holds a row number counted from 1. The entry inserted second comes first, so rows
    // do not follow insertion order.
    EXPECT_EQ(m->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(m->index(1, 0).data().toInt(), 2);
    EXPECT_EQ(m->index(0, 1).data().toString(), "earlier");
    // No column may be editable or checkable, and setData must refuse, so the grid can only be
    // read.
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_FALSE(m->flags(m->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            << c;
    EXPECT_FALSE(m->setData(m->index(0, 1), "changed"));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->toolTip(), "此表格不能修改");
}

TEST_F(TimetablesTest, EditingRebuildsTodaysGridOnlyForTheTimetableInForce) {
    insertEntry("夏季作息时间", {{"name", "summer"}});
    insertEntry("冬季作息时间", {{"name", "winter"}});
    // host.selector names the timetable in force, and host.fills counts rebuilds of today's grid;
    // it is reset before each case.
    host.selector = "夏季作息时间";
    dialog->show();
    struct Case {
        const char* shown;
        int fills;
    } cases[] = {{"冬季作息时间", 0}, {"夏季作息时间", 1}, {"考试时间表", 0}};
    for (const Case& c : cases) {
        host.fills = 0;
        choose(c.shown);
        QString title;
        whileModal([&](QDialog* d) { title = d->windowTitle(); });
        // The entry editor opens modally with the shown timetable as its title. Only the summer
        // case matches host.selector, so only it expects one rebuild.
        button("BitBtn4")->click();
        EXPECT_EQ(title, c.shown);
        EXPECT_EQ(editor->scheduling(), c.shown);
        EXPECT_EQ(host.fills, c.fills) << c.shown;
        EXPECT_EQ(dm->Q_mp3->timetable(), c.shown);
    }
}

TEST_F(TimetablesTest, DeleteRowAsksOnlyWhenThereAreRows) {
    const int keep = insertEntry("夏季作息时间", {{"name", "keep"}});
    const int go = insertEntry("夏季作息时间",
                               {{"name", "go"}, {"playtime", "09:00:00"}, {"endtime", "09:00:10"}});
    // deleterow is static and works on the rows that getgriddata loaded into Q_mp3. With the exam
    // timetable empty, deleting row 0 asks nothing.
    ASSERT_TRUE(Timetables::getgriddata("考试时间表"));
    TFscheduling::deleterow(0);
    EXPECT_TRUE(prompts.log.isEmpty());

    ASSERT_TRUE(Timetables::getgriddata("夏季作息时间"));
    prompts.answer(false);
    // Row 1 is the 09:00 entry, which sorts after keep. The first try is refused; the second
    // removes only that entry and leaves Q_mp3 with one row.
    TFscheduling::deleterow(1);
    EXPECT_EQ(prompts.log, QStringList{"ask:确信要删除该记录?"});
    EXPECT_EQ(sql("select count(*) from sch_det").toInt(), 2);

    prompts.answer(true);
    TFscheduling::deleterow(1);
    EXPECT_EQ(sql("select group_concat(id) from sch_det").toString(), QString::number(keep));
    EXPECT_EQ(dm->Q_mp3->rowCount(), 1);
    EXPECT_EQ(sql("select count(*) from sch_det where id=:i", {{"i", go}}).toInt(), 0);
}

} // namespace
