#pragma once

#include <QString>

// What an entry's filepath asks to be played, read the way a manual
// audition reads it: a kind marker and the rest, trimmed.
struct EntryTarget {
    enum class Kind { Text, Radio, MusicList, Folder, File };

    Kind kind = Kind::File;
    QString where; // the text file, address or folder; the file path as stored

    static EntryTarget parse(const QString& filepath);
};
