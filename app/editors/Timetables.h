#pragma once

#include <QString>
#include <QStringList>

class TDM;

// The timetables of draft.dat and the rules for creating, copying and
// deleting them. A timetable owns its entries only through their name, so a
// name is stored trimmed, is unique and fits the 50 characters of its column.
class Timetables {
  public:
    enum class Outcome {
        Ignored, // empty name: nothing happens, no message
        Exists,
        TooLong,
        Done,
        Failed, // a database error, already reported
    };

    explicit Timetables(TDM& dm);

    static constexpr int NameLength = 50;

    // Opens Q_mp3 on the entries of one timetable; callers pass a trimmed name.
    static bool getgriddata(const QString& name);

    // The delete-row command: when Q_mp3 has rows, asks "确信要删除该记录?"
    // and on Yes deletes the given row. False when nothing was deleted.
    static bool deleterow(int row);

    // The names of all timetables, oldest first.
    QStringList names() const;

    // A new empty timetable ("新建成功!").
    Outcome create(const QString& typed);
    // A new timetable holding a copy of every entry that Q_mp3 holds now
    // ("复制成功!"). Copies are not read aloud: txtplay is false.
    Outcome copy(const QString& typed);
    // Deletes the timetable's entries by name, then its row; no question
    // asked here. Reports "作息时间表已删除!".
    bool remove(const QString& name);

  private:
    Outcome addRow(const QString& name);
    bool copyEntries(const QString& name);

    TDM& m_dm;
};
