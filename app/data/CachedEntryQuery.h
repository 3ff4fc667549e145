#pragma once

#include "EntryQuery.h"

// An in-memory copy of one timetable's entries for today's temporary changes:
// rows may be edited and deleted, but nothing ever reaches the database.
// Re-opening discards the changes.
class CachedEntryQuery : public EntryQuery {
    Q_OBJECT
  public:
    explicit CachedEntryQuery(const QSqlDatabase& db, QObject* parent = nullptr);

    // Stays OnManualSubmit whatever is asked.
    void setEditStrategy(EditStrategy strategy) override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  Q_SIGNALS:
    // A row was edited or deleted.
    void edited();

  protected:
    // submitAll() writes nothing: every change stays in the cache.
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;
};
