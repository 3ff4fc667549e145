#pragma once

#include "BellLog.h"

#include <QAbstractTableModel>

// The records of the bell log as the log window lists them, read-only, in
// the columns of BellLog::headers().
class BellLogModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QList<BellRecord> records);
    const QList<BellRecord>& records() const { return m_records; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QList<BellRecord> m_records;
    QList<QStringList> m_texts; // made once per fill, not at every paint
};
