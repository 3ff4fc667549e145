#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

class TableQuery;
class EntryQuery;
class CachedEntryQuery;

// The data module: the program's only gateway to draft.dat. Created once at
// start, before any window; owns the connection "Conn1" and the queries that
// all windows share, and the program-wide data-changed and unsaved-changes
// flags.
class TDM : public QObject {
    Q_OBJECT
  public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // The one instance, or null before it is created.
    static TDM* DM();

    // Connects to draft.dat in the program folder and opens the fixed
    // queries. When the file cannot be connected to (missing, not a
    // database) shows "数据连接失败!" once and returns false; the caller then
    // ends the program. A query that cannot open (a table or column missing
    // from an older file) is reported as a database error and leaves it and
    // the queries after it closed; open() still returns true. Never creates
    // the file. Adds the bell log's table to a file made before it.
    bool open();

    QSqlDatabase connection() const;

    // Runs a statement that returns no rows (the deletes of the music list
    // and of a timetable's entries). Parameters are named with or without the
    // leading colon. A database error goes to the error report.
    bool execute(const QString& sql, const QVariantMap& params = QVariantMap());

    // Set by every data change of Q_mp3 and Q_draft; the grids over them also
    // call markDataChanged() when their current row moves.
    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool on) { m_dataChanged = on; }
    void clearDataChanged() { m_dataChanged = false; }
    void markDataChanged() { m_dataChanged = true; }

    // Set when a row of Q_tmptime is edited or deleted.
    bool unsavedChanges() const { return m_unsavedChanges; }
    void setUnsavedChanges(bool on) { m_unsavedChanges = on; }
    void clearUnsavedChanges() { m_unsavedChanges = false; }

    // The shared queries. Opened by open(): Q_history, Q_draft, Q_filelist,
    // Q_holiday, Q_playweek, Q_reminder, Q_scheduling, Q_sch_det. Q_mp3,
    // Q_mp3_1 and Q_tmptime stay closed until a window opens them on a
    // timetable.
    TableQuery* Q_draft = nullptr;      // draft where txtplay=-1, by playtime
    TableQuery* Q_history = nullptr;    // history, newest opendate first
    EntryQuery* Q_mp3 = nullptr;        // entries of one timetable
    TableQuery* Q_filelist = nullptr;   // the music list by filename
    TableQuery* Q_holiday = nullptr;    // holidays by date
    TableQuery* Q_reminder = nullptr;   // tips
    TableQuery* Q_scheduling = nullptr; // timetables by id
    TableQuery* Q_sch_det = nullptr;    // timetables by name
    EntryQuery* Q_mp3_1 = nullptr;
    CachedEntryQuery* Q_tmptime = nullptr; // in-memory copy, never written
    TableQuery* Q_playweek = nullptr;      // date overrides by pdate

  private:
    bool fail();
    bool openQueries(); // false when one did not open (reported)

    bool m_dataChanged = false;
    bool m_unsavedChanges = false;
};
