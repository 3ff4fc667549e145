/*
 * A table model over BellLog records whose cell texts are built once in setRecords(), inside a
 * model reset, so that attached views re-read everything after each fill.
 */
#include "BellLogModel.h"

void BellLogModel::setRecords(QList<BellRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    m_texts.clear();
    m_texts.reserve(m_records.size());
    for (const BellRecord& r : m_records)
        m_texts.append(BellLog::texts(r));
    endResetModel();
}

int BellLogModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no child rows or columns.
    return parent.isValid() ? 0 : int(m_texts.size());
}

int BellLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(BellLog::headers().size());
}

QVariant BellLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // Only display text is given; each row of m_texts holds headers().size() entries, which
    // matches columnCount.
    return m_texts[index.row()][index.column()];
}

QVariant BellLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty string for a section beyond the headers.
    return BellLog::headers().value(section);
}
