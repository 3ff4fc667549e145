/*
 * A proxy over a TableQuery that shapes how the holiday grid and the override grid show and edit
 * rows. Fixed tables give each kind its shown fields, titles and widths. data, flags and setData
 * find their columns by field name on each call, through column(), so they follow the query's
 * field order. The id column shows row numbers, the mp3 column shows a check box stored as -1 or
 * 0, and the date column takes only real dates. Editing stays off until setEditable(true), and
 * deleterow asks first, posts any pending edit and reads the rows again.
 */
#include "HolidayGridModel.h"

#include "base/FunctionUnit.h"
#include "data/TableQuery.h"

#include <QDate>
#include <QSqlRecord>

namespace {
struct Shown {
    const char* field;
    const char* title;
    int width;
};
// The order of the entries is the order of shownColumns() and the position width() takes.
const Shown HolidayColumns[] = {
    {"id", "No", 30}, {"date", "日期", 62}, {"remark", "备注", 105}, {"mp3", "不播音", 42}};
const Shown OverrideColumns[] = {
    {"id", "No", 38}, {"pdate", "日期", 80}, {"playweek", "播放星期音乐", 108}};

// This gives nullptr for a field that is not listed, and headerData then shows the raw field name.
template <size_t N> const Shown* find(const Shown (&list)[N], const QString& field) {
    for (const Shown& s : list)
        if (field == QLatin1String(s.field))
            return &s;
    return nullptr;
}
} // namespace

HolidayGridModel::HolidayGridModel(Kind kind, TableQuery* query, QObject* parent)
    : QIdentityProxyModel(parent), m_kind(kind) {
    setSourceModel(query);
}

TableQuery* HolidayGridModel::query() const {
    return static_cast<TableQuery*>(sourceModel());
}

// It gives -1 when there is no query or no such field. The checks below test c >= 0, so -1 never
// matches.
int HolidayGridModel::column(const char* name) const {
    return query() ? query()->fieldIndex(QLatin1String(name)) : -1;
}

void HolidayGridModel::setEditable(bool on) {
    if (m_editable == on)
        return;
    m_editable = on;
    // Every cell is marked changed, so attached views refresh after the switch. Nothing is emitted
    // when there are no rows.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QList<int> HolidayGridModel::shownColumns() const {
    QList<int> columns;
    if (m_kind == Holidays)
        for (const Shown& s : HolidayColumns)
            columns << column(s.field);
    else
        for (const Shown& s : OverrideColumns)
            columns << column(s.field);
    return columns;
}

// A position outside the table gives 0. For example, width(Holidays, 2) is 105, and
// width(Overrides, 3) is 0.
int HolidayGridModel::width(Kind kind, int position) {
    if (kind == Holidays)
        return position >= 0 && position < 4 ? HolidayColumns[position].width : 0;
    return position >= 0 && position < 3 ? OverrideColumns[position].width : 0;
}

int HolidayGridModel::dateColumn() const {
    return column(m_kind == Holidays ? "date" : "pdate");
}

bool HolidayGridModel::isDateColumn(int c) const {
    return c >= 0 && c == dateColumn();
}

bool HolidayGridModel::isYesNoColumn(int c) const {
    return m_kind == Holidays && c >= 0 && c == column("mp3");
}

QVariant HolidayGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The row's place is shown instead of the stored id, so row 0 shows 1. Other roles give
    // nothing.
    if (index.column() == column("id"))
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    if (isYesNoColumn(index.column())) {
        // Any nonzero stored value counts as on, so -1 shows as Checked. The display role gets
        // nothing, so only the check box is seen.
        const bool on = QIdentityProxyModel::data(index, Qt::EditRole).toInt() != 0;
        if (role == Qt::CheckStateRole)
            return on ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? QVariant(on) : QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

bool HolidayGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Whatever flags() does not allow is refused, so a grid that is not editable changes nothing.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (isYesNoColumn(index.column())) {
        const bool on = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
        // A check box click arrives as CheckStateRole with Qt::Checked, and an editor's change
        // arrives as a bool. Both are stored as -1 for on and 0 for off.
        return QIdentityProxyModel::setData(index, on ? -1 : 0, Qt::EditRole);
    }
    if (role != Qt::EditRole)
        return false;
    if (isDateColumn(index.column())) {
        // A QDate value is taken as it is; text is trimmed and parsed as yyyy-MM-dd. Text that
        // does not parse, or names no real day, gives an invalid date, so the edit is refused with
        // a warning.
        const QDate date =
            value.typeId() == QMetaType::QDate
                ? value.toDate()
                : QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            // A row without a real date would never be found again.
            showwarn(QStringLiteral("日期不对，请按 yyyy-mm-dd 输入"));
            return false;
        }
        // Stored as ISO text, so dates given as QDate and dates typed in end up in the same form.
        return QIdentityProxyModel::setData(index, date.toString(Qt::ISODate), role);
    }
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags HolidayGridModel::flags(const QModelIndex& index) const {
    // The base flags lose edit and check first, so only the rules below can grant them.
    Qt::ItemFlags f =
        QIdentityProxyModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    if (!m_editable || !index.isValid() || index.column() == column("id"))
        return f;
    // In an override row, only the date can be changed.
    if (m_kind == Overrides && !isDateColumn(index.column()))
        return f;
    if (isYesNoColumn(index.column()))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant HolidayGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !query())
        return QIdentityProxyModel::headerData(section, orientation, role);
    // The field is found by section in the query's record, so the titles follow the query's column
    // order.
    const QString field = query()->record().fieldName(section);
    const Shown* s =
        m_kind == Holidays ? find(HolidayColumns, field) : find(OverrideColumns, field);
    return s ? QString::fromUtf8(s->title) : field;
}

bool HolidayGridModel::deleterow(int row) {
    TableQuery* q = query();
    if (!q || row < 0 || row >= q->recordCount())
        return false;
    if (!askyesno(QStringLiteral("真的要删除当前记录？")))
        return false;
    // An edit still pending is posted first (the query deletes nothing while
    // one waits); posting reads the rows again, so the row is found anew.
    const QVariant id = q->data(q->index(row, column("id")));
    if (q->isDirty()) {
        if (!q->submit())
            return false;
        row = q->locate(QStringLiteral("id"), id);
    }
    // A row that locate() did not find comes back below 0 and deletes nothing.
    if (row < 0 || !q->removeRow(row))
        return false;
    // The query keeps a deleted row as a blank until it reads again.
    q->select();
    return true;
}
