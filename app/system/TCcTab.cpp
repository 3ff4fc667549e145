#include "TCcTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include <array>

namespace {

// Edit controls of the same component family that handle Enter themselves.
constexpr std::array<const char*, 6> kOwnEnter = {
    "TCCEDIT", "TCCDBEDIT", "TCCDATEEDIT", "TCCMASKEDIT", "TCCDBDATEEDIT", "TCCDBMASKEDIT",
};

bool isEnter(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TCcTab::TCcTab(QWidget* parent) : QWidget(parent) {
    // It only listens; it never takes room, focus or clicks.
    setVisible(false);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(27, 27);
    // Key presses go to whichever control has the focus, wherever it sits in
    // the form, so the watch is application-wide and filtered by form.
    qApp->installEventFilter(this);
}

TCcTab::~TCcTab() {
    qApp->removeEventFilter(this);
}

bool TCcTab::keepsEnter(const QWidget* focused) {
    if (!focused || qobject_cast<const QCheckBox*>(focused))
        return false;
    if (qobject_cast<const QAbstractButton*>(focused))
        return true;
    const QByteArray name = QByteArray(focused->metaObject()->className()).toUpper();
    for (const char* own : kOwnEnter) {
        if (name == own)
            return true;
    }
    return false;
}

bool TCcTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_enterAsTab || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return false;
    QWidget* form = window();
    if (static_cast<QWidget*>(watched)->window() != form || !form->isVisible())
        return false;
    QWidget* focused = form->focusWidget();
    if (keepsEnter(focused))
        return false;
    // The form moves the focus exactly as for a Tab pressed in it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &tab);
    return true;
}
