/*
 * Shows the list player's three lists as tabs: a tree of the music list and two list views over
 * the default and timed folders. The constructor builds the widgets disabled and sets the default
 * file and folder dialogs. bind() must come next: it adds each view's right-click actions, wires
 * double-clicks and selection changes to ListPlayer operations, mirrors the player's signals back
 * into the views, then enables them and fills the tree. Selection runs both ways, from a view's
 * current row to select() and from selectionChanged back to the view.
 */
#include "MusicTabs.h"

#include "ListPlayer.h"

#include <QAbstractListModel>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTreeWidget>

namespace {

// The file names of one folder tab. A view asks only for the rows it shows,
// so a folder of ten thousand songs fills at once.
class FolderModel final : public QAbstractListModel {
  public:
    // Rows are read live from the player, so on folderChanged for this source an empty reset is
    // enough to make views ask rowCount and data again.
    FolderModel(ListPlayer& list, ListPlayer::Source source, QObject* parent)
        : QAbstractListModel(parent), m_list(list), m_source(source) {
        connect(&list, &ListPlayer::folderChanged, this, [this](int s) {
            if (s == m_source) {
                beginResetModel();
                endResetModel();
            }
        });
    }
    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : m_list.count(m_source);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Only the text after the last '/' is shown, e.g. "/music/a.mp3" gives "a.mp3"; a path
        // without '/' is shown whole, since lastIndexOf gives -1 and mid(0) keeps it all.
        const QString path = m_list.pathAt(m_source, index.row());
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }

  private:
    ListPlayer& m_list;
    ListPlayer::Source m_source;
};

// The action is owned by `w`; with the ActionsContextMenu policy it shows in that widget's
// right-click menu, in the order added.
QAction* addItem(QWidget* w, const char* name, const QString& caption) {
    auto* a = new QAction(caption, w);
    a->setObjectName(QLatin1String(name));
    w->addAction(a);
    return a;
}

} // namespace

MusicTabs::MusicTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControl1"));
    setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));

    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("歌名"), QStringLiteral("路径"), QStringLiteral("No")});
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 100);
    // Width 0 hides the id column while its text stays in column 2.
    ListView1->setColumnWidth(2, 0);
    // "No" is there for the program, never seen: the last column must not
    // take up the rest of the width.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setToolTip(QStringLiteral("双击或右键操作"));
    addTab(ListView1, QStringLiteral("音乐列表"));

    DefaultListBox1 = new QListView;
    DefaultListBox1->setObjectName(QStringLiteral("DefaultListBox1"));
    Listbox1 = new QListView;
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    for (QListView* v : {DefaultListBox1, Listbox1}) {
        v->setUniformItemSizes(true);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    addTab(DefaultListBox1, QStringLiteral("默认目录"));
    addTab(Listbox1, QStringLiteral("定时目录"));
    for (QWidget* w : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(DefaultListBox1),
                       static_cast<QWidget*>(Listbox1)}) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Without a player there are no actions or folder models, so the views stay unusable until
        // bind().
        w->setEnabled(false); // until bound
    }

    // Default dialogs; setFilesChooser and setFolderChooser replace them.
    m_chooseFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QString(), QString(),
                                             QStringLiteral("音频文件(*.MP3,*.WAV) (*.MP3 *.WAV *.mp3 *.wav)"));
    };
    m_chooseFolder = [this] { return QFileDialog::getExistingDirectory(this); };
}

// Null for the music list or any other source; callers check before use.
QListView* MusicTabs::folderView(int source) const {
    return source == ListPlayer::DefaultFolder ? DefaultListBox1
           : source == ListPlayer::TimedFolder ? Listbox1
                                               : nullptr;
}

void MusicTabs::bind(ListPlayer& list) {
    m_list = &list;
    using S = ListPlayer;
    // `this` is the context, so the connections go when the tabs are destroyed; the lambdas
    // capture `list` by reference, so the player must live as long as they can fire.
    auto on = [this](QAction* a, auto f) { connect(a, &QAction::triggered, this, f); };

    // The music list.
    on(addItem(ListView1, "N38", QStringLiteral("添加歌曲")), [this] { N38Click(); });
    on(addItem(ListView1, "N42", QStringLiteral("单曲播放")), [&list] { list.playSingle(S::MusicList); });
    on(addItem(ListView1, "N43", QStringLiteral("单曲循环")), [&list] { list.playSingleLoop(S::MusicList); });
    on(addItem(ListView1, "N44", QStringLiteral("顺序播放")), [&list] { list.playInOrder(S::MusicList); });
    on(addItem(ListView1, "N45", QStringLiteral("随机播放")), [&list] { list.playAtRandom(S::MusicList); });
    on(addItem(ListView1, "N40", QStringLiteral("删除歌曲")), [&list] { list.deleteSong(); });
    on(addItem(ListView1, "N50", QStringLiteral("删除全部")), [&list] { list.deleteAllSongs(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [&list] { list.playInOrder(S::MusicList); });
    // The current item's top-level row becomes the music list's selection in the player.
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this, &list] {
        list.select(S::MusicList, ListView1->indexOfTopLevelItem(ListView1->currentItem()));
    });
    connect(&list, &ListPlayer::songsChanged, this, &MusicTabs::fillListView1);

    // The default folder.
    on(addItem(DefaultListBox1, "N1", QStringLiteral("单曲播放")), [&list] { list.playSingle(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "N2", QStringLiteral("单曲循环")), [&list] { list.playSingleLoop(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "MenuItem1", QStringLiteral("顺序播放")), [&list] { list.playInOrder(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "MenuItem2", QStringLiteral("随机播放")), [&list] { list.playAtRandom(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "MenuItem3", QStringLiteral("上 一 首")), [&list] { list.previous(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "MenuItem4", QStringLiteral("下 一 首")), [&list] { list.next(S::DefaultFolder); });
    on(addItem(DefaultListBox1, "MenuItem5", QStringLiteral("选择目录")), [this] { MenuItem5Click(); });

    // The timed folder.
    on(addItem(Listbox1, "N56", QStringLiteral("顺序播放")), [&list] { list.playInOrder(S::TimedFolder); });
    on(addItem(Listbox1, "N57", QStringLiteral("随机播放")), [&list] { list.playAtRandom(S::TimedFolder); });
    on(addItem(Listbox1, "N58", QStringLiteral("上 一 首")), [&list] { list.previous(S::TimedFolder); });
    on(addItem(Listbox1, "N59", QStringLiteral("下 一 首")), [&list] { list.next(S::TimedFolder); });

    for (S::Source s : {S::DefaultFolder, S::TimedFolder}) {
        QListView* v = folderView(s);
        // The model is parented to its view and dies with it; it must be set before
        // selectionModel() is used below, as that selection model belongs to it.
        v->setModel(new FolderModel(list, s, v));
        v->setToolTip(list.hint(s));
        connect(v, &QListView::doubleClicked, this, [&list, s] { list.playInOrder(s); });
        connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [&list, s](const QModelIndex& i) { list.select(s, i.isValid() ? i.row() : -1); });
    }
    connect(&list, &ListPlayer::hintChanged, this, [this](int s, const QString& hint) {
        if (QListView* v = folderView(s))
            v->setToolTip(hint);
    });
    // A row of -1 clears the view's current item or selection; otherwise the music list uses the
    // top-level item and a folder the model row.
    connect(&list, &ListPlayer::selectionChanged, this, [this](int s, int index) {
        if (s == S::MusicList) {
            ListView1->setCurrentItem(index >= 0 ? ListView1->topLevelItem(index) : nullptr);
        } else if (QListView* v = folderView(s)) {
            if (index >= 0)
                v->setCurrentIndex(v->model()->index(index, 0));
            else
                v->selectionModel()->clear();
        }
    });
    for (QWidget* w : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(DefaultListBox1),
                       static_cast<QWidget*>(Listbox1)})
        w->setEnabled(true);
    // Fills the tree with the songs already in the player, since songsChanged covers only later
    // changes.
    fillListView1();
}

void MusicTabs::fillListView1() {
    // Blocks currentItemChanged while the tree is cleared and refilled, so the rebuild does not
    // send passing rows to select().
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    for (const Song& song : m_list->songs())
        items << new QTreeWidgetItem({song.filename, song.filepath, QString::number(song.id)});
    ListView1->addTopLevelItems(items);
}

void MusicTabs::N38Click() {
    // Before bind() there is no player and the click does nothing; otherwise the dialog's result
    // goes on as is, an empty list when cancelled.
    if (m_list)
        m_list->addSongs(m_chooseFiles());
}

void MusicTabs::MenuItem5Click() {
    if (m_list)
        m_list->chooseDefaultFolder(m_chooseFolder());
}
