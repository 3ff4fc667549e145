#pragma once

#include "TableQuery.h"

// The entries of one timetable (table sch_det), ordered by start time and, for
// equal start times, by id. Editable row by row; every posted row passes the
// entry rule.
class EntryQuery : public TableQuery {
    Q_OBJECT
  public:
    static const QString statement;

    explicit EntryQuery(const QSqlDatabase& db, QObject* parent = nullptr);

    // Reads the entries of the timetable called name. The name is bound as a
    // parameter, never pasted into the statement.
    bool openEntries(const QString& name);
    void close();
    bool isOpen() const { return m_open; }
    QString timetable() const { return m_name; }

  public Q_SLOTS:
    // Re-reads the entries of the same timetable; false while closed.
    bool select() override;

  private:
    QString m_name;
    bool m_open = false;
};
