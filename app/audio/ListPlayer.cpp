/*
 * Keeps three sources of songs (rows of table filelist read through TDM, and the default and timed
 * folders listed by listsongfiles), plus the list state that walks through them: current source,
 * current index, and the sequential, random and list-loop flags. Starts by hand and playTimed set
 * the source, index and flags, then pass a path to the Player's bassplay or bassplay1. setFlags
 * runs Timer2 while either flag is on. Each tick, Timer2Timer checks that the current song has
 * reached the end of its progress bar and the entry's end time has not passed, then plays the next
 * or a random index. Changes to the list, folders, selections and hints are announced through
 * signals.
 */
#include "ListPlayer.h"

#include "Player.h"
#include "base/Clock.h"
#include "base/FunctionUnit.h"
#include "base/IniFile.h"
#include "data/TDM.h"
#include "data/TableQuery.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Appended to the path of a song that cannot be found, in the warning shown.
const QString kMissing = QStringLiteral(" 文件不存在!");

// Zero-padded fixed-width text, so Timer2Timer can compare it as a string with the player's
// current end time and get time order.
QString timeText() {
    return appclock().now().toString(QStringLiteral("hh:mm:ss"));
}

// False for folders and missing paths, including an empty path from an out-of-range pathAt.
bool fileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

// At most `max` bytes of the text as the old ANSI code page counts them (one
// for ASCII, two for anything else), never splitting a character.
QString leftBytes(const QString& text, int max) {
    // Example: "ab中c" with max 4 counts a=1, b=2 and 中=4; c would make 5, so the result is "ab中".
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair counts two bytes in all but advances two code units; a lone high
        // surrogate at the end advances one.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const int width = text.at(i).unicode() < 0x80 ? 1 : 2;
        if (bytes + width > max)
            break;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// The folder of a folder entry: the target after "目录".
QString entryFolder(const QString& target) {
    // mid(2) drops the two-character prefix; for example, "目录 D:/music " becomes "D:/music".
    return leftBytes(target.mid(2), 145).trimmed();
}

} // namespace

QStringList listsongfiles(const QString& folder) {
    QStringList names;
    // An empty folder returns at once, without touching the file system.
    if (folder.isEmpty())
        return names;
    // Neither the entries' types nor their sizes are asked for: a folder of
    // ten thousand songs lists in a few milliseconds.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            names << name;
    }
    // Case-insensitive order first; names that differ only in case fall back to the case-sensitive
    // order, so "A.mp3" always comes before "a.mp3".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // The slash is added only when it is missing, so "/m" and "/m/" both give "/m/x.mp3".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (QString& name : names)
        name.prepend(prefix);
    return names;
}

ListPlayer::ListPlayer(Player& player, QObject* parent) : QObject(parent), m_player(player) {
    // setRandom can replace this; draw clamps whatever the function returns.
    m_random = [](int count) { return int(QRandomGenerator::global()->bounded(count)); };
    // Started and stopped only by setFlags and by the player's streamReleased.
    m_timer2.setInterval(1000);
    connect(&m_timer2, &QTimer::timeout, this, &ListPlayer::Timer2Timer);
    connect(&m_player, &Player::listFlagsCleared, this, &ListPlayer::clearFlags);
    connect(&m_player, &Player::timedListRequested, this,
            [this](int, const PlayEntry& entry) { playTimed(entry); });
    // Once the stream is gone nothing advances until the next list start.
    connect(&m_player, &Player::streamReleased, &m_timer2, &QTimer::stop);
}

ListPlayer::Folder* ListPlayer::folderOf(Source s) {
    // Null for MusicList and NoSource; callers use this to tell the folder sources apart.
    return s == DefaultFolder ? &m_default : s == TimedFolder ? &m_timed : nullptr;
}
const ListPlayer::Folder* ListPlayer::folderOf(Source s) const {
    return s == DefaultFolder ? &m_default : s == TimedFolder ? &m_timed : nullptr;
}

const QString& ListPlayer::folder(Source s) const {
    // A static empty value keeps the returned reference valid for sources that are not folders.
    static const QString none;
    const Folder* f = folderOf(s);
    return f ? f->path : none;
}

const QStringList& ListPlayer::files(Source s) const {
    static const QStringList none;
    const Folder* f = folderOf(s);
    return f ? f->files : none;
}

int ListPlayer::count(Source s) const {
    // NoSource counts 0, through the empty list that files returns.
    return s == MusicList ? int(m_songs.size()) : int(files(s).size());
}

QString ListPlayer::pathAt(Source s, int index) const {
    // An index out of range gives an empty path, which fileExists then rejects.
    if (index < 0 || index >= count(s))
        return QString();
    return s == MusicList ? m_songs.at(index).filepath : files(s).at(index);
}

int ListPlayer::selected(Source s) const {
    const Folder* f = folderOf(s);
    return s == MusicList ? m_songSelected : f ? f->selected : -1;
}

void ListPlayer::select(Source s, int index) {
    // An index out of range becomes -1 (nothing selected) rather than being refused.
    if (index < -1 || index >= count(s))
        index = -1;
    Folder* f = folderOf(s);
    // For NoSource the reference binds to m_songSelected, but the check below returns before it is
    // written.
    int& sel = s == MusicList ? m_songSelected : f ? f->selected : m_songSelected;
    if (s == NoSource || sel == index)
        return;
    sel = index;
    Q_EMIT selectionChanged(s, index);
}

const QString& ListPlayer::hint(Source s) const {
    static const QString none;
    const Folder* f = folderOf(s);
    return f ? f->hint : none;
}

void ListPlayer::setHint(Source s, const QString& hint) {
    Folder* f = folderOf(s);
    if (!f || f->hint == hint)
        return;
    f->hint = hint;
    Q_EMIT hintChanged(s, hint);
}

void ListPlayer::setFolder(Source s, const QString& folder) {
    Folder* f = folderOf(s);
    if (!f)
        return;
    f->path = folder;
    // Listing again clears the selection, since an old index may now name another file.
    f->files = listsongfiles(folder);
    f->selected = -1;
    Q_EMIT folderChanged(s);
}

void ListPlayer::loadFolders(const QString& defaultFolder, const QString& timedFolder) {
    setFolder(DefaultFolder, defaultFolder);
    setHint(DefaultFolder, QStringLiteral("默认目录") + defaultFolder);
    setFolder(TimedFolder, timedFolder);
    setHint(TimedFolder, QStringLiteral("当前目录") + timedFolder);
}

void ListPlayer::chooseDefaultFolder(const QString& folder) {
    if (folder.isEmpty())
        return;
    setFolder(DefaultFolder, folder);
    setHint(DefaultFolder, QStringLiteral("默认目录") + folder);
    // Only a folder chosen here is written to the settings; setFolder and loadFolders do not write
    // it.
    IniFile(IniFile::settingsPath())
        .writeString(QStringLiteral("System"), QStringLiteral("DefaultMusicPath"), folder);
}

// --- The music list ---

void ListPlayer::getsonglist() {
    // Rows are reloaded, so the old selection is cleared; with no TDM the list stays empty and
    // songsChanged is still emitted.
    m_songs.clear();
    m_songSelected = -1;
    if (TDM* dm = TDM::DM()) {
        TableQuery& q = *dm->Q_filelist;
        q.select();
        for (int r = 0; r < q.recordCount(); ++r) {
            const QSqlRecord rec = q.record(r);
            m_songs.append({rec.value(QStringLiteral("filename")).toString(),
                            rec.value(QStringLiteral("filepath")).toString(),
                            rec.value(QStringLiteral("id")).toInt()});
        }
    }
    Q_EMIT songsChanged();
}

void ListPlayer::addSongs(const QStringList& paths) {
    TDM* dm = TDM::DM();
    if (!dm)
        return;
    bool added = false;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Skips paths whose file name is blank, such as one that ends in a slash.
        if (name.trimmed().isEmpty())
            continue;
        added |= dm->execute(QStringLiteral("insert into filelist (filename, filepath) "
                                            "values (:n, :p)"),
                             {{QStringLiteral("n"), name}, {QStringLiteral("p"), path}});
    }
    // The list is refilled only if at least one insert succeeded, so new rows get their database
    // ids.
    if (added)
        getsonglist();
}

void ListPlayer::deleteSong() {
    TDM* dm = TDM::DM();
    const int sel = m_songSelected;
    if (!dm || sel < 0)
        return;
    // Deletes by the id of the selected row, then drops that row in place instead of reloading the
    // table.
    dm->execute(QStringLiteral("delete from filelist where id=:a"),
                {{QStringLiteral("a"), m_songs.at(sel).id}});
    dm->Q_filelist->select();
    m_songs.removeAt(sel);
    m_songSelected = -1;
    Q_EMIT songsChanged();
}

void ListPlayer::deleteAllSongs() {
    TDM* dm = TDM::DM();
    // The question is asked only when the table has rows.
    if (!dm || dm->Q_filelist->recordCount() == 0 ||
        !askyesno(QStringLiteral("真的要删除全部列表?")))
        return;
    dm->execute(QStringLiteral("delete from filelist"));
    dm->Q_filelist->select();
    m_songs.clear();
    m_songSelected = -1;
    Q_EMIT songsChanged();
}

// --- Starts by hand ---

void ListPlayer::setFlags(bool sequential, bool random) {
    m_sequential = sequential;
    m_randomFlag = random;
    if (sequential || random)
        m_timer2.start();
    else
        m_timer2.stop();
}

void ListPlayer::clearFlags() {
    setFlags(false, false);
}

int ListPlayer::draw(int count) {
    // A count of 0 gives 0; otherwise the draw is clamped: a draw of 7 with count 5 gives 4.
    return count > 0 ? std::clamp(m_random(count), 0, count - 1) : 0;
}

QString ListPlayer::folderText(Source s, const char* mode) {
    return QString::fromUtf8(mode) +
           (s == MusicList    ? QStringLiteral("-音乐列表")
            : s == DefaultFolder ? QStringLiteral("-默认目录")
                                 : QStringLiteral("-指定目录"));
}

void ListPlayer::playByHand(Source s, bool folderVolume) {
    const int volume = m_player.volumePosition();
    // The volume is stored as the entry volume, which Timer2Timer uses for the songs that follow.
    if (folderVolume)
        m_player.setcurrententryvolume(volume);
    m_player.bassplay(pathAt(s, m_index), volume);
    m_player.setmanualplay();
}

void ListPlayer::playSingle(Source s) {
    if (count(s) == 0)
        return;
    const int volume = m_player.volumePosition();
    // The music list plays its selected song; with nothing selected, pathAt(-1) is empty and only
    // the warning is shown.
    if (s == MusicList) {
        const QString path = pathAt(s, m_songSelected);
        if (!fileExists(path)) {
            showwarn(path + kMissing);
            return;
        }
        m_player.setmanualplayflag(true);
        clearFlags();
        m_player.setStatus(1, folderText(s, "单曲播放"));
        m_player.setmanualplay();
        m_player.bassplay(path, volume);
        return;
    }
    // A folder starts from its selected file, or from the first file when none is selected.
    m_index = std::max(0, selected(s));
    clearFlags();
    m_player.setmanualplay();
    m_player.setStatus(1, folderText(s, "单曲播放"));
    m_player.setcurrententryvolume(volume);
    m_player.bassplay(pathAt(s, m_index), volume);
}

void ListPlayer::playSingleLoop(Source s) {
    if (count(s) == 0)
        return;
    const int volume = m_player.volumePosition();
    if (s == MusicList) {
        // With no song selected, the player's previous single-loop file is checked and played.
        if (m_songSelected >= 0)
            m_player.setsingleloopfile(pathAt(s, m_songSelected));
    } else {
        m_index = std::max(0, selected(s));
        m_player.setsingleloopfile(pathAt(s, m_index));
    }
    const QString path = m_player.singleloopfile();
    if (!fileExists(path)) {
        showwarn(path + kMissing);
        return;
    }
    m_player.setLabel31Visible(true);
    clearFlags();
    m_player.setTimer5Active(false);
    m_player.setCycleTimerActive(true);
    m_player.setStatus(1, folderText(s, "单曲循环"));
    m_player.setmanualplay();
    m_player.setsingleloop(true);
    if (s != MusicList)
        m_player.setcurrententryvolume(volume);
    m_player.bassplay1(path, volume);
}

void ListPlayer::playInOrder(Source s) {
    if (count(s) == 0)
        return;
    m_player.setmanualplayflag(true);
    m_source = s;
    if (s == MusicList) {
        // With nothing selected, the index left by the last list play is kept.
        if (m_songSelected >= 0)
            m_index = m_songSelected;
        // After deletions the index may lie beyond the list: start again.
        if (m_index >= count(s) || m_index < 0)
            m_index = 0;
    } else {
        m_index = std::max(0, selected(s));
    }
    select(s, m_index);
    setFlags(true, false);
    m_player.setStatus(1, folderText(s, "顺序播放"));
    playByHand(s, s != MusicList);
}

void ListPlayer::playAtRandom(Source s) {
    if (count(s) == 0)
        return;
    m_player.setmanualplayflag(true);
    setFlags(false, true);
    m_source = s;
    m_index = draw(count(s));
    select(s, m_index);
    m_player.setStatus(1, folderText(s, "随机播放"));
    playByHand(s, s != MusicList);
}

void ListPlayer::previous(Source s) {
    // Previous and next work only in the folders.
    if (s == MusicList || count(s) == 0)
        return;
    m_source = s;
    m_player.setmanualplayflag(true);
    // No wrap at the start: index 0 stays 0, unlike next.
    m_index = std::clamp(m_index - 1, 0, count(s) - 1);
    select(s, m_index);
    setFlags(true, false);
    playByHand(s, true);
}

void ListPlayer::next(Source s) {
    if (s == MusicList || count(s) == 0)
        return;
    m_player.setmanualplayflag(true);
    m_source = s;
    // Wraps to 0 after the last file or from a negative index; for example, with count 3, index 2
    // goes to 0.
    m_index = m_index + 1 >= count(s) || m_index < 0 ? 0 : m_index + 1;
    select(s, m_index);
    setFlags(true, false);
    playByHand(s, true);
}

// --- Timed starts and the advance ---

void ListPlayer::playTimed(const PlayEntry& entry) {
    const int volume = entryvolume(entry.voice);
    // A folder entry's path starts with "目录", followed by the folder.
    const bool folderEntry = entry.filepath.left(2) == QStringLiteral("目录");
    const bool inOrder = entry.playmodel == QStringLiteral("顺序播放");
    // Only in-order entries set list loop; random entries keep the value from before.
    if (inOrder)
        m_listLoop = entry.dumpplay == QStringLiteral("√");
    const Source s = folderEntry ? TimedFolder : MusicList;
    if (folderEntry) {
        const QString folder = entryFolder(entry.filepath);
        setFolder(TimedFolder, folder);
        setHint(TimedFolder, (inOrder ? QStringLiteral("播放目录") : QStringLiteral("当前目录")) +
                                 folder);
    }
    // An empty source returns after the folder is set up, leaving the flags and Timer2 as they
    // were.
    if (count(s) == 0)
        return;
    m_source = s;
    setFlags(inOrder, !inOrder);
    // In-order timed starts always begin at the first item, whatever was selected.
    m_index = inOrder ? 0 : draw(count(s));
    // Only the music list shows a selection; the timed folder's selection stays -1 after
    // setFolder.
    if (s == MusicList)
        select(s, m_index);
    m_player.setcurrententryvolume(volume);
    m_player.bassplay(pathAt(s, m_index), volume);
    if (inOrder && folderEntry) {
        m_player.setStopEnabled(true);
        m_player.setPauseEnabled(true);
        m_player.setPlayEnabled(false);
        m_player.setLabel31Visible(true);
        m_player.setTimer5Active(false);
        m_player.setsingleloop(false);
        m_player.setCycleTimerActive(true);
    }
    // Timer2Timer stops advancing once this end time has passed.
    m_player.setcurrentendtime(entry.endtime);
}

void ListPlayer::Timer2Timer() {
    const int n = count(m_source);
    // The song counts as ended only when the progress bar has reached its maximum.
    const bool ended = m_player.progressPosition() == m_player.progressMaximum();
    if (timeText() > m_player.currentendtime() || !ended)
        return;
    // Every song that follows uses the entry volume stored at the start.
    const int volume = m_player.currententryvolume();
    auto play = [&](int index) {
        const QString path = pathAt(m_source, index);
        if (!fileExists(path))
            return; // skipped: the next tick moves on
        select(m_source, index);
        m_player.bassplay(path, volume);
    };
    if (m_sequential) {
        if (m_index < n - 1) {
            play(++m_index);
        } else {
            // The first item is selected even when playback stops.
            select(m_source, 0);
            // The list wraps when list loop is on or the list was started by hand; otherwise
            // playback stops.
            if (m_listLoop || m_player.manualplay()) {
                m_index = 0;
                play(0);
            } else {
                m_player.mp3_stopClick();
            }
        }
    } else if (m_randomFlag) {
        // The same index may be drawn again.
        m_index = draw(n);
        select(m_source, m_index);
        play(m_index);
    }
}
