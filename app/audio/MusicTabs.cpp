#include "MusicTabs.h"

#include <QListWidget>

MusicTabs::MusicTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControl1"));
    setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    const char* lists[3] = {"ListBox2", "FileListBox1", "Listbox1"};
    const QString tabs[3] = {QStringLiteral("音乐列表"), QStringLiteral("默认目录"),
                             QStringLiteral("定时目录")};
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget;
        list->setObjectName(QLatin1String(lists[i]));
        list->setEnabled(false);
        addTab(list, tabs[i]);
    }
}

void MusicTabs::setFolders(const QString& defaultFolder, const QString& timedFolder) {
    widget(1)->setToolTip(QStringLiteral("默认目录") + defaultFolder);
    widget(2)->setToolTip(QStringLiteral("当前目录") + timedFolder);
}
