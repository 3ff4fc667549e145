/*
 * Exercises the fifth source of the Tfschplaymp3 entry editor, a network station. The test works
 * through the chooser filled from the station list file in the fixture's folder, the address line,
 * the checks run on Add and the text written to sch_det. Each test writes the list file before
 * preparing and showing the editor, because the list is read again at every showing. Saved entries
 * are checked with SQL, and playback goes through the fixture's host, whose calls are recorded.
 */
#include "EditorFixture.h"
#include "base/LegacyText.h"
#include "editors/EntryGrid.h"
#include "editors/EntryGridModel.h"
#include "editors/Tfschplaymp3.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

namespace {

// The timetable that every entry in these tests belongs to.
const QString t = QStringLiteral("夏季作息时间");

// The entry editor's fifth source: a station from the list beside the
// program or an address typed by hand.
class StationEditorTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Built on the fixture's host, so playback from the editor lands in host.calls.
        editor = std::make_unique<Tfschplaymp3>(host);
    }
    void TearDown() override {
        editor.reset();
        EditorFixture::TearDown();
    }

    // Finds a child of the editor by object name; a missing child is recorded as a failure naming
    // it, and null is returned.
    template <class W> W* w(const char* name) {
        W* found = editor->findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Replaces the list file with the given raw bytes; the file is closed when f goes out of
    // scope.
    void writeList(const QByteArray& bytes) {
        QFile f(folder.file("广播地址.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeGbkList(const QString& text) {
        QByteArray bytes;
        // If the text cannot be converted to GBK, the helper stops before writing anything.
        ASSERT_TRUE(legacy::toGbk(text, &bytes));
        writeList(bytes);
    }
    void open() {
        // The editor is prepared for the timetable before it is shown, and showing reads the list.
        editor->prepare(t);
        editor->show();
    }
    // A form that passes every check but the station's.
    void radioForm(const QString& topic, const QString& address) {
        // Choosing the station source enables the chooser and the address line.
        w<QRadioButton>("RadioButton5")->click();
        w<QComboBox>("ComboBox1")->setEditText(topic);
        w<QTimeEdit>("cxTimeEdit1")->setTime(QTime(7, 0));
        w<QTimeEdit>("cxTimeEdit2")->setTime(QTime(7, 30));
        w<QLineEdit>("Edit2")->setText(address);
    }
    void add() { w<QPushButton>("BitBtn1")->click(); }
    // Reads one column of the entry named topic; the column name is spliced into the statement and
    // the topic is bound.
    QVariant storedField(const QString& topic, const char* field) {
        return sql(QStringLiteral("select %1 from sch_det where name=:n").arg(field),
                   {{"n", topic}});
    }
    int entries() { return sql("select count(*) from sch_det").toInt(); }

    std::unique_ptr<Tfschplaymp3> editor;
};

// Lines end with CRLF. One name is followed by a blank, one runs straight into its mms address and
// one line is empty. The chooser must split the names from the addresses in both forms and turn
// the empty line into a separator between two groups.
const QString stationList = QStringLiteral(
    "中国之声 http://live.example.cn/zgzs/index.m3u8\r\n"
    "经济之声mms://live.example.cn/jjzs\r\n"
    "\r\n"
    "BBC国际台 https://stream.example.org/world");

TEST_F(StationEditorTest, TheChooserShowsTheListInGroupsAndAChosenStationIsSaved) {
    writeGbkList(stationList);
    open();
    QComboBox* box = w<QComboBox>("ComboBox4");
    QLineEdit* address = w<QLineEdit>("Edit2");
    // Only the fifth source uses the station row.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(address->isEnabled());
    EXPECT_EQ(w<QRadioButton>("RadioButton5")->text(), "电台");
    w<QRadioButton>("RadioButton5")->click();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(address->isEnabled());
    // The station source disables the file button and the play-mode combo.
    EXPECT_FALSE(w<QPushButton>("Button1")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("ComboBox2")->isEnabled());

    // Two groups with a separator between them, nothing chosen yet.
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0), "中国之声");
    EXPECT_EQ(box->itemText(1), "经济之声");
    // QComboBox marks a separator item with the text separator in this role.
    EXPECT_EQ(box->itemData(2, Qt::AccessibleDescriptionRole).toString(), "separator");
    EXPECT_EQ(box->itemText(3), "BBC国际台");
    // Nothing is chosen yet, so the address stays empty.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_TRUE(address->text().isEmpty());

    // Choosing a station copies its address from the item data into the line.
    box->setCurrentIndex(3);
    EXPECT_EQ(address->text(), "https://stream.example.org/world");
    radioForm("新闻", address->text());
    // A later choice overwrites the address already in the form, and it is what gets saved.
    box->setCurrentIndex(1);
    EXPECT_EQ(address->text(), "mms://live.example.cn/jjzs");
    add();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    // The source prefix 电台 is followed straight by the address, with no blank.
    EXPECT_EQ(storedField("新闻", "filepath").toString(), "电台mms://live.example.cn/jjzs");
    // A station entry is saved with single play and no repeat, whatever the disabled combo held.
    EXPECT_EQ(storedField("新闻", "playmodel").toString(), "单曲播放");
    EXPECT_EQ(storedField("新闻", "dumpplay").toInt(), 0);

    // Listening to the saved row plays the station.
    editor->grid()->setCurrentIndex(editor->gridModel()->index(0, 1));
    editor->findChild<QAction*>("N1")->trigger();
    EXPECT_EQ(host.calls, QStringList{"radio:mms://live.example.cn/jjzs@100"});
}

TEST_F(StationEditorTest, ATypedAddressIsSavedTrimmedAndShowsItsStationWhenListed) {
    writeGbkList(stationList);
    open();
    radioForm("手输", "");
    QLineEdit* address = w<QLineEdit>("Edit2");
    QComboBox* box = w<QComboBox>("ComboBox4");
    QTest::keyClicks(address, "https://stream.example.org/world");
    // Typed text equal to a listed address selects that station.
    EXPECT_EQ(box->currentIndex(), 3);
    QTest::keyClicks(address, "2");
    // One more character no longer matches anything, so no station is selected.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(address->text(), "https://stream.example.org/world2"); // typing is never rewritten
    // Blanks around the address and an upper-case scheme.
    address->setText("  HTTP://192.168.1.20:8000/校园台.mp3 ");
    add();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    // Only the surrounding blanks are removed; the scheme keeps its case.
    EXPECT_EQ(storedField("手输", "filepath").toString(), "电台HTTP://192.168.1.20:8000/校园台.mp3");
}

TEST_F(StationEditorTest, AddressesThatCannotBePlayedAreRefusedWithAMessage) {
    const QString invalid = "warn:电台地址无效! 只能使用以 http、https、mms、mmsh、mmst "
                            "开头的网络地址（例如 http://…），地址中不能有空格。";
    const QString tooLong = "warn:电台地址太长! 最多 148 个字节（一个汉字算两个字节）。";
    // 25 characters, one byte each, so the padding sets each case's byte count.
    const QString prefix = "http://radio.example.org/";
    struct Case {
        const char* what;
        QString address;
        QString message; // empty: saved
    } cases[] = {
        {"empty", "", "warn:请选择电台或输入电台地址!"},
        {"blanks only", "  \t ", "warn:请选择电台或输入电台地址!"},
        {"a local file", "file:///etc/passwd", invalid},
        {"FFmpeg's concat", "concat:http://a.example.org/x|http://b.example.org/y", invalid},
        {"another protocol", "rtmp://radio.example.org/live", invalid},
        {"no scheme", "radio.example.org/live", invalid},
        {"a blank inside", "http://radio.example.org/a b", invalid},
        {"2,000 characters", prefix + QString(2000 - prefix.size(), 'a'), tooLong},
        {"149 bytes", prefix + QString(149 - prefix.size(), 'a'), tooLong},
        {"150 bytes of GBK in 87 characters", prefix + QString(62, QChar(0x53f0)), tooLong},
        {"148 bytes, the longest taken", prefix + QString(148 - prefix.size(), 'a'), ""},
        {"mmsh", "mmsh://media.example.org/news", ""},
    };
    // No list file is written: the checks depend only on the typed address.
    open();
    int saved = 0;
    // Each case uses its description as topic, so saved entries stay apart. The log is cleared
    // after the form is filled, so only the Add click's message is compared.
    for (const Case& c : cases) {
        const QString topic = QString::fromUtf8(c.what);
        radioForm(topic, c.address);
        prompts.log.clear();
        add();
        EXPECT_EQ(prompts.log, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.what;
        // A running count of accepted cases; the table must hold exactly that many rows, so every
        // refusal writes nothing.
        saved += c.message.isEmpty() ? 1 : 0;
        EXPECT_EQ(entries(), saved) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_EQ(storedField(topic, "filepath").toString(), "电台" + c.address) << c.what;
        }
    }
    // The checks before the station's come first.
    radioForm("", "file:///etc/passwd");
    prompts.log.clear();
    add();
    EXPECT_EQ(prompts.log, QStringList{"info:请输入主题内容!"});
}

TEST_F(StationEditorTest, AStoredEntryCopiedToTheFormShowsItsSourceAndAddsAgainAsItWas) {
    writeGbkList(stationList);
    // A stored path with a blank after the prefix and at the end; copying must show it trimmed.
    const int radioId = insertEntry(t, {{"name", "晨间新闻"},
                                        {"filepath", "电台 https://stream.example.org/world "},
                                        {"playtime", "06:30:00"},
                                        {"endtime", "07:00:00"},
                                        {"voice", 60},
                                        {"Monday", 0},
                                        {"Saturday", -1}});
    insertEntry(t, {{"name", "目录铃"},
                    {"filepath", "目录/srv/课间 音乐"},
                    {"playmodel", "随机播放"},
                    {"playtime", "09:00:00"},
                    {"endtime", "09:10:00"}});
    open();
    ASSERT_EQ(editor->gridModel()->rowCount(), 2);
    QAction* copy = editor->findChild<QAction*>("N5");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), "复制到表单");

    editor->grid()->setCurrentIndex(editor->gridModel()->index(0, 1));
    // Copying fills the form from the current row, here the station entry.
    copy->trigger();
    EXPECT_TRUE(w<QRadioButton>("RadioButton5")->isChecked());
    EXPECT_TRUE(w<QLineEdit>("Edit2")->isEnabled());
    EXPECT_EQ(w<QLineEdit>("Edit2")->text(), "https://stream.example.org/world");
    // The chooser finds the station whose address equals the trimmed one.
    EXPECT_EQ(w<QComboBox>("ComboBox4")->currentText(), "BBC国际台");
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), 60);
    // The day boxes follow the stored Monday 0 and Saturday -1.
    EXPECT_FALSE(w<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("CheckBox6")->isChecked());
    add();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    // Exactly one new row, with a new id, carries the trimmed path and every copied field.
    EXPECT_EQ(sql("select count(*) from sch_det where name='晨间新闻' and id<>:i "
                  "and filepath='电台https://stream.example.org/world' and playtime='06:30:00' "
                  "and endtime='07:00:00' and voice=60 and Saturday=-1 and Monday=0",
                  {{"i", radioId}})
                  .toInt(),
              1);

    // Another kind goes back to its own source and leaves the station row.
    editor->grid()->setCurrentIndex(editor->gridModel()->index(1, 1));
    copy->trigger();
    EXPECT_TRUE(w<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_FALSE(w<QLineEdit>("Edit2")->isEnabled());
    // The directory prefix is removed; the blank inside the path stays.
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), "/srv/课间 音乐");
    EXPECT_EQ(w<QComboBox>("ComboBox2")->currentText(), "随机播放");
    EXPECT_TRUE(w<QComboBox>("ComboBox2")->isEnabled());
}

TEST_F(StationEditorTest, TheListIsReadAgainAtEveryShowingAndBadListsGiveNoStations) {
    open(); // no list at all
    QComboBox* box = w<QComboBox>("ComboBox4");
    EXPECT_EQ(box->count(), 0);
    editor->hide();
    QByteArray junk;
    // 100,000 bytes from a fixed formula, with the scheme texts mms and http shortened, so the
    // file holds no station.
    for (int i = 0; i < 100000; ++i)
        junk.append(char((i * 97 + 13) % 256));
    writeList(junk.replace("mms", "m").replace("http", "h"));
    open();
    EXPECT_EQ(box->count(), 0);
    editor->hide();
    writeList(QString("校园台 http://192.168.1.20/live\n").toUtf8()); // saved as UTF-8 on Linux
    open();
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), "校园台");
    // The name before the blank becomes the item text and the address becomes its data.
    EXPECT_EQ(box->itemData(0).toString(), "http://192.168.1.20/live");
    // The form keeps its station between showings.
    w<QRadioButton>("RadioButton5")->click();
    box->setCurrentIndex(0);
    editor->hide();
    open();
    // The list is read again, yet the chosen station and its address stay.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(w<QLineEdit>("Edit2")->text(), "http://192.168.1.20/live");
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

} // namespace
