#pragma once

#include <QTabWidget>
#include <functional>

class ListPlayer;
class QListView;
class QTreeWidget;

// The right-hand page control PageControl1: the music list ListView1, the
// default folder DefaultListBox1 and the timed folder Listbox1, one tab
// each, with their pop-up menus and double-clicks. The lists mirror the
// list player; every command is one of its operations.
class MusicTabs : public QTabWidget {
    Q_OBJECT
  public:
    using FilesChooser = std::function<QStringList()>;
    using FolderChooser = std::function<QString()>;

    explicit MusicTabs(QWidget* parent = nullptr);

    // Binds the three lists and their menus to the list player.
    void bind(ListPlayer& list);

    // The open dialog of "添加歌曲" and the folder dialog of "选择目录";
    // replaced by tests.
    void setFilesChooser(FilesChooser choose) { m_chooseFiles = std::move(choose); }
    void setFolderChooser(FolderChooser choose) { m_chooseFolder = std::move(choose); }

    void N38Click();      // "添加歌曲"
    void MenuItem5Click(); // "选择目录"

  private:
    void fillListView1();
    QListView* folderView(int source) const;

    ListPlayer* m_list = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QListView* DefaultListBox1 = nullptr;
    QListView* Listbox1 = nullptr;
    FilesChooser m_chooseFiles;
    FolderChooser m_chooseFolder;
};
