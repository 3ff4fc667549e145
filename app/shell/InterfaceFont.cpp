#include "InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStringList>

void useChineseInterfaceFont() {
    QFont font = QApplication::font();
    const QString chinese = QStringLiteral("Noto Sans CJK SC");
    if (font.families().contains(chinese))
        return;
    // The face the desktop's font resolves to: a generic name ("Sans Serif")
    // is no family of its own, and a list skips it to the next entry.
    const QString desktop = QFontInfo(font).family();
    if (desktop == chinese)
        return;
    font.setFamilies({desktop, chinese});
    QApplication::setFont(font);
}
