#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <utility>
#include <vector>

// Today's grid: the entries of the timetable in force, one row each, as 18
// text columns. It is the scheduler's working copy for the day: the trigger
// loop reads nothing else, the player reads the entry to play from its row,
// and today's temporary changes rewrite its cells. Column 0 holds the day's
// mark of each entry and exists only here.
//
// Model row i is grid row i + 1 of the window (row 0 there is the header).
class TodayGrid : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        Mark = 0,
        PlayTime = 1,
        EndTime = 2,
        Subject = 3,
        Target = 4,
        FirstWeekday = 5, // 5 … 11: Monday … Sunday
        PlayModel = 12,
        Loop = 13,
        Weather = 14,
        Id = 15,
        Spare = 16,
        Voice = 17,
        ColumnCount = 18
    };
    using Row = std::array<QString, ColumnCount>;

    static const QString Ticked;   // "√": rung, passed, or a weekday / loop that is on
    static const QString Excluded; // "×": kept silent by the weather mode

    explicit TodayGrid(QObject* parent = nullptr);

    // Header texts and widths in pixels as the window lays them out; -1 is a
    // hidden column.
    static QString columnHeader(int column);
    static int columnWidth(int column);
    // The weekday column of weekday number d (1 = Sunday … 7 = Saturday).
    static int weekdayColumn(int d);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Replaces every row (an empty list leaves the header row only). Rows of
    // entries handled today get their mark back.
    void setRows(QList<Row> rows);
    // The entry in that row has rung or been kept silent today: a refill
    // during the day (an edit, another timetable chosen and back, today's
    // temporary changes) keeps its mark, so that editing a timetable never
    // rings a bell twice. Entries are known by id and start time, so one
    // moved to a later time rings again.
    void rememberHandled(int row);
    // A new day: every entry may ring again.
    void forgetHandled() { m_handled.clear(); }
    const QString& cell(int row, int column) const { return m_rows[row][column]; }
    void setCell(int row, int column, const QString& text);

    // What the trigger loop asks of a row, in step with its cells. Seconds are
    // seconds of the day as secondofday() gives them; each answer is the one
    // the character-by-character comparison of that second's clock text with
    // the row's texts would give.
    bool marked(int row) const { return m_facts[row].marked; }
    // The clock text is above the start text and below the end text.
    bool windowOpenAt(int row, int second) const {
        const Facts& f = m_facts[row];
        return second >= f.openFrom && second < f.openUntil;
    }
    // The clock text is above the end text.
    bool passedAt(int row, int second) const { return second >= m_facts[row].passedFrom; }
    // The row's weekday column for weekday number d holds "√".
    bool ringsOn(int row, int d) const { return (m_facts[row].weekdays >> d) & 1; }
    // Column 14 says "仅雨天" in sunny mode or "仅晴天" in rain mode.
    bool excludedBy(int row, bool sunnyMode) const {
        return m_facts[row].weather == (sunnyMode ? RainOnly : SunnyOnly);
    }
    // The window of at least one row is open at that second.
    bool anyWindowOpenAt(int second) const;
    // Goes up with every change of a row or a cell.
    quint64 revision() const { return m_revision; }

  private:
    enum WeatherRule : quint8 { Always, RainOnly, SunnyOnly };
    struct Facts {
        int openFrom = 0;
        int openUntil = 0;
        int passedFrom = 0;
        quint8 weekdays = 0; // bit d for weekday number d
        WeatherRule weather = Always;
        bool marked = false;
    };
    static Facts factsOf(const Row& row);
    void updateFacts(int row, int column);

    QList<Row> m_rows;
    std::vector<Facts> m_facts;
    QHash<QString, QString> m_handled; // id and start -> today's mark
    quint64 m_revision = 0;
    // The open windows of all rows merged into disjoint [from, until) spans,
    // sorted; remade on demand after a start or end text changed.
    mutable std::vector<std::pair<int, int>> m_spans;
    mutable bool m_spansStale = false;
};
