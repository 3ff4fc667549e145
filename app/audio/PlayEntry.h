#pragma once

#include <QString>

// The fields of one row of today's grid that a timed start reads (grid
// columns 2, 4, 12, 13 and 17).
struct PlayEntry {
    QString endtime; // column 2, "hh:nn:ss"
    QString filepath; // column 4, the target: a file, "文件…", "电台…", "目录…" or the music list
    QString playmodel; // column 12: "单曲播放", "顺序播放" or "随机播放"
    QString dumpplay;  // column 13: "√" when a single file loops until the end time
    QString voice;     // column 17: the entry's volume 0-100 as text
};

// The volume of an entry's volume text: 0-100, and 100 when the text is empty
// or not a number (an entry must not ring silently for want of a volume).
int entryvolume(const QString& voice);

// How a timed start went. NoOutput: the sound had nowhere to go (no output
// device); playing the entry again tries the output afresh. A station is
// Connecting until its sound comes in (then Started) or a try fails
// (Unreachable).
enum class StartOutcome { Started, MissingFile, Unplayable, NoOutput, Connecting, Unreachable };
