#pragma once

#include <QString>

class QWidget;

// How the editors ask the user for a file or a folder. The dialogs go
// through the chooser in force, so a test can answer in their place.
class FileChooser {
  public:
    virtual ~FileChooser() = default;

    // A file to open, or empty when cancelled. The filter is given as
    // "描述|*.A;*.B".
    virtual QString openFile(QWidget* parent, const QString& filter) = 0;
    // A folder (new folders may be made in the chooser), or empty.
    virtual QString folder(QWidget* parent) = 0;

    // The chooser in force; never null (the desktop's dialogs until one is set).
    static FileChooser& current();
    // Installs c (not owned) and returns the previous one; nullptr restores the default.
    static FileChooser* install(FileChooser* c);
};
