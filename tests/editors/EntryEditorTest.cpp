/*
 * Drives the timetable entry dialog through its widgets, found by object name, against a freshly
 * opened data module, a fake main window, a scripted file chooser and a fixed clock. Each test
 * calls prepare and show for a timetable, then fills the form or edits the grid. It checks what
 * was prompted, the sch_det rows read back with SQL, and the grid model's rows, dirty state and
 * cursor. EntryGridTest stores three entries before opening, so the grid tests start with rows for
 * ids first, second and a third entry.
 */
#include "EditorFixture.h"
#include "editors/EntryGrid.h"
#include "editors/EntryGridModel.h"
#include "editors/Tfschplaymp3.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Filters that ScriptedChooser::asked is compared against, in the order the choosers were opened.
const QString audioFilter = QStringLiteral("音频文件(*.MP3,*.WAV)|*.MP3;*.WAV");
const QString textFilter = QStringLiteral("文本文件(*.txt)|*.txt");
const QString t = QStringLiteral("夏季作息时间");

class EntryEditorTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The grid and model pointers belong to the editor and stay valid only until editor.reset
        // in TearDown.
        editor = std::make_unique<Tfschplaymp3>(host);
        grid = editor->grid();
        model = editor->gridModel();
    }
    void TearDown() override {
        // The editor goes first so it is destroyed before the fixture closes the data module and
        // removes the clock it reads.
        editor.reset();
        EditorFixture::TearDown();
    }

    // A missing name records a failure that names it and returns null; callers dereference the
    // result directly.
    template <class W> W* w(const char* name) {
        W* found = editor->findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void open(const QString& timetable = t) {
        editor->prepare(timetable);
        editor->show();
    }
    // Index 0 is Monday through 6 for Sunday, matching the stored Monday..Sunday columns:
    // setWeekdays({1, 5, 6}) stores -1 for Tuesday, Saturday and Sunday.
    QStringList dayBoxes() {
        return {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                "CheckBox5", "CheckBox6", "CheckBox7"};
    }
    void setWeekdays(std::initializer_list<int> on) {
        // Checks exactly the listed indices and clears the rest, so an empty list clears all seven
        // boxes.
        for (int d = 0; d < 7; ++d)
            w<QCheckBox>(dayBoxes()[d].toLatin1())
                ->setChecked(std::find(on.begin(), on.end(), d) != on.end());
    }
    void setTimes(QTime start, QTime end) {
        w<QTimeEdit>("cxTimeEdit1")->setTime(start);
        w<QTimeEdit>("cxTimeEdit2")->setTime(end);
    }
    void add() { w<QPushButton>("BitBtn1")->click(); }
    int entries() { return sql("select count(*) from sch_det").toInt(); }

    // The stored row of the entry called name, column by column.
    QVariantMap stored(const QString& name) {
        QSqlQuery q(dm->connection());
        q.prepare("select * from sch_det where name=:n");
        q.bindValue(":n", name);
        q.exec();
        QVariantMap m;
        // No row with that name gives an empty map; with several, only the first the query returns
        // is read.
        if (!q.next())
            return m;
        const QSqlRecord r = q.record();
        // Keys are the column names as the driver reports them; the expected maps in the tests
        // must use the same spelling.
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
        return m;
    }

    // The masked cell editor after editing starts on index.
    QLineEdit* startEdit(const QModelIndex& index) {
        // The cell is made current first so the edit starts there and the row being left is known
        // to the grid.
        grid->setCurrentIndex(index);
        grid->edit(index);
        // Editors closed earlier are deleted only later.
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        ADD_FAILURE() << "no cell editor";
        return nullptr;
    }

    ScriptedChooser chooser;
    std::unique_ptr<Tfschplaymp3> editor;
    EntryGrid* grid = nullptr;
    EntryGridModel* model = nullptr;
};

// Each case starts from a form that passes every check, then adds one or more faults; only the
// message of the first failing check may appear. The combined cases fix the order topic, times,
// source, weekdays: a blank topic wins over equal times and no weekday, bad times win over a
// missing file, and a missing folder wins over no weekday.
TEST_F(EntryEditorTest, TheFirstFailingCheckShowsItsMessageAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void()> form;
        QString message;
    };
    const Case cases[] = {
        {"empty topic", [&] { w<QComboBox>("ComboBox1")->setEditText(""); },
         "info:请输入主题内容!"},
        {"blank topic", [&] { w<QComboBox>("ComboBox1")->setEditText(" \t "); },
         "info:请输入主题内容!"},
        {"blank topic before equal times and no weekday",
         [&] {
             w<QComboBox>("ComboBox1")->setEditText("  ");
             setTimes(QTime(8, 0), QTime(8, 0));
             setWeekdays({});
         },
         "info:请输入主题内容!"},
        {"equal times", [&] { setTimes(QTime(8, 0), QTime(8, 0)); },
         "warn:开始时间不能大于结束时间，请重新输入时间范围!"},
        {"end before start, also without a file",
         [&] {
             setTimes(QTime(9, 0), QTime(8, 59, 59));
             w<QLineEdit>("Edit1")->clear();
         },
         "warn:开始时间不能大于结束时间，请重新输入时间范围!"},
        {"single file without a file", [&] { w<QLineEdit>("Edit1")->clear(); },
         "warn:请选择所需播放的歌曲!"},
        {"single file, blanks only", [&] { w<QLineEdit>("Edit1")->setText("   "); },
         "warn:请选择所需播放的歌曲!"},
        {"folder without a folder, also no weekday",
         [&] {
             // The radio click itself opens the folder chooser, whose empty script answers as
             // cancelled, so no folder is set.
             w<QRadioButton>("RadioButton3")->click(); // chooser cancelled
             setWeekdays({});
         },
         "warn:请选择所播放的目录!"},
        {"text without a file", [&] { w<QRadioButton>("RadioButton4")->click(); },
         "warn:请选择所要朗读的文件!"},
        {"no weekday", [&] { setWeekdays({}); }, "warn:请选择播音日期!"},
    };
    open();
    for (const Case& c : cases) {
        // A form that passes every check, then the fault of the case.
        w<QRadioButton>("RadioButton1")->click();
        w<QComboBox>("ComboBox1")->setEditText("第一节上课");
        setTimes(QTime(8, 0), QTime(8, 0, 40));
        w<QLineEdit>("Edit1")->setText("/srv/bell.mp3");
        setWeekdays({0, 1, 2, 3, 4});
        c.form();
        // Cleared after the form is built so only what add() prompts is compared.
        prompts.log.clear();
        add();
        EXPECT_EQ(prompts.log, QStringList{c.message}) << c.what;
        EXPECT_EQ(entries(), 0) << c.what;
        // Besides no stored row, the grid must not hold a pending new row.
        EXPECT_EQ(model->rowCount(), 0) << c.what;
    }
}

// Four entries are added one after another; weekdays, times, weather and volume are set once and
// must reach every record. Only the source differs: a single file stores the chosen path, the
// music list stores a fixed text, and folder and text store a fixed word directly followed by the
// path. The first topic keeps its surrounding blanks in name. The later cases expect dumpplay 0
// although CheckBox8 is never cleared between them.
TEST_F(EntryEditorTest, EachSourceWritesItsRecord) {
    TempFolder files;
    struct Case {
        const char* topic;
        std::function<void()> choose;
        QVariantMap expected;
    };
    const QString song = "/srv/铃声 文件/上课 铃.MP3";
    const QString folder = "/home/用户/课间 音乐";
    const QString text = "/home/用户/通知 1.txt";
    const Case cases[] = {
        {" 第一节上课 ",
         [&] {
             w<QRadioButton>("RadioButton1")->click();
             // For the single file the answer only has to be queued before Button1; for folder and
             // text it must precede the radio click, which opens the chooser.
             chooser.answers = {song};
             w<QPushButton>("Button1")->click();
             w<QCheckBox>("CheckBox8")->setChecked(true);
         },
         {{"filepath", song}, {"playmodel", "单曲播放"}, {"dumpplay", -1}}},
        {"音乐",
         [&] {
             w<QRadioButton>("RadioButton2")->click();
             w<QComboBox>("ComboBox2")->setCurrentText("随机播放");
         },
         {{"filepath", "播放音乐列表音乐"}, {"playmodel", "随机播放"}, {"dumpplay", 0}}},
        {"目录",
         [&] {
             chooser.answers = {folder};
             w<QRadioButton>("RadioButton3")->click();
             w<QComboBox>("ComboBox2")->setCurrentText("顺序播放");
         },
         {{"filepath", "目录" + folder}, {"playmodel", "顺序播放"}, {"dumpplay", 0}}},
        {"朗读",
         [&] {
             chooser.answers = {text};
             w<QRadioButton>("RadioButton4")->click();
         },
         {{"filepath", "文件" + text}, {"playmodel", "顺序播放"}, {"dumpplay", 0}}},
    };
    open();
    setWeekdays({1, 5, 6});
    setTimes(QTime(7, 5, 9), QTime(13, 0, 0));
    w<QComboBox>("ComboBox3")->setCurrentText("仅雨天");
    w<QSpinBox>("SpinEdit1")->setValue(25);
    for (const Case& c : cases) {
        prompts.log.clear();
        c.choose();
        w<QComboBox>("ComboBox1")->setEditText(c.topic);
        add();
        QVariantMap expected = c.expected;
        // Fields common to every case. Values are compared through toString, so a stored null and
        // an empty string both match the QVariant() entries.
        expected.insert({{"name", c.topic},
                         {"playtime", "07:05:09"},
                         {"endtime", "13:00:00"},
                         {"txtplay", 0},
                         {"weather", "仅雨天"},
                         {"scheduling", t},
                         {"voice", 25},
                         {"Monday", 0},
                         {"Tuesday", -1},
                         {"Wednesday", 0},
                         {"Thursday", 0},
                         {"Friday", 0},
                         {"Saturday", -1},
                         {"Sunday", -1},
                         {"isstop", -1},
                         {"memofile", QVariant()},
                         {"stoptime", QVariant()},
                         {"txttimes", QVariant()},
                         {"playstatus", QVariant()}});
        const QVariantMap row = stored(c.topic);
        ASSERT_FALSE(row.isEmpty()) << c.topic;
        // Only keys in expected are compared; id and any other column are ignored.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(row.value(it.key()).toString(), it.value().toString())
                << c.topic << " " << it.key().toStdString();
        // The new row is the grid's last and current.
        EXPECT_EQ(model->index(model->rowCount() - 1, 1).data().toString(), c.topic);
        EXPECT_EQ(grid->currentIndex().row(), model->rowCount() - 1);
    }
    // An empty music list is only a warning; the entry was still added.
    EXPECT_EQ(entries(), 4);
    // The music list opens no chooser, so three questions were asked: the audio filter from
    // Button1, the folder, then the text filter.
    EXPECT_EQ(chooser.asked, QStringList({audioFilter, "folder", textFilter}));
}

// With filelist empty, choosing the music list warns but keeps the choice; once a row is inserted
// and Q_filelist reselected, the same click is silent. The file button is enabled only in
// single-file mode, the play-mode combo only outside it.
TEST_F(EntryEditorTest, TheMusicListWarningStandsOnlyForAnEmptyList) {
    open();
    w<QRadioButton>("RadioButton2")->click();
    EXPECT_EQ(prompts.log, QStringList{"warn:音乐列表没有音乐，请增加!"});
    EXPECT_TRUE(w<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(w<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("ComboBox2")->isEnabled());
    sql("insert into filelist (filename, filepath) values ('a.mp3', '/srv/a.mp3')");
    // Reselecting makes the editor see the row just inserted by SQL.
    dm->Q_filelist->select();
    prompts.log.clear();
    w<QRadioButton>("RadioButton2")->click();
    EXPECT_TRUE(prompts.log.isEmpty());
    w<QRadioButton>("RadioButton1")->click();
    EXPECT_TRUE(w<QPushButton>("Button1")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("ComboBox2")->isEnabled());
}

// Each opening sets start to now plus 30 minutes and end to start plus 5 minutes. From 23:27:10
// the start is 23:57:10 and the end would be 00:02:10, so it is held at 23:59:59; from 23:30:00
// the start itself wraps to 00:00:00, so the end 00:05:00 is kept. Topic, a weekday box and the
// volume set once must survive every opening.
TEST_F(EntryEditorTest, EveryOpeningProposesFreshTimesAndKeepsTheRest) {
    struct Case {
        QTime now, start, end;
    } cases[] = {
        {QTime(10, 0, 0), QTime(10, 30, 0), QTime(10, 35, 0)},
        {QTime(8, 59, 31), QTime(9, 29, 31), QTime(9, 34, 31)},
        // Only the end would pass midnight: it stops at the day's last second.
        {QTime(23, 27, 10), QTime(23, 57, 10), QTime(23, 59, 59)},
        {QTime(23, 29, 59), QTime(23, 59, 59), QTime(23, 59, 59)},
        // Both past midnight: times of the next morning, still in order.
        {QTime(23, 30, 0), QTime(0, 0, 0), QTime(0, 5, 0)},
        {QTime(23, 59, 59), QTime(0, 29, 59), QTime(0, 34, 59)},
    };
    open();
    w<QComboBox>("ComboBox1")->setEditText("自定义");
    w<QCheckBox>("CheckBox6")->setChecked(true);
    w<QSpinBox>("SpinEdit1")->setValue(60);
    for (const Case& c : cases) {
        // Hiding before each open makes prepare and show run as a new showing while the form's
        // other fields stay as set.
        editor->hide();
        clock.set(QDateTime(QDate(2024, 5, 15), c.now));
        open();
        EXPECT_EQ(w<QTimeEdit>("cxTimeEdit1")->time(), c.start) << c.now.toString().toStdString();
        EXPECT_EQ(w<QTimeEdit>("cxTimeEdit2")->time(), c.end) << c.now.toString().toStdString();
    }
    EXPECT_EQ(w<QComboBox>("ComboBox1")->currentText(), "自定义");
    EXPECT_TRUE(w<QCheckBox>("CheckBox6")->isChecked());
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), 60);
}

// The window title keeps the blanks around the timetable name, while Q_mp3 is given the trimmed
// name. The topic combo opens with empty text over its 21 preset items, Monday to Friday checked,
// and volume 100 with a minimum of 25.
TEST_F(EntryEditorTest, TheFormStartsWithItsDefaults) {
    open("  冬季作息时间 ");
    EXPECT_EQ(editor->windowTitle(), "  冬季作息时间 ");
    EXPECT_EQ(dm->Q_mp3->timetable(), "冬季作息时间");
    EXPECT_EQ(w<QComboBox>("ComboBox1")->currentText(), "");
    EXPECT_EQ(w<QComboBox>("ComboBox1")->count(), 21);
    EXPECT_EQ(w<QComboBox>("ComboBox1")->itemText(6), "广播操");
    QStringList days;
    for (const QString& b : dayBoxes())
        days << (w<QCheckBox>(b.toLatin1())->isChecked() ? "x" : "-");
    EXPECT_EQ(days.join(""), "xxxxx--");
    EXPECT_TRUE(w<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(w<QRadioButton>("RadioButton3")->text(), "播放目录 ");
    EXPECT_FALSE(w<QComboBox>("ComboBox2")->isEnabled());
    EXPECT_EQ(w<QComboBox>("ComboBox2")->currentText(), "顺序播放");
    EXPECT_FALSE(w<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_EQ(w<QComboBox>("ComboBox3")->currentText(), "全天侯");
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->minimum(), 25);
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), 100);
    EXPECT_TRUE(w<QLineEdit>("Edit1")->isReadOnly());
    // No reading dialog yet: its button cannot be pressed.
    EXPECT_FALSE(w<QPushButton>("BitBtn2")->isEnabled());
}

// The three rows take insertEntry's defaults, such as voice 80 and Monday -1. The first row's
// weather differs in one character from the form's default, the second is null and the third is a
// known value, so the weather column's fallback is exercised.
class EntryGridTest : public EntryEditorTest {
  protected:
    void SetUp() override {
        EntryEditorTest::SetUp();
        first = insertEntry(t, {{"name", "一"},
                                {"playtime", "08:00:00"},
                                {"endtime", "08:00:40"},
                                {"weather", "全天候"}});
        second = insertEntry(t, {{"name", "二"},
                                 {"playtime", "09:00:00"},
                                 {"endtime", "09:00:40"},
                                 {"weather", QVariant()}});
        insertEntry(t, {{"name", "三"},
                        {"playtime", "10:00:00"},
                        {"endtime", "10:00:40"},
                        {"weather", "仅晴天"}});
        open();
        ASSERT_EQ(model->rowCount(), 3);
    }
    QModelIndex at(int row, int col) { return model->index(row, col); }
    QString storedCell(int id, const char* column) {
        // A null column comes back as an empty string.
        return sql(QStringLiteral("select %1 from sch_det where id=:i").arg(column), {{"i", id}})
            .toString();
    }
    int first = 0, second = 0;
};

// A stored -1 shows Checked and anything else Unchecked, with no text in the cell: Monday, set by
// insertEntry, is checked and Tuesday is not.
TEST_F(EntryGridTest, ColumnsShowPositionsCheckBoxesAndAKnownWeather) {
    EXPECT_EQ(grid->toolTip(), "直接在表格中修改或点右键操作");
    EXPECT_EQ(at(0, 0).data().toInt(), 1);
    EXPECT_EQ(at(2, 0).data().toInt(), 3);
    EXPECT_EQ(at(0, EntryGridModel::Monday).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(at(0, EntryGridModel::Monday + 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(at(0, EntryGridModel::Monday).data().toString(), "");
    // Values outside the three show as the first.
    EXPECT_EQ(at(0, EntryGridModel::Weather).data().toString(), "全天侯");
    EXPECT_EQ(at(1, EntryGridModel::Weather).data().toString(), "全天侯");
    EXPECT_EQ(at(2, EntryGridModel::Weather).data().toString(), "仅晴天");
    const QStringList titles = {"No",       "主题", "播放时间", "结束时间", "歌曲或列表", "一",
                                "二",       "三",   "四",       "五",       "六",         "日",
                                "播放方式", "循环", "播放环境", "音量"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), titles[c]);

    // A check box toggled is posted when the row is left.
    grid->setCurrentIndex(at(1, EntryGridModel::Sunday));
    // setData changes only the model: the stored Sunday stays 0 until the cursor moves to another
    // row, then becomes -1.
    ASSERT_TRUE(model->setData(at(1, EntryGridModel::Sunday), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(storedCell(second, "Sunday"), "0");
    grid->setCurrentIndex(at(2, 1));
    EXPECT_EQ(storedCell(second, "Sunday"), "-1");
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

// Each case types a bad time into row 0 through the 99:99:99 mask, then leaves the row. "999999"
// gives 99:99:99, not a time; "8" leaves the mask incomplete; "075959" gives an end of 07:59:59
// before the 08:00:00 start. The refused row keeps the cursor and its dirty state, the stored
// times stay, other rows turn read-only, and Escape restores the stored values.
TEST_F(EntryGridTest, ARefusedRowKeepsTheCursorUntilCorrectedOrCancelled) {
    struct Case {
        int column;
        const char* typed;
        QString warning;
    } cases[] = {
        {EntryGridModel::PlayTime, "999999", "warn:开始时间或结束时间格式不对! 按ESC取消"},
        {EntryGridModel::EndTime, "8", "warn:开始时间或结束时间格式不对! 按ESC取消"},
        {EntryGridModel::EndTime, "075959", "warn:开始时间不能大于结束时间! 按ESC取消"},
    };
    for (const Case& c : cases) {
        prompts.log.clear();
        QLineEdit* e = startEdit(at(0, c.column));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->inputMask(), "99:99:99");
        // Emptying the text and moving to the start lets the typed digits fill the mask from its
        // first position.
        e->selectAll();
        e->del();
        e->home(false);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        grid->setCurrentIndex(at(1, 1)); // leave the row
        EXPECT_EQ(prompts.log, QStringList{c.warning}) << c.typed;
        EXPECT_EQ(grid->currentIndex().row(), 0) << c.typed;
        EXPECT_TRUE(model->isRowDirty(0)) << c.typed;
        // Both stored times in one comparison: 08:00:00 and 08:00:40 as inserted.
        EXPECT_EQ(storedCell(first, "playtime") + storedCell(first, "endtime"), "08:00:0008:00:40");
        // Nothing else can change meanwhile.
        EXPECT_FALSE(model->flags(at(1, 1)) & Qt::ItemIsEditable);
        // Escape gives the row back as stored.
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_FALSE(model->isRowDirty(0));
        EXPECT_EQ(at(0, EntryGridModel::PlayTime).data().toString(), "08:00:00");
        EXPECT_EQ(at(0, EntryGridModel::EndTime).data().toString(), "08:00:40");
    }
    // Corrected instead, the row goes through when left.
    prompts.log.clear();
    // 08:01:00 lies after the 08:00:00 start, so this end passes both checks.
    QLineEdit* e = startEdit(at(0, EntryGridModel::EndTime));
    e->setText("08:01:00");
    grid->setCurrentIndex(at(1, 1));
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(storedCell(first, "endtime"), "08:01:00");
}

TEST_F(EntryGridTest, ARefusedRowKeepsTheDialogOpenAndBlocksTheNextEntry) {
    // Volume 101 is left pending in row 0; the cursor only moves within that row, so nothing is
    // posted yet.
    model->setData(at(0, EntryGridModel::Voice), 101);
    grid->setCurrentIndex(at(0, 1));
    w<QComboBox>("ComboBox1")->setEditText("new");
    w<QLineEdit>("Edit1")->setText("/srv/a.mp3");
    // Adding first tries to post the pending row; its refusal stops the new entry, leaving three
    // stored rows.
    add();
    EXPECT_EQ(prompts.log, QStringList{"warn:音量不能大于100或小于0 ! 按ESC取消"});
    EXPECT_EQ(entries(), 3);
    prompts.log.clear();
    w<QPushButton>("BitBtn3")->click();
    EXPECT_EQ(prompts.log, QStringList{"warn:音量不能大于100或小于0 ! 按ESC取消"});
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible()); // Escape is the grid's, not the dialog's
    // After Escape has restored the row, the same button that was refused now hides the dialog,
    // and the stored volume is still insertEntry's 80.
    w<QPushButton>("BitBtn3")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(storedCell(first, "voice"), "80");
}

TEST_F(EntryGridTest, ANewRowTheDatabaseRefusesStaysInTheGridUntilEscape) {
    // The topic column holds 50 characters; the form does not count them.
    w<QComboBox>("ComboBox1")->setEditText(QString(51, QChar(0x94C3)));
    w<QLineEdit>("Edit1")->setText("/srv/a.mp3");
    add();
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
    EXPECT_EQ(entries(), 3);
    // The refused insert remains as a fourth, dirty row holding the cursor; Escape removes it and
    // leaves Q_mp3 clean.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_TRUE(model->isRowDirty(3));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(dm->Q_mp3->isDirty());
    // A shorter topic then goes in.
    prompts.log.clear();
    // The file path typed earlier is still in Edit1, so only the topic needs changing.
    w<QComboBox>("ComboBox1")->setEditText("短");
    add();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(entries(), 4);
}

TEST_F(EntryGridTest, DownOnTheLastRowDoesNothing) {
    grid->setFocus();
    grid->setCurrentIndex(at(1, 1));
    // From row 1 Down reaches the last row; a second Down must neither move nor append a new row.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(dm->Q_mp3->isDirty());
}

TEST_F(EntryGridTest, SongAndPlayModeAreProtectedUntilUnlockedForThisShowing) {
    // File path and play mode are read-only until action N4 is triggered, and a new opening locks
    // them again; No is never editable and Name always is.
    auto editable = [&](int col) { return bool(model->flags(at(0, col)) & Qt::ItemIsEditable); };
    EXPECT_FALSE(editable(EntryGridModel::FilePath));
    EXPECT_FALSE(editable(EntryGridModel::PlayModel));
    EXPECT_FALSE(editable(EntryGridModel::No));
    EXPECT_TRUE(editable(EntryGridModel::Name));
    editor->findChild<QAction*>("N4")->trigger();
    EXPECT_TRUE(editable(EntryGridModel::FilePath));
    EXPECT_TRUE(editable(EntryGridModel::PlayModel));
    editor->hide();
    open();
    EXPECT_FALSE(editable(EntryGridModel::FilePath));
    EXPECT_FALSE(editable(EntryGridModel::PlayModel));
}

TEST_F(EntryGridTest, TheEditButtonWritesTheChosenFileIntoTheRow) {
    grid->setCurrentIndex(at(1, 1));
    QToolButton* button = grid->fileButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), "点击选择音乐文件");
    EXPECT_TRUE(grid->visualRect(at(1, EntryGridModel::FilePath)).contains(button->geometry()));
    // Cancelled: nothing changes.
    button->click();
    EXPECT_FALSE(model->isRowDirty(1));
    chooser.answers = {"/home/用户/新 铃声.wav"};
    button->click();
    EXPECT_EQ(chooser.asked, QStringList({audioFilter, audioFilter}));
    EXPECT_TRUE(model->isRowDirty(1));
    EXPECT_EQ(at(1, EntryGridModel::FilePath).data().toString(), "/home/用户/新 铃声.wav");
    // Leaving the row posts the chosen path; name and play mode must come back unchanged.
    grid->setCurrentIndex(at(0, 1));
    EXPECT_EQ(storedCell(second, "filepath"), "/home/用户/新 铃声.wav");
    EXPECT_EQ(storedCell(second, "name"), "二");
    EXPECT_EQ(storedCell(second, "playmodel"), "单曲播放");
}

// Each case stores a filepath in row 1, reselects Q_mp3 so the grid shows it, and triggers N1. A
// leading word picks text, radio or folder, with the blanks around the target trimmed; both fixed
// list texts play the music list; anything else plays as a file if it exists, otherwise only a
// warning. The @80 is the row's volume from insertEntry.
TEST_F(EntryGridTest, ListeningDispatchesOnTheTarget) {
    TempFolder files;
    const QString song = files.file("上课 铃.mp3");
    QFile f(song);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = files.file("没有 的.mp3");
    struct Case {
        QString filepath;
        QString call;
        QString message;
    } cases[] = {
        {"文件 /home/用户/通知 1.txt ", "text:/home/用户/通知 1.txt@80", ""},
        {"电台 http://radio.example/live ", "radio:http://radio.example/live@80", ""},
        {"播放音乐列表音乐", "list", ""},
        {"播放列表框音乐", "list", ""},
        {"目录 /srv/课间 音乐 ", "folder:/srv/课间 音乐", ""},
        {song, "file:" + song + "@80", ""},
        {missing, "", "warn:" + missing + " 文件不存在!"},
    };
    QAction* listen = editor->findChild<QAction*>("N1");
    ASSERT_TRUE(listen);
    for (const Case& c : cases) {
        host.calls.clear();
        prompts.log.clear();
        sql("update sch_det set filepath=:f where id=:i", {{"f", c.filepath}, {"i", second}});
        // The select drops the grid's cursor, so it is set to row 1 again before listening.
        dm->Q_mp3->select();
        grid->setCurrentIndex(at(1, 1));
        listen->trigger();
        EXPECT_EQ(host.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call})
            << c.filepath.toStdString();
        EXPECT_EQ(prompts.log, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.filepath.toStdString();
    }
    host.calls.clear();
    // N2 asks the host to stop, with no other call.
    editor->findChild<QAction*>("N2")->trigger();
    EXPECT_EQ(host.calls, QStringList{"stop"});

    // Before any row is picked, the first row is the current one.
    host.calls.clear();
    sql("update sch_det set filepath=:f where id=:i", {{"f", "播放音乐列表音乐"}, {"i", first}});
    dm->Q_mp3->select();
    // After the select no cell is current, yet N1 acts on row 0, whose filepath was just set to
    // the list text.
    ASSERT_FALSE(grid->currentIndex().isValid());
    listen->trigger();
    EXPECT_EQ(host.calls, QStringList{"list"});
}

TEST_F(EntryGridTest, DeletingARowAsksFirst) {
    grid->setCurrentIndex(at(1, 1));
    QAction* del = editor->findChild<QAction*>("N3");
    // The fixture's prompts answer No until told otherwise.
    del->trigger(); // answered No
    EXPECT_EQ(prompts.log, QStringList{"ask:确信要删除该记录?"});
    EXPECT_EQ(entries(), 3);
    prompts.answer(true);
    del->trigger();
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(sql("select count(*) from sch_det where id=:i", {{"i", second}}).toInt(), 0);
    EXPECT_EQ(model->rowCount(), 2);
    // After deleting row 1, the cursor stays at row 1, which now shows the third entry.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(at(1, 1).data().toString(), "三");
}

TEST_F(EntryGridTest, MovingTheCursorSetsTheDataChangedFlag) {
    // The flag is cleared again after the first move so that only moves between cells already in
    // the grid are measured: a move within row 0 leaves it clear, a move to row 2 sets it.
    dm->clearDataChanged();
    grid->setCurrentIndex(at(0, 1));
    dm->clearDataChanged();
    grid->setCurrentIndex(at(0, 2));
    EXPECT_FALSE(dm->dataChanged());
    grid->setCurrentIndex(at(2, 2));
    EXPECT_TRUE(dm->dataChanged());
}

} // namespace
