#pragma once

#include "base/FunctionUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A fresh program folder for one test: getapppath() points into it while the
// object lives. copyTemplate() puts the built template database there.
class TempFolder {
public:
    TempFolder() { setapppath(m_dir.path()); }
    ~TempFolder() { setapppath(QString()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    bool copyTemplate() const
    {
        return QFile::copy(QStringLiteral(BELVORA_PROGRAM_DIR "/draft.dat"), file("draft.dat")) &&
               QFile::setPermissions(file("draft.dat"), QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QTemporaryDir m_dir;
};
