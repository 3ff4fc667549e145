/*
 * All four boxes come from one helper that builds a modal, stay-on-top box with plain text; each
 * method picks only the icon and caption, and askyesno alone gets Yes and No buttons.
 */
#include "MessageBoxPrompter.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
bool box(QMessageBox::Icon icon, const QString& caption, const QString& text, bool yesNo)
{
    QMessageBox mb(icon, caption, text);
    // The text is shown as it stands: a file called "<b>x</b>.mp3" is not bold.
    mb.setTextFormat(Qt::PlainText);
    mb.setWindowFlag(Qt::WindowStaysOnTopHint);
    QAbstractButton* yes = nullptr;
    if (yesNo) {
        yes = mb.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = mb.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        // Escape or closing the box answers No, while Enter answers Yes.
        mb.setEscapeButton(no);
        mb.setDefaultButton(qobject_cast<QPushButton*>(yes));
    } else {
        mb.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    mb.exec();
    // For OK boxes yes stays null, so they always return false.
    return yes && mb.clickedButton() == yes;
}
} // namespace

void MessageBoxPrompter::showwarn(const QString& text)
{
    box(QMessageBox::Warning, QStringLiteral("Warning"), text, false);
}

bool MessageBoxPrompter::askyesno(const QString& text)
{
    return box(QMessageBox::Question, QStringLiteral("Confirm"), text, true);
}

void MessageBoxPrompter::showinfo(const QString& text)
{
    box(QMessageBox::Information, QStringLiteral("Information"), text, false);
}

void MessageBoxPrompter::showerror(const QString& text, const QString& caption)
{
    box(QMessageBox::Critical, caption, text, false);
}
