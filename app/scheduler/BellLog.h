#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSqlError;

// One bell the trigger loop dispatched or kept silent on purpose.
struct BellRecord {
    enum Outcome { Rung = 0, Failed = 1, Skipped = 2 };
    enum Reason {
        NoReason = 0,
        MissingFile,
        Undecodable,
        NoOutputDevice,
        Holiday,
        WeatherMode,
        BellsPaused,
        NotRunning,
        StationUnreachable
    };
    QDateTime when; // local time of the dispatch or skip
    QString timetable, subject, target;
    QString entryId; // the entry's id as text (today's grid column 15)
    QString start;   // the entry's start "hh:nn:ss"
    Outcome outcome = Rung;
    Reason reason = NoReason;
};

// The bell log in the table belllog of draft.dat: what rang, what failed and
// what was kept silent, and why, for the caretakers' question "did the 10:00
// bell ring yesterday?". The day and time stored are the date and time of day
// of `when` as given (the clock's own), as the trigger loop compares them.
class BellLog : public QObject {
    Q_OBJECT
  public:
    static constexpr int KeepDays = 400;

    // Uses the data module's connection; without one nothing is stored or found.
    explicit BellLog(QObject* parent = nullptr);
    ~BellLog() override; // writes what is still queued

    // Queues the record; it is written on a later turn of the event loop (a
    // zero-time single shot), never inside the caller, so that writing the
    // log never delays a bell.
    void record(const BellRecord& r);
    // Writes what is queued now (tests, exit).
    void flush();
    int queued() const { return m_queue.size(); }

    // The records of those days, both included, oldest first (day, time,
    // order of recording); queued ones included.
    QList<BellRecord> recordsBetween(const QDate& from, const QDate& to) const;
    // key() of every record of that day, queued ones included, so that a
    // restarted program does not log a bell twice.
    QSet<QString> keysOn(const QDate& day) const;
    static QString key(const QString& entryId, const QString& start);
    // Deletes the records of the days more than KeepDays before today.
    void prune(const QDate& today);

    static QString outcomeText(BellRecord::Outcome outcome);
    static QString reasonText(BellRecord::Reason reason);
    // The columns as the log window and the CSV file show them.
    static QStringList headers();
    static QStringList texts(const BellRecord& r);

    // CSV: UTF-8 with a byte-order mark (spreadsheets open Chinese text
    // right), a header row, RFC 4180 quoting, CRLF lines. Written atomically;
    // false and the platform's error text on failure, the old file left whole.
    static bool writeCsv(const QString& path, const QList<BellRecord>& records, QString* error);

  private:
    // The error goes to the error report once in the life of the log: a
    // broken log must not nag at every bell.
    void fail(const QSqlError& e) const;

    QList<BellRecord> m_queue;
    QTimer m_writer;
    mutable bool m_reported = false;
};
