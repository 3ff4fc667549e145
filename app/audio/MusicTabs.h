#pragma once

#include <QTabWidget>

// The right-hand page control PageControl1: the music list, the default
// folder and the timed folder, one tab each.
class MusicTabs : public QTabWidget {
    Q_OBJECT
  public:
    explicit MusicTabs(QWidget* parent = nullptr);

    // The folders the two folder tabs stand for, shown in their hints.
    void setFolders(const QString& defaultFolder, const QString& timedFolder);
};
