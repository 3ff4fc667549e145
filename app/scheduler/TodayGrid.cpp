/*
 * Keeps today's rows as text cells behind a read-only table model, and beside each row a Facts
 * record that turns its start, end, weekday, weather and mark cells into integers and bits the
 * trigger loop tests each second. Changes go through setRows or setCell, which keep m_facts in
 * step and raise the revision. A start or end change only marks the merged spans stale, and
 * anyWindowOpenAt rebuilds them on its next call. Marks survive refills through m_handled.
 */
#include "TodayGrid.h"

#include "TimeOrder.h"

#include <algorithm>
#include <climits>

namespace {

struct ColumnLayout {
    const char* header;
    int width;
};

// Indexed by column number, so its order must match the Column enum; a width of -1 hides Id and
// Spare.
constexpr ColumnLayout Layout[TodayGrid::ColumnCount] = {
    {"", 20},   {"开始时间", 64}, {"结束时间", 64}, {"主题", 140}, {"歌曲或列表", 238},
    {"一", 20}, {"二", 20},       {"三", 20},       {"四", 20},    {"五", 20},
    {"六", 20}, {"日", 20},       {"播放方式", 66}, {"循环", 32},  {"环境", 48},
    {"id", -1}, {"", -1},         {"音量", 32},
};

} // namespace

const QString TodayGrid::Ticked = QStringLiteral("√");
const QString TodayGrid::Excluded = QStringLiteral("×");

TodayGrid::TodayGrid(QObject* parent) : QAbstractTableModel(parent) {}

QString TodayGrid::columnHeader(int column) {
    if (column < 0 || column >= ColumnCount)
        return QString();
    return QString::fromUtf8(Layout[column].header);
}

int TodayGrid::columnWidth(int column) {
    if (column < 0 || column >= ColumnCount)
        return -1;
    return Layout[column].width;
}

// Sunday (1) is the last column, 11; Monday (2) to Saturday (7) map to 5 … 10, so 4 gives 7.
int TodayGrid::weekdayColumn(int d) {
    return d == 1 ? 11 : d + 3;
}

int TodayGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TodayGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TodayGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_rows[index.row()][index.column()];
}

QVariant TodayGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return columnHeader(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return QVariant();
    }
}

Qt::ItemFlags TodayGrid::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Every value is stored as its text; true comes back even when setCell finds the cell unchanged
// and does nothing.
bool TodayGrid::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

namespace {
// Id 7 starting at "08:00:00" gives "7|08:00:00"; a new start text makes a new key, so a moved
// entry is not found here.
QString handledKey(const TodayGrid::Row& row) {
    return row[TodayGrid::Id] + QLatin1Char('|') + row[TodayGrid::PlayTime];
}
} // namespace

void TodayGrid::rememberHandled(int row) {
    const Row& r = m_rows[row];
    // An empty mark is not stored; a later call with the same key overwrites the earlier mark.
    if (!r[Mark].isEmpty())
        m_handled.insert(handledKey(r), r[Mark]);
}

void TodayGrid::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // Marks are put back before the facts are computed, so marked() already sees them.
    if (!m_handled.isEmpty())
        for (Row& r : m_rows)
            if (auto it = m_handled.constFind(handledKey(r)); it != m_handled.cend())
                r[Mark] = *it;
    m_facts.clear();
    m_facts.reserve(m_rows.size());
    for (const Row& r : std::as_const(m_rows))
        m_facts.push_back(factsOf(r));
    m_spansStale = true;
    ++m_revision;
    endResetModel();
}

void TodayGrid::setCell(int row, int column, const QString& text) {
    QString& c = m_rows[row][column];
    // An unchanged text raises neither the revision nor dataChanged.
    if (c == text)
        return;
    c = text;
    ++m_revision;
    updateFacts(row, column);
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

TodayGrid::Facts TodayGrid::factsOf(const Row& row) {
    Facts f;
    f.marked = !row[Mark].isEmpty();
    // Start "08:00:00" and end "08:00:30" give openFrom 28801 (seconds 0 … 28800 have texts up to
    // the start), openUntil 28830 and passedFrom 28831: the window is open at seconds 28801 …
    // 28829.
    f.openFrom = timesupto(row[PlayTime]);
    f.openUntil = timesbefore(row[EndTime]);
    f.passedFrom = timesupto(row[EndTime]);
    // Bits 1 … 7 are used, bit 0 never; only an exact "√" counts.
    for (int d = 1; d <= 7; ++d)
        if (row[weekdayColumn(d)] == Ticked)
            f.weekdays |= quint8(1u << d);
    if (row[Weather] == QStringLiteral("仅雨天"))
        f.weather = RainOnly;
    else if (row[Weather] == QStringLiteral("仅晴天"))
        f.weather = SunnyOnly;
    return f;
}

void TodayGrid::updateFacts(int row, int column) {
    Facts& f = m_facts[row];
    const Row& r = m_rows[row];
    switch (column) {
    case Mark:
        f.marked = !r[Mark].isEmpty();
        break;
    case PlayTime:
    case EndTime:
        f.openFrom = timesupto(r[PlayTime]);
        f.openUntil = timesbefore(r[EndTime]);
        f.passedFrom = timesupto(r[EndTime]);
        m_spansStale = true;
        break;
    // Weather and the seven weekday columns share one recomputation; the time fields factsOf also
    // fills are dropped.
    case Weather:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
        const Facts fresh = factsOf(r);
        f.weekdays = fresh.weekdays;
        f.weather = fresh.weather;
        break;
    }
    // Subject, Target, Id and the other columns feed no fact.
    default:
        break;
    }
}

bool TodayGrid::anyWindowOpenAt(int second) const {
    if (m_spansStale) {
        // Windows with openFrom >= openUntil, such as an end text at or before the start text, are
        // left out as empty.
        m_spans.clear();
        for (const Facts& f : m_facts)
            if (f.openFrom < f.openUntil)
                m_spans.emplace_back(f.openFrom, f.openUntil);
        std::sort(m_spans.begin(), m_spans.end());
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_spans.size(); ++i) {
            // Spans that overlap or touch merge: [10,20), [15,30) and [30,40) become [10,40), so
            // the list stays disjoint and sorted by start.
            if (out > 0 && m_spans[i].first <= m_spans[out - 1].second)
                m_spans[out - 1].second = std::max(m_spans[out - 1].second, m_spans[i].second);
            else
                m_spans[out++] = m_spans[i];
        }
        m_spans.resize(out);
        m_spansStale = false;
    }
    // The last span starting at or before the second is the only candidate.
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), std::make_pair(second, INT_MAX));
    return it != m_spans.begin() && second < std::prev(it)->second;
}
