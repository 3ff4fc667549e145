#pragma once

#include <QAbstractProxyModel>

class QSqlTableModel;

// The sixteen columns in which the editors show the entries of a timetable,
// over an entries query (Q_mp3 or the temporary copy Q_tmptime):
//   0 "No"      the row's 1-based position (the id stays underneath)
//   1 "主题"    name          2 "播放时间" playtime    3 "结束时间" endtime
//   4 "歌曲或列表" filepath   5-11 "一".."日" Monday..Sunday (check boxes)
//  12 "播放方式" playmodel   13 "循环" dumpplay (check box)
//  14 "播放环境" weather (a value outside the three shows as the first)
//  15 "音量"    voice
// Columns 4 and 12 are protected (read-only) until unlocked. Rows deleted in a
// copy that keeps its changes (they wait there for a submit that never
// comes) are not shown.
class EntryGridModel : public QAbstractProxyModel {
    Q_OBJECT
  public:
    enum Column {
        No = 0,
        Name = 1,
        PlayTime = 2,
        EndTime = 3,
        FilePath = 4,
        Monday = 5,
        Sunday = 11,
        PlayModel = 12,
        DumpPlay = 13,
        Weather = 14,
        Voice = 15,
        ColumnCount = 16
    };

    explicit EntryGridModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    QSqlTableModel* entries() const;

    // Nothing can be changed: the grid of the timetable dialog.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Columns 4 and 12 editable or not ("修改歌曲名" unlocks them).
    void setProtected(bool on);
    bool isProtected() const { return m_protected; }
    static bool isProtectedColumn(int column) { return column == FilePath || column == PlayModel; }
    static bool isCheckColumn(int column) {
        return (column >= Monday && column <= Sunday) || column == DumpPlay;
    }

    // The three weather conditions, the first being the default.
    static const QStringList& weathers();
    // The field behind a grid column.
    static QString field(int column);

    // Writes a chosen file into filepath of a row, protected or not.
    bool setFilePath(int row, const QString& path);
    // Whether a row holds changes that are not posted yet.
    bool isRowDirty(int row) const;
    // The query's row behind a grid row, or -1.
    int sourceRow(int row) const;
    // A row of a query that is marked deleted but still held.
    static bool isDeletedRow(const QAbstractItemModel& entries, int row);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    int sourceColumn(int column) const;
    int proxyRow(int sourceRow) const;
    void sourceDataChanged(const QModelIndex& from, const QModelIndex& to);
    void remap();
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceRowsMarked(int first, int last);

    bool m_readOnly = false;
    bool m_protected = true;
    QList<QMetaObject::Connection> m_connections;
    // The query's rows that are shown, in order.
    QList<int> m_rows;
};
