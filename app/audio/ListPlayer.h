#pragma once

#include "PlayEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class Player;

// One song of the music list (a row of table filelist).
struct Song {
    QString filename;
    QString filepath;
    int id = 0;
};

// The sound files of a folder as the folder tabs list them: MP3 and WAV
// whatever the case of the extension, in name order, full paths joined with
// "/". An empty or missing folder has none.
QStringList listsongfiles(const QString& folder);

// The music list, the default folder and the timed folder, and the list
// state that advances in them: current source, current index and the
// sequential, random and list-loop flags. Every start goes through the
// player's bassplay and bassplay1. Timer2 runs only while a list plays, so
// an idle program is not woken once a second.
class ListPlayer : public QObject {
    Q_OBJECT
  public:
    enum Source { NoSource = 0, MusicList = 1, DefaultFolder = 2, TimedFolder = 3 };
    // Draws an index from 0 to count - 1.
    using Random = std::function<int(int count)>;

    explicit ListPlayer(Player& player, QObject* parent = nullptr);

    void setRandom(Random random) { m_random = std::move(random); }

    // --- List state ---
    Source currentSource() const { return m_source; }
    int currentIndex() const { return m_index; }
    bool sequential() const { return m_sequential; }
    bool random() const { return m_randomFlag; }
    bool listLoop() const { return m_listLoop; }
    bool timer2Active() const { return m_timer2.isActive(); }

    // --- Contents ---
    const QList<Song>& songs() const { return m_songs; }
    const QString& folder(Source s) const;
    const QStringList& files(Source s) const;
    int count(Source s) const;
    QString pathAt(Source s, int index) const;
    // The selected item of a source's list, -1 for none.
    int selected(Source s) const;
    void select(Source s, int index);
    const QString& hint(Source s) const;

    // Points a folder tab at `folder` and lists its files afresh.
    void setFolder(Source s, const QString& folder);
    // The folders at start-up (DefaultMusicPath and MusicPath).
    void loadFolders(const QString& defaultFolder, const QString& timedFolder);

    // --- The music list ---
    void getsonglist();
    // Appends the files (N38Click) and refills the list when one was added.
    void addSongs(const QStringList& paths);
    void deleteSong();    // N40Click: the selected song
    void deleteAllSongs(); // N50Click, asked first

    // --- Starts by hand (the tabs' menus and double-clicks) ---
    void playSingle(Source s);     // "单曲播放"
    void playSingleLoop(Source s); // "单曲循环"
    void playInOrder(Source s);    // "顺序播放"
    void playAtRandom(Source s);   // "随机播放"
    void previous(Source s);       // "上 一 首"
    void next(Source s);           // "下 一 首"
    // "选择目录": the default folder becomes `folder`, remembered as DefaultMusicPath.
    void chooseDefaultFolder(const QString& folder);

    // --- Timed starts and the advance ---
    // A timed "顺序播放" or "随机播放" entry of the music list or a folder.
    void playTimed(const PlayEntry& entry);
    void Timer2Timer();
    // Single starts clear both flags; nothing advances afterwards.
    void clearFlags();

  Q_SIGNALS:
    void songsChanged();
    void folderChanged(int source);
    void selectionChanged(int source, int index);
    void hintChanged(int source, const QString& hint);

  private:
    struct Folder {
        QString path;
        QStringList files;
        int selected = -1;
        QString hint;
    };
    Folder* folderOf(Source s);
    const Folder* folderOf(Source s) const;
    void setHint(Source s, const QString& hint);
    void setFlags(bool sequential, bool random);
    int draw(int count);
    // Status panel 1 of a folder start: the mode and "默认目录" or "指定目录".
    static QString folderText(Source s, const char* mode);
    // Plays the item at the current index of a source by hand.
    void playByHand(Source s, bool folderVolume);

    Player& m_player;
    Random m_random;
    Source m_source = NoSource;
    int m_index = 0;
    bool m_sequential = false;
    bool m_randomFlag = false;
    bool m_listLoop = false;
    QList<Song> m_songs;
    int m_songSelected = -1;
    Folder m_default;
    Folder m_timed;
    QTimer m_timer2; // Timer2
};
