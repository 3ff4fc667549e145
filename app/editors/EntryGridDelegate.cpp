/*
 * Supplies the cell editors of the entries grid: a masked line edit for the two time columns, a
 * drop-down of EntryGridModel's weather list for the weather column, and the standard editor
 * elsewhere. Values pass through the model's edit role in both directions, so the grid model, not
 * the delegate, turns them into what the query stores. Background shading follows the model's
 * protected flag.
 */
#include "EntryGridDelegate.h"

#include "EntryGridModel.h"

#include <QComboBox>
#include <QLineEdit>

const QString EntryGridDelegate::TimeMask = QStringLiteral("99:99:99");

namespace {

// This is null when the index belongs to a model of another class, and initStyleOption then shades
// nothing.
const EntryGridModel* gridModel(const QModelIndex& index) {
    return qobject_cast<const EntryGridModel*>(index.model());
}

bool isTime(const QModelIndex& index) {
    return index.column() == EntryGridModel::PlayTime || index.column() == EntryGridModel::EndTime;
}

} // namespace

QWidget* EntryGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    if (isTime(index)) {
        auto* e = new QLineEdit(parent);
        e->setInputMask(TimeMask);
        e->setFrame(false);
        return e;
    }
    if (index.column() == EntryGridModel::Weather) {
        auto* c = new QComboBox(parent);
        c->addItems(EntryGridModel::weathers());
        return c;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EntryGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (isTime(index)) {
        auto* e = static_cast<QLineEdit*>(editor);
        e->setText(index.data(Qt::EditRole).toString());
        e->setCursorPosition(0);
        return;
    }
    if (index.column() == EntryGridModel::Weather) {
        auto* c = static_cast<QComboBox*>(editor);
        // A value missing from the list, such as an empty cell, gives findText -1, so the first
        // condition is selected instead.
        c->setCurrentIndex(std::max(0, c->findText(index.data(Qt::EditRole).toString())));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void EntryGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    // The text goes through unchecked; refusing a malformed time is left to the record rule when
    // the row is posted.
    if (isTime(index)) {
        // With the mask, text() leaves out the digits not typed, so "8 :00:00"
        // arrives as the seven characters the record rules refuse.
        model->setData(index, static_cast<QLineEdit*>(editor)->text());
        return;
    }
    if (index.column() == EntryGridModel::Weather) {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void EntryGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const EntryGridModel* m = gridModel(index);
    // Only the protected columns of a protected model are shaded; the model's flags already keep
    // those cells from being edited.
    if (m && m->isProtected() && EntryGridModel::isProtectedColumn(index.column()))
        option->backgroundBrush = QColor(0xC0, 0xDC, 0xC0);
}
