/*
 * Shows today's grid as a read-only table with one selectable row at a time, the header style and
 * the column widths TodayGrid lays down, and a right-click menu whose five actions only emit this
 * view's signals; what they do is left to whoever connects them.
 */
#include "TodayGridView.h"

#include "TodayGrid.h"
#include "widgets/GridRow.h"

#include <QHeaderView>
#include <QMenu>

TodayGridView::TodayGridView(TodayGrid& grid, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("SGrid2"));
    setToolTip(QStringLiteral("点右键操作"));
    setModel(&grid);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells change only through the model, never by typing in the view.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone); // a narrow column cuts its text off, as a string grid does
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(14);
    setFont(font);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    // The header row: light green, window-text colour, one line, centred.
    setStyleSheet(QStringLiteral(
        "QTableView { background: #008080; color: white; gridline-color: #006060; }"
        "QHeaderView::section { background: #C0DCC0; color: palette(window-text);"
        " border: 0px; border-right: 1px solid #808080; border-bottom: 1px solid #808080; }"));
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Kept below the narrowest laid-out width, 20, so no setColumnWidth call is raised to the
    // minimum.
    header->setMinimumSectionSize(8);
    for (int c = 0; c < TodayGrid::ColumnCount; ++c) {
        const int w = TodayGrid::columnWidth(c);
        // A width of -1 (Id and Spare) hides the column instead of sizing it.
        if (w < 0)
            setColumnHidden(c, true);
        else
            setColumnWidth(c, w);
    }

    // Parented to the view, which deletes it.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(QStringLiteral("增加铃声"), this, &TodayGridView::addBellClicked);
    PopupMenu3->addAction(QStringLiteral("手动试听"), this, &TodayGridView::auditionClicked);
    PopupMenu3->addAction(QStringLiteral("临时整体变更时间"), this, &TodayGridView::shiftClicked);
    PopupMenu3->addAction(QStringLiteral("临时修改当前时间"), this, &TodayGridView::changeClicked);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(QStringLiteral("打铃记录"), this, &TodayGridView::belllogClicked);
    // The request carries a viewport position, mapped here to screen coordinates for popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->popup(viewport()->mapToGlobal(pos)); });
}

int TodayGridView::currentRow() const { return currentGridRow(*this); }
