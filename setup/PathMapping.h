#pragma once

#include <QList>
#include <QString>
#include <optional>

// Windows paths in the entries (sch_det.filepath) and the music list
// (filelist.filepath) of a database brought over from the Windows edition,
// mapped onto a Linux folder: the prefix is replaced, the backslashes after
// it become slashes. The kind markers "目录" and "文件" stay in front.
struct PathChange {
    QString table;
    qint64 id = 0;
    QString before;
    QString after;
    bool fits = true; // false: longer than the column allows, left unchanged
};

// The value as it reads with the prefix mapped onto the folder, or nothing
// when it does not lie under the prefix. Windows compares without case; a
// prefix matches whole folder names only ("D:\音乐" never takes "D:\音乐2").
std::optional<QString> mappedPath(const QString& value, const QString& windowsPrefix,
                                  const QString& linuxFolder);

// How many entries and songs still name a Windows path (a drive letter or a
// share), so that the installer offers the mapping only when it helps.
int countWindowsPaths(const QString& database);

// The changes the mapping would make, in table and id order.
QList<PathChange> planPathMapping(const QString& database, const QString& windowsPrefix,
                                  const QString& linuxFolder, QString* why = nullptr);

// Writes the changes that fit, all or none; a row changed meanwhile is left.
bool applyPathMapping(const QString& database, const QList<PathChange>& changes,
                      QString* why = nullptr);
