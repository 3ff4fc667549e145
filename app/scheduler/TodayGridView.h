#pragma once

#include <QTableView>

class QMenu;
class TodayGrid;

// SGrid2: today's grid as the main window shows it, with its context menu
// PopupMenu3 ("点右键操作"). The menu's items are reported as signals.
class TodayGridView : public QTableView {
    Q_OBJECT
  public:
    TodayGridView(TodayGrid& grid, QWidget* parent = nullptr);

    // The model row of the grid's current row. A grid with rows always has
    // one: the first, until the user picks another (a refill forgets the
    // pick); -1 for an empty grid.
    int currentRow() const;
    QMenu* menu() const { return PopupMenu3; }

  Q_SIGNALS:
    void addBellClicked();   // "增加铃声"
    void auditionClicked();  // "手动试听"
    void shiftClicked();     // "临时整体变更时间"
    void changeClicked();    // "临时修改当前时间"
    void belllogClicked();   // "打铃记录"

  private:
    QMenu* PopupMenu3 = nullptr;
};
