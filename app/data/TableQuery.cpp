#include "TableQuery.h"

#include "base/FunctionUnit.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// Yes/No columns hold -1 and 0, whatever form of true a caller or an editor
// delegate hands over (bool true would be stored as 1 and then missed by
// "where txtplay=-1").
void normaliseYesNo(QSqlRecord& rec) {
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.field(i).metaType().id() != QMetaType::Bool || rec.isNull(i))
            continue;
        const QVariant v = rec.value(i);
        const bool on = v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0;
        rec.setValue(i, on ? -1 : 0);
    }
}

} // namespace

TableQuery::TableQuery(const QSqlDatabase& db, QObject* parent) : QSqlTableModel(parent, db) {
    setEditStrategy(OnRowChange);
}

bool TableQuery::openTable(const QString& table, const QString& filter, const QString& orderBy) {
    setTable(table);
    if (record().isEmpty())
        return false;
    setFilter(filter);
    m_orderBy = orderBy;
    return select();
}

int TableQuery::recordCount() {
    fetchAll();
    return rowCount();
}

void TableQuery::fetchAll() {
    // A closed query (a table missing from an older file) says it could
    // fetch more for ever; stop when a fetch brings nothing.
    while (canFetchMore()) {
        const int before = rowCount();
        fetchMore();
        if (rowCount() == before)
            break;
    }
}

bool TableQuery::select() {
    const bool ok = QSqlTableModel::select();
    fetchAll();
    return ok;
}

int TableQuery::locate(const QString& column, const QVariant& value) {
    const int col = fieldIndex(column);
    if (col < 0)
        return -1;
    const int n = recordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant v = data(index(r, col));
        if (!v.isNull() && v == value)
            return r;
    }
    return -1;
}

QString TableQuery::orderByClause() const {
    if (m_orderBy.isEmpty())
        return QSqlTableModel::orderByClause();
    return QStringLiteral("ORDER BY ") + m_orderBy;
}

std::optional<QSqlRecord> TableQuery::prepareRow(const QSqlRecord& values) {
    QSqlRecord rec(values);
    normaliseYesNo(rec);
    if (!m_rule)
        return rec;
    const QSqlRecord before(rec);
    if (const auto refused = m_rule(rec)) {
        // One warning and no error report: the post is cancelled silently
        // and the row keeps the user's values for correction.
        setLastError(QSqlError(*refused, QString(), QSqlError::StatementError));
        showwarn(*refused);
        return std::nullopt;
    }
    // What the rule changed is written with the row.
    for (int i = 0; i < rec.count(); ++i)
        if (rec.isNull(i) != before.isNull(i) || rec.value(i) != before.value(i))
            rec.setGenerated(i, true);
    return rec;
}

void TableQuery::reportDatabaseError() {
    const QSqlError e = lastError();
    reporterror(e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

bool TableQuery::updateRowInTable(int row, const QSqlRecord& values) {
    const auto rec = prepareRow(values);
    if (!rec)
        return false;
    if (!QSqlTableModel::updateRowInTable(row, *rec)) {
        reportDatabaseError();
        return false;
    }
    return true;
}

bool TableQuery::insertRowIntoTable(const QSqlRecord& values) {
    const auto rec = prepareRow(values);
    if (!rec)
        return false;
    if (!QSqlTableModel::insertRowIntoTable(*rec)) {
        reportDatabaseError();
        return false;
    }
    return true;
}

bool TableQuery::deleteRowFromTable(int row) {
    if (!QSqlTableModel::deleteRowFromTable(row)) {
        reportDatabaseError();
        return false;
    }
    return true;
}
