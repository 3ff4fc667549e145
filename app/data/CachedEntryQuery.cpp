/*
 * Keeps all edits in the model's cache. The edit strategy stays OnManualSubmit, and the three
 * table writers return false, so a submit writes nothing. setData and removeRows emit edited after
 * the base call succeeds.
 */
#include "CachedEntryQuery.h"

CachedEntryQuery::CachedEntryQuery(const QSqlDatabase& db, QObject* parent)
    : EntryQuery(db, parent) {
    // Calls the base class directly, because this class's own setEditStrategy does nothing.
    QSqlTableModel::setEditStrategy(OnManualSubmit);
}

void CachedEntryQuery::setEditStrategy(EditStrategy) {}

bool CachedEntryQuery::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!EntryQuery::setData(index, value, role))
        return false;
    // Changes in other roles are stored but do not emit edited.
    if (role == Qt::EditRole)
        Q_EMIT edited();
    return true;
}

bool CachedEntryQuery::removeRows(int row, int count, const QModelIndex& parent) {
    if (!EntryQuery::removeRows(row, count, parent))
        return false;
    Q_EMIT edited();
    return true;
}

bool CachedEntryQuery::updateRowInTable(int, const QSqlRecord&) {
    return false;
}
bool CachedEntryQuery::insertRowIntoTable(const QSqlRecord&) {
    return false;
}
bool CachedEntryQuery::deleteRowFromTable(int) {
    return false;
}
