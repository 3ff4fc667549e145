/*
 * Splits a stored filepath into what should be played and where, using its leading two-character
 * marker, or the whole text for the two music-list names.
 */
#include "EntryTarget.h"

EntryTarget EntryTarget::parse(const QString& filepath) {
    if (filepath.startsWith(QStringLiteral("文件")))
        return {Kind::Text, filepath.mid(2).trimmed()};
    if (filepath.startsWith(QStringLiteral("电台")))
        return {Kind::Radio, filepath.mid(2).trimmed()};
    if (filepath == QStringLiteral("播放音乐列表音乐") ||
        filepath == QStringLiteral("播放列表框音乐"))
        return {Kind::MusicList, QString()};
    if (filepath.startsWith(QStringLiteral("目录")))
        return {Kind::Folder, filepath.mid(2).trimmed()};
    // Anything unmatched, an empty string included, is treated as a plain file path kept
    // untrimmed.
    return {Kind::File, filepath};
}
