#pragma once

#include "PathMapping.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QLabel;
class QPushButton;

// Maps the Windows paths of a database brought over from the Windows edition
// onto a Linux folder. It shows every entry and song it would change before
// it changes them; "替换" writes them, "跳过" leaves the paths as they are.
class TFmappath : public QDialog {
    Q_OBJECT
  public:
    TFmappath(const QString& database, const QString& folder, QWidget* parent = nullptr);

    const QList<PathChange>& planned() const { return m_planned; }

  public Q_SLOTS:
    void replan();
    void btnapplyClick();

  private:
    QString m_database;
    QList<PathChange> m_planned;
    QLineEdit* edtfrom;
    QLineEdit* edtto;
    QPushButton* btnbrowse;
    QTreeWidget* lvchanges;
    QLabel* lblcount;
    QPushButton* btnapply;
    QPushButton* btncancel;
};
