#include "EntryQuery.h"

#include "RecordRules.h"
#include "base/FunctionUnit.h"

#include <QSqlError>
#include <QSqlQuery>

const QString EntryQuery::statement =
    QStringLiteral("select * from sch_det where scheduling=:aa order by playtime,id");

EntryQuery::EntryQuery(const QSqlDatabase& db, QObject* parent) : TableQuery(db, parent) {
    setRule(&applyEntryRule);
}

bool EntryQuery::openEntries(const QString& name) {
    m_name = name;
    m_open = true;
    return select();
}

void EntryQuery::close() {
    m_open = false;
    m_name.clear();
    clear();
}

bool EntryQuery::select() {
    if (!m_open)
        return false;
    // QSqlTableModel cannot bind parameters in its own select, so the rows
    // come from a prepared query; the table model around it still knows the
    // table and its key and writes the rows back itself.
    QSqlQuery q(database());
    if (!q.prepare(statement)) {
        setLastError(q.lastError());
        reportDatabaseError();
        return false;
    }
    q.bindValue(QStringLiteral(":aa"), m_name);
    if (!q.exec()) {
        setLastError(q.lastError());
        reportDatabaseError();
        return false;
    }
    beginResetModel();
    setTable(QStringLiteral("sch_det")); // drops the cached edits, as select() does
    QSqlQueryModel::setQuery(std::move(q));
    endResetModel();
    fetchAll();
    return !lastError().isValid();
}
