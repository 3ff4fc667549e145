#pragma once

#include <QTableView>

class EntryGridModel;
class QToolButton;

// A data-aware grid over the entries of a timetable. Edits stay in their row
// until the user leaves it; then the row is posted, and a row that the
// record rules refuse keeps the cursor (Escape cancels it). Down on the last
// row does not move on.
class EntryGrid : public QTableView {
    Q_OBJECT
  public:
    explicit EntryGrid(QWidget* parent = nullptr);
    using QTableView::edit;

    void setEntryModel(EntryGridModel* model);
    EntryGridModel* entryModel() const { return m_model; }

    // The edit button in the "歌曲或列表" cell of the current row.
    void setFileButton(bool on);
    QToolButton* fileButton() const { return m_fileButton; }

    // Posts the current row's changes; false when they were refused.
    bool postRow();

  Q_SIGNALS:
    // The current row moved to another row.
    void rowMoved();
    // The edit button of a row was pressed.
    void fileButtonClicked(int row);
    // A cell's editor opened: its row is being edited, whether or not a
    // value is then written.
    void editStarted();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

  private:
    void placeFileButton();

    EntryGridModel* m_model = nullptr;
    QToolButton* m_fileButton = nullptr;
    bool m_returning = false;
};
