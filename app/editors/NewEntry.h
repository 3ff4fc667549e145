#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <utility>

class EntryQuery;
class QSqlRecord;

// One bell entry as the entry editor's form holds it, with the checks of
// "增加列表" and the record it writes.
struct NewEntry {
    enum class Source { File, MusicList, Folder, Text, Radio };

    // The longest station address taken, in bytes of its GBK form: the
    // filepath column holds 150 characters with the two of "电台", and the
    // readers take at most 150 bytes after them.
    static constexpr int MaxAddressBytes = 148;

    QString topic;
    QTime start;
    QTime end;
    std::array<bool, 7> weekdays{}; // Monday first
    Source source = Source::File;
    QString path; // the file, folder or text file chosen; the station's address
    QString playOrder = QStringLiteral("顺序播放");
    bool loop = false;
    QString weather = QStringLiteral("全天侯");
    int volume = 100;

    // The checks in their order; the first that fails shows its message.
    bool check() const;

    // What filepath, playmodel and dumpplay receive for this source.
    QString filepath() const;
    QString playmodel() const;
    bool dumpplay() const;

    // Checks, then appends the entry to q for the timetable and posts it.
    // False when a check failed, when a row still waiting in q could not be
    // posted, or when the record rules or the database refused the new row;
    // a refused new row stays in q for correction.
    bool add(EntryQuery& q, const QString& timetable) const;

    // The form that would add an entry like the stored row r (of sch_det).
    static NewEntry fromRecord(const QSqlRecord& r);

    // The proposed start and end: 30 and 35 minutes from now. Past
    // midnight both are times of the next morning; when only the end would
    // pass midnight it stops at 23:59:59, so the pair stays in order.
    static std::pair<QTime, QTime> defaultTimes(const QDateTime& now);
};
