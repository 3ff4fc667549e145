// The three tabs of the right-hand page control over the list player.
#include "FakeAudioEngine.h"
#include "audio/ListPlayer.h"
#include "audio/MusicTabs.h"
#include "audio/Player.h"
#include "data/TDM.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Lets gtest print QString values as text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class MusicTabsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(app.copyTemplate());
        ASSERT_TRUE(dm.open());
        songs = app.file("songs");
        QDir().mkpath(songs);
    }
    QString song(const QString& name) {
        const QString path = songs + '/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        engine.addFile(path, 5);
        return path;
    }
    // The list loads its songs from the data module before the tabs bind to it; resizing and
    // showing give the views the geometry that clicks and column widths need.
    void bind() {
        list.getsonglist();
        tabs.bind(list);
        tabs.resize(209, 300);
        tabs.show();
    }
    // Records a failure when no child has the name but still returns null, so callers that use the
    // widget assert on it first.
    template <typename T> T* child(const char* name) {
        auto* w = tabs.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // A widget's context menu is read from its actions, so the captions list is that menu in
    // action order.
    static QStringList captions(QWidget* w) {
        QStringList c;
        for (QAction* a : w->actions())
            c << a->text();
        return c;
    }
    QString playing() {
        auto* s = engine.stream(player.channel());
        return s ? QFileInfo(s->path).fileName() : QString();
    }
    // The single click selects the row first, then the double click lands at the centre of the
    // same row.
    void doubleClick(QAbstractItemView* v, int row) {
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    ScriptedPrompter prompts;
    TempFolder app;
    TDM dm;
    FakeAudioEngine engine;
    Player player{engine};
    ListPlayer list{player};
    MusicTabs tabs;
    QString songs;
};

TEST_F(MusicTabsTest, EachTabHasItsListAndMenu) {
    bind();
    EXPECT_EQ(tabs.objectName(), "PageControl1");
    // Each entry names a list widget, its tab caption and its menu captions; the array index is
    // the tab index each widget is expected at.
    const struct {
        const char* list;
        const char* tab;
        QStringList menu;
    } tabsWanted[] = {
        {"ListView1", "音乐列表",
         {"添加歌曲", "单曲播放", "单曲循环", "顺序播放", "随机播放", "删除歌曲", "删除全部"}},
        {"DefaultListBox1", "默认目录",
         {"单曲播放", "单曲循环", "顺序播放", "随机播放", "上 一 首", "下 一 首", "选择目录"}},
        {"Listbox1", "定时目录", {"顺序播放", "随机播放", "上 一 首", "下 一 首"}},
    };
    for (int i = 0; i < 3; ++i) {
        QWidget* w = child<QWidget>(tabsWanted[i].list);
        ASSERT_TRUE(w);
        EXPECT_EQ(tabs.indexOf(w), i);
        EXPECT_EQ(tabs.tabText(i), QString::fromUtf8(tabsWanted[i].tab));
        EXPECT_EQ(captions(w), tabsWanted[i].menu);
        EXPECT_TRUE(w->isEnabled());
    }
    EXPECT_EQ(child<QWidget>("ListView1")->toolTip(), "双击或右键操作");
    // Song and path are seen, the id never, however wide the list is.
    auto* songsView = child<QTreeWidget>("ListView1");
    // Widened to 600 pixels, the view still keeps the first two columns at 150 and 100 and the id
    // column at 0.
    songsView->resize(600, 300);
    tabs.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(songsView->columnWidth(0), 150);
    EXPECT_EQ(songsView->columnWidth(1), 100);
    EXPECT_EQ(songsView->columnWidth(2), 0);
}

TEST_F(MusicTabsTest, DoubleClickPlaysInOrderFromThatItemAndTheViewFollows) {
    const QString a = song("a.mp3"), b = song("b.mp3");
    list.addSongs({a, b});
    // Only the timed folder is set; the music list holds a.mp3 and b.mp3 in name order.
    list.loadFolders(QString(), songs);
    bind();
    auto* timed = child<QListView>("Listbox1");
    EXPECT_EQ(timed->toolTip(), "当前目录" + songs);
    tabs.setCurrentIndex(2);
    doubleClick(timed, 1);
    EXPECT_EQ(playing(), "b.mp3");
    EXPECT_EQ(player.status(1), "顺序播放-指定目录");
    // From b.mp3, next wraps to a.mp3, and the timed view's current row follows it to 0.
    list.next(ListPlayer::TimedFolder);
    EXPECT_EQ(timed->currentIndex().row(), 0) << "the view shows what plays";

    auto* songsView = child<QTreeWidget>("ListView1");
    ASSERT_EQ(songsView->topLevelItemCount(), 2);
    EXPECT_EQ(songsView->topLevelItem(1)->text(1), b);
    tabs.setCurrentIndex(0);
    doubleClick(songsView, 1);
    EXPECT_EQ(playing(), "b.mp3");
    EXPECT_EQ(player.status(1), "顺序播放-音乐列表");

    // "添加歌曲" and "选择目录" through their dialogs.
    tabs.setFilesChooser([&] { return QStringList{song("c.wav")}; });
    tabs.N38Click();
    EXPECT_EQ(songsView->topLevelItemCount(), 3);
    tabs.setFolderChooser([&] { return songs; });
    tabs.MenuItem5Click();
    EXPECT_EQ(child<QListView>("DefaultListBox1")->model()->rowCount(), 3);
    EXPECT_EQ(child<QListView>("DefaultListBox1")->toolTip(), "默认目录" + songs);
}

TEST_F(MusicTabsTest, FolderOfTenThousandSongsFillsTheList) {
    // Zero-padded five-digit names make name order match numeric order, so the last row is
    // 09999.mp3; these files are not registered with the engine because nothing plays them.
    for (int i = 0; i < 10000; ++i)
        QFile(songs + QStringLiteral("/%1.mp3").arg(i, 5, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    bind();
    // The folder is set after binding, so the view has to follow the list's change and not just
    // its state at bind time.
    list.setFolder(ListPlayer::DefaultFolder, songs);
    auto* view = child<QListView>("DefaultListBox1");
    EXPECT_EQ(view->model()->rowCount(), 10000);
    EXPECT_EQ(view->model()->index(9999, 0).data().toString(), "09999.mp3");
}

} // namespace
