#include "EntryGrid.h"

#include "EntryGridDelegate.h"
#include "EntryGridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSqlTableModel>
#include <QToolButton>

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new EntryGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &EntryGrid::placeFileButton);
}

void EntryGrid::setEntryModel(EntryGridModel* model) {
    m_model = model;
    setModel(model);
    // The selection model posts the row itself whenever the current row
    // changes; here the grid does it, so that a refused row can keep the
    // cursor without being posted (and warned about) a second time.
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model,
               SLOT(submit()));
    const int widths[] = {32, 110, 64, 64, 220, 24, 24, 24, 24, 24, 24, 24, 66, 36, 66, 40};
    for (int c = 0; c < int(std::size(widths)); ++c)
        setColumnWidth(c, widths[c]);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &EntryGrid::placeFileButton);
        connect(model, &QAbstractItemModel::rowsInserted, this, &EntryGrid::placeFileButton);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &EntryGrid::placeFileButton);
    }
}

void EntryGrid::setFileButton(bool on) {
    if (on && !m_fileButton) {
        m_fileButton = new QToolButton(viewport());
        m_fileButton->setObjectName(QStringLiteral("EditButton"));
        m_fileButton->setText(QStringLiteral("…"));
        m_fileButton->setToolTip(QStringLiteral("点击选择音乐文件"));
        m_fileButton->setFocusPolicy(Qt::NoFocus);
        connect(m_fileButton, &QToolButton::clicked, this, [this] {
            if (currentIndex().isValid())
                Q_EMIT fileButtonClicked(currentIndex().row());
        });
    }
    if (!on && m_fileButton) {
        delete m_fileButton;
        m_fileButton = nullptr;
    }
    placeFileButton();
}

void EntryGrid::placeFileButton() {
    if (!m_fileButton)
        return;
    const QModelIndex cur = currentIndex();
    if (!m_model || !cur.isValid() || m_model->isReadOnly()) {
        m_fileButton->hide();
        return;
    }
    const QRect cell = visualRect(m_model->index(cur.row(), EntryGridModel::FilePath));
    if (!cell.isValid() || !viewport()->rect().intersects(cell)) {
        m_fileButton->hide();
        return;
    }
    const int w = std::min(cell.height(), 22);
    m_fileButton->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    m_fileButton->show();
    m_fileButton->raise();
}

bool EntryGrid::postRow() {
    // An open cell editor hands its text to the row first.
    if (state() == QAbstractItemView::EditingState) {
        QWidget* w = QApplication::focusWidget();
        while (w && w->parentWidget() != viewport())
            w = w->parentWidget();
        if (w) {
            commitData(w);
            closeEditor(w, QAbstractItemDelegate::NoHint);
        }
    }
    if (!m_model || !m_model->entries() || !m_model->entries()->isDirty())
        return true;
    return m_model->submit();
}

void EntryGrid::keyPressEvent(QKeyEvent* e) {
    const QModelIndex cur = currentIndex();
    if (e->key() == Qt::Key_Down && m_model && cur.isValid() &&
        cur.row() == m_model->rowCount() - 1) {
        // No empty row is appended this way, and the cursor stays.
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && m_model && cur.isValid() && m_model->isRowDirty(cur.row())) {
        // Cancels the edit of the row; an appended row goes away.
        m_model->revert();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

bool EntryGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && state() == QAbstractItemView::EditingState)
        Q_EMIT editStarted();
    return opened;
}

void EntryGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Leaving a cell does not post the row; leaving the row does.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void EntryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_returning)
        return;
    const bool otherRow = previous.isValid() && current.row() != previous.row();
    if (otherRow && m_model && m_model->isRowDirty(previous.row()) && !m_model->submit()) {
        // Refused: the warning has been shown; the cursor goes back to the
        // row so that it can be corrected or cancelled.
        m_returning = true;
        setCurrentIndex(previous);
        m_returning = false;
        placeFileButton();
        return;
    }
    placeFileButton();
    if (otherRow || !previous.isValid())
        Q_EMIT rowMoved();
}

void EntryGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placeFileButton();
}

void EntryGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeFileButton();
}
