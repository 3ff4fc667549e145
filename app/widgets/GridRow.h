#pragma once

#include <QAbstractItemView>

// The row a grid's commands act on. A data grid always has a current row
// while it has rows: the first until the user picks another (a reload
// forgets the pick). -1 for an empty grid.
inline int currentGridRow(const QAbstractItemView& grid) {
    const QModelIndex cur = grid.currentIndex();
    if (cur.isValid())
        return cur.row();
    return grid.model() && grid.model()->rowCount() > 0 ? 0 : -1;
}
