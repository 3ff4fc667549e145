/*
 * Adapts the main window's Player, plus an optional ListPlayer, to the BellPlayer interface the
 * scheduler calls. A timed start copies the row's end time, target, play mode, loop mark and
 * volume from the grid into a PlayEntry. The constructor's connection ticks a row's mark whenever
 * the player reports that row played. The remaining methods mostly forward straight to the player.
 */
#include "PlayerBells.h"

#include "TodayGrid.h"
#include "audio/ListPlayer.h"
#include "audio/Player.h"

PlayerBells::PlayerBells(Player& player, TodayGrid& grid) : m_player(player), m_grid(grid) {
    // An out-of-range row, such as -1 or one past the end of a shorter grid, is ignored rather
    // than written.
    QObject::connect(&m_player, &Player::rowPlayed, &m_grid, [this](int row) {
        if (row >= 0 && row < m_grid.rowCount())
            m_grid.setCell(row, TodayGrid::Mark, TodayGrid::Ticked);
    });
}

void PlayerBells::playmp3file2(const QString& idText, int row) {
    PlayEntry entry;
    entry.endtime = m_grid.cell(row, TodayGrid::EndTime);
    entry.filepath = m_grid.cell(row, TodayGrid::Target);
    entry.playmodel = m_grid.cell(row, TodayGrid::PlayModel);
    entry.dumpplay = m_grid.cell(row, TodayGrid::Loop);
    entry.voice = m_grid.cell(row, TodayGrid::Voice);
    m_player.playmp3file2(idText, row, entry);
}

void PlayerBells::mp3_stopClick() {
    m_player.mp3_stopClick();
}
void PlayerBells::releaseStream() {
    m_player.releasestream();
}
BellPlayer::Start PlayerBells::startOutcome() {
    return m_player.startOutcome();
}
void PlayerBells::retryStart() {
    m_player.retrystart();
}
bool PlayerBells::manualPlay() const {
    return m_player.manualplay();
}
bool PlayerBells::textReading() const {
    return m_player.textreading();
}
bool PlayerBells::radioPlaying() const {
    return m_player.radio();
}

void PlayerBells::notYetPlayable(const QString& target) {
    m_player.setStatus(3, QStringLiteral("不能播放:") + target);
}

void PlayerBells::readtext(const QString& path, int volume) {
    m_player.readtext(path, true, volume);
}
void PlayerBells::playradio(const QString& address, int volume) {
    m_player.playradio(address, true, volume);
}
void PlayerBells::playMusicListInOrder() {
    // Until setListPlayer() is called, list and folder auditions only set status 3 with the target
    // text; nothing plays.
    if (!m_list)
        return notYetPlayable(QStringLiteral("播放音乐列表音乐"));
    m_list->playInOrder(ListPlayer::MusicList);
}
void PlayerBells::playFolderInOrder(const QString& folder) {
    if (!m_list)
        return notYetPlayable(QStringLiteral("目录") + folder);
    m_list->setFolder(ListPlayer::TimedFolder, folder);
    m_list->playInOrder(ListPlayer::TimedFolder);
}

void PlayerBells::playFileByHand(const QString& path, int volume) {
    // The manual flag is raised first so that the scheduler's tick, which checks manualPlay(),
    // neither stops nor releases this playback.
    m_player.setmanualplayflag(true);
    Q_EMIT m_player.listFlagsCleared();
    m_player.bassplay(path, volume);
    m_player.setStopEnabled(true);
    m_player.setPauseEnabled(true);
}
