/*
 * Presents the entries query as a fixed sixteen-column grid. Column No counts rows from 1, the
 * other columns map to the query's columns by field name, and rows the query has marked deleted
 * are hidden. m_rows holds the source rows that are shown, in ascending order, so a binary search
 * gives both the place of a shown row and where a hidden one would go. Each source signal goes
 * through a handler that keeps m_rows in step with the change it announces. Check columns appear
 * as check boxes and are written as -1 or 0; read-only and protected modes restrict editing
 * through flags().
 */
#include "EntryGridModel.h"

#include <QSqlTableModel>

#include <algorithm>

namespace {

// Indexed by grid column number; the order must match titles below and the column widths EntryGrid
// sets by position.
const char* const fields[EntryGridModel::ColumnCount] = {
    "id",       "name",   "playtime", "endtime", "filepath",  "Monday",   "Tuesday", "Wednesday",
    "Thursday", "Friday", "Saturday", "Sunday",  "playmodel", "dumpplay", "weather", "voice"};

const QStringList titles = {
    QStringLiteral("No"),       QStringLiteral("主题"),       QStringLiteral("播放时间"),
    QStringLiteral("结束时间"), QStringLiteral("歌曲或列表"), QStringLiteral("一"),
    QStringLiteral("二"),       QStringLiteral("三"),         QStringLiteral("四"),
    QStringLiteral("五"),       QStringLiteral("六"),         QStringLiteral("日"),
    QStringLiteral("播放方式"), QStringLiteral("循环"),       QStringLiteral("播放环境"),
    QStringLiteral("音量")};

// Any nonzero number reads as yes, so a stored -1, a 1 and bool true all count as checked.
bool yes(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toLongLong() != 0;
}

} // namespace

EntryGridModel::EntryGridModel(QObject* parent) : QAbstractProxyModel(parent) {}

// Order matters: the first entry is shown for any stored weather the list lacks, an empty one
// included.
const QStringList& EntryGridModel::weathers() {
    static const QStringList list = {QStringLiteral("全天侯"), QStringLiteral("仅晴天"),
                                     QStringLiteral("仅雨天")};
    return list;
}

QString EntryGridModel::field(int column) {
    return column >= 0 && column < ColumnCount ? QLatin1String(fields[column]) : QString();
}

QSqlTableModel* EntryGridModel::entries() const {
    return qobject_cast<QSqlTableModel*>(sourceModel());
}

bool EntryGridModel::isDeletedRow(const QAbstractItemModel& entries, int row) {
    // The query marks a deleted row it still holds with "!" in its row header.
    return entries.headerData(row, Qt::Vertical).toString() == QLatin1String("!");
}

// Rebuilds the list from scratch. It is only called inside a reset or a layout change, where views
// already expect every row number to change.
void EntryGridModel::remap() {
    m_rows.clear();
    if (QAbstractItemModel* src = sourceModel())
        for (int r = 0; r < src->rowCount(); ++r)
            if (!isDeletedRow(*src, r))
                m_rows << r;
}

void EntryGridModel::setSourceModel(QAbstractItemModel* source) {
    // The reset spans the disconnection and the reconnection, so no view sees rows of the old
    // source while the new one is installed.
    beginResetModel();
    // Only the connections made here are dropped; other connections to the source stay.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto fwd = [this, source](auto signal, auto slot) {
            m_connections << connect(source, signal, this, slot);
        };
        fwd(&QAbstractItemModel::modelAboutToBeReset, [this] { beginResetModel(); });
        fwd(&QAbstractItemModel::modelReset, [this] {
            remap();
            endResetModel();
        });
        fwd(&QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
        fwd(&QAbstractItemModel::rowsAboutToBeRemoved,
            [this](const QModelIndex&, int first, int last) {
                sourceRowsAboutToBeRemoved(first, last);
            });
        fwd(&QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); });
        fwd(&QAbstractItemModel::layoutAboutToBeChanged,
            [this] { Q_EMIT layoutAboutToBeChanged(); });
        fwd(&QAbstractItemModel::layoutChanged, [this] {
            remap();
            Q_EMIT layoutChanged();
        });
        fwd(&QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to) {
                sourceDataChanged(from, to);
            });
        // A vertical header change is how the query marks or unmarks a deleted row, so it can add
        // or remove grid rows.
        fwd(&QAbstractItemModel::headerDataChanged, [this](Qt::Orientation o, int first, int last) {
            if (o == Qt::Vertical)
                sourceRowsMarked(first, last);
        });
    }
    remap();
    endResetModel();
}

int EntryGridModel::proxyRow(int sourceRow) const {
    // This is a binary search on the ascending m_rows. It returns the position of sourceRow if it
    // is shown, or else where it would be inserted. With m_rows {0,2,5}, source row 3 gives 2, row
    // 5 gives 2 and row 9 gives 3.
    return int(std::lower_bound(m_rows.begin(), m_rows.end(), sourceRow) - m_rows.begin());
}

void EntryGridModel::sourceRowsInserted(int first, int last) {
    const int count = last - first + 1;
    // Shown rows at or after first move down by count before the new rows go in, so the list stays
    // ascending. With {0,2,5} and two rows inserted at 2, at is 1; the list becomes {0,4,7}, then
    // {0,2,3,4,7}. New rows are always shown.
    const int at = proxyRow(first);
    for (int i = at; i < m_rows.size(); ++i)
        m_rows[i] += count;
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.insert(at + i, first + i);
    endInsertRows();
}

void EntryGridModel::sourceRowsAboutToBeRemoved(int first, int last) {
    // The shown rows within first..last occupy positions from up to but not including to; when
    // none is shown, nothing is signalled. With {0,2,5} and removal of rows 1 to 3, from is 1 and
    // to is 2, so only source row 2 leaves.
    const int from = proxyRow(first), to = proxyRow(last + 1);
    if (to > from) {
        beginRemoveRows(QModelIndex(), from, to - 1);
        m_rows.remove(from, to - from);
        endRemoveRows();
    }
}

void EntryGridModel::sourceRowsRemoved(int first, int last) {
    // The removed rows already left m_rows before this runs; every later row moves up by count.
    // Continuing the example, {0,5} becomes {0,2}.
    const int count = last - first + 1;
    for (int i = proxyRow(first); i < m_rows.size(); ++i)
        m_rows[i] -= count;
}

// For each row, being shown is compared with being marked deleted. A newly deleted row leaves the
// grid, a restored row returns at its sorted place, and any other shown row only gets its header
// repainted.
void EntryGridModel::sourceRowsMarked(int first, int last) {
    QAbstractItemModel* src = sourceModel();
    for (int r = first; r <= last && r < src->rowCount(); ++r) {
        const int at = proxyRow(r);
        const bool shown = at < m_rows.size() && m_rows[at] == r;
        const bool deleted = isDeletedRow(*src, r);
        if (shown && deleted) {
            beginRemoveRows(QModelIndex(), at, at);
            m_rows.removeAt(at);
            endRemoveRows();
        } else if (!shown && !deleted) {
            beginInsertRows(QModelIndex(), at, at);
            m_rows.insert(at, r);
            endInsertRows();
        } else if (shown) {
            Q_EMIT headerDataChanged(Qt::Vertical, at, at);
        }
    }
}

void EntryGridModel::sourceDataChanged(const QModelIndex& from, const QModelIndex& to) {
    if (!from.isValid() || !to.isValid())
        return;
    // Row numbers and mapped columns: simplest to repaint the whole rows.
    const int a = proxyRow(from.row()), b = proxyRow(to.row() + 1) - 1;
    if (a <= b)
        Q_EMIT dataChanged(index(a, 0), index(b, ColumnCount - 1));
}

int EntryGridModel::sourceRow(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : -1;
}

void EntryGridModel::setReadOnly(bool on) {
    m_readOnly = on;
}

void EntryGridModel::setProtected(bool on) {
    if (m_protected == on)
        return;
    m_protected = on;
    // Repaints the file and play-mode columns so the delegate's shading follows the flag; an empty
    // grid has no index to signal.
    if (rowCount() > 0)
        for (int c : {int(FilePath), int(PlayModel)})
            Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

int EntryGridModel::sourceColumn(int column) const {
    const QSqlTableModel* src = entries();
    if (!src || column < 0 || column >= ColumnCount)
        return -1;
    // The field is looked up by name on each call, so the mapping holds whatever the query's
    // column order. A field the table lacks gives -1, and that cell maps to nothing.
    return src->fieldIndex(QLatin1String(fields[column]));
}

QModelIndex EntryGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex EntryGridModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int EntryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : int(m_rows.size());
}

int EntryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex EntryGridModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    const int c = sourceColumn(proxyIndex.column());
    const int r = sourceRow(proxyIndex.row());
    return c < 0 || r < 0 ? QModelIndex() : sourceModel()->index(r, c);
}

QModelIndex EntryGridModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return QModelIndex();
    const int r = proxyRow(sourceIndex.row());
    // A source row hidden as deleted, or a source column that no grid column maps to, has no place
    // in the grid.
    if (r >= m_rows.size() || m_rows[r] != sourceIndex.row())
        return QModelIndex();
    for (int c = 0; c < ColumnCount; ++c)
        if (sourceColumn(c) == sourceIndex.column())
            return index(r, c);
    return QModelIndex();
}

QVariant EntryGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !sourceModel())
        return QVariant();
    const int col = index.column();
    // No is computed rather than stored: it is the grid position counting from 1, so it renumbers
    // as rows are hidden or restored.
    if (col == No) {
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
        return QVariant();
    }
    const QVariant value = sourceModel()->data(mapToSource(index), Qt::EditRole);
    // A check column returns no display text, so the stored -1 or 0 is not drawn beside the box.
    if (isCheckColumn(col)) {
        if (role == Qt::CheckStateRole)
            return yes(value) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return value;
        return QVariant();
    }
    if (col == Weather && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QString w = value.toString();
        return weathers().contains(w) ? w : weathers().first();
    }
    return sourceModel()->data(mapToSource(index), role);
}

bool EntryGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !sourceModel() ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex src = mapToSource(index);
    if (isCheckColumn(index.column())) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // A click arrives as CheckStateRole and a typed or copied value as EditRole; either way
        // the query receives -1 or 0, the form the Yes/No columns hold.
        const bool on = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : yes(value);
        return sourceModel()->setData(src, on ? -1 : 0, Qt::EditRole);
    }
    if (role != Qt::EditRole)
        return false;
    return sourceModel()->setData(src, value, Qt::EditRole);
}

bool EntryGridModel::setFilePath(int row, const QString& path) {
    if (!sourceModel() || m_readOnly || row < 0 || row >= rowCount())
        return false;
    // This bypasses flags(), so read-only mode stops it but protected mode does not.
    return sourceModel()->setData(mapToSource(index(row, FilePath)), path, Qt::EditRole);
}

bool EntryGridModel::isRowDirty(int row) const {
    const QSqlTableModel* src = entries();
    const int r = sourceRow(row);
    if (!src || r < 0)
        return false;
    // The query answers per field: an edited row is dirty in its edited fields.
    for (int c = 0; c < src->columnCount(); ++c)
        if (src->isDirty(src->index(r, c)))
            return true;
    return false;
}

Qt::ItemFlags EntryGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !sourceModel())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    // Read-only mode, the computed No column and protected columns leave the cell selectable but
    // never editable.
    if (m_readOnly || col == No || (m_protected && isProtectedColumn(col)))
        return f;
    // The query decides whether the row may change now (not while another
    // row waits to be posted).
    if (!(sourceModel()->flags(mapToSource(index)) & Qt::ItemIsEditable))
        return f;
    return f | (isCheckColumn(col) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant EntryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return titles.at(section);
        return QVariant();
    }
    // Vertical headers come from the query row that the grid row maps to.
    return QAbstractProxyModel::headerData(section, orientation, role);
}
