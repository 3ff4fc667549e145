#pragma once

#include <QIdentityProxyModel>

class TableQuery;

// The holiday list (Q_holiday) or the date-override list (Q_playweek) as the
// settings dialog's grids show them: the first column numbers the rows from
// 1 in place of the stored id, the columns carry their titles, and nothing
// can be changed until the grid is switched to editable. Then a holiday row
// may be changed in every column, an override row only in its date. A date
// must be a real date, "yyyy-mm-dd": the special days are found by it.
class HolidayGridModel : public QIdentityProxyModel {
    Q_OBJECT
  public:
    enum Kind { Holidays, Overrides };

    HolidayGridModel(Kind kind, TableQuery* query, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    TableQuery* query() const;

    void setEditable(bool on);
    bool editable() const { return m_editable; }

    // The columns in the order the grid shows them, and their widths; the
    // grid hides the others.
    QList<int> shownColumns() const;
    static int width(Kind kind, int position);
    // The date column (date or pdate).
    int dateColumn() const;

    // "删除当前记录": asks, then deletes the row. False when nothing was deleted.
    bool deleterow(int row);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    int column(const char* name) const;
    bool isDateColumn(int column) const;
    bool isYesNoColumn(int column) const;

    Kind m_kind;
    bool m_editable = false;
};
