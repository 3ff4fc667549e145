#pragma once

#include <QSqlTableModel>
#include <optional>

// One of the data module's shared queries: a table of draft.dat with a fixed
// filter and order. Every row it writes passes its record rule first (if it
// has one); a refused row gets one warning and stays edited in the model. The
// database's own errors go to the application-wide error report.
class TableQuery : public QSqlTableModel {
    Q_OBJECT
  public:
    // Returns the warning when the row is refused; may change the row.
    using Rule = std::optional<QString> (*)(QSqlRecord& row);

    explicit TableQuery(const QSqlDatabase& db, QObject* parent = nullptr);

    // Sets the table, filter (an SQL condition) and order (the text after
    // "order by") and reads the rows. False when the table is missing or the
    // statement fails.
    bool openTable(const QString& table, const QString& filter = QString(),
                   const QString& orderBy = QString());

    void setRule(Rule rule) { m_rule = rule; }

    // The number of rows, all of them fetched (the model fetches lazily).
    int recordCount();

  public Q_SLOTS:
    // Reads the rows again, all of them: a grid, a copy or a save that walks
    // the model must never see only the first batch of a long timetable.
    bool select() override;

  public:
    // The first row whose column equals value, or -1.
    int locate(const QString& column, const QVariant& value);

  protected:
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;
    QString orderByClause() const override;

    // The row as it will be written, or nothing when the rule refused it.
    std::optional<QSqlRecord> prepareRow(const QSqlRecord& values);
    void reportDatabaseError();
    void fetchAll();

  private:
    Rule m_rule = nullptr;
    QString m_orderBy;
};
