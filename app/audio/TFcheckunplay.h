#pragma once

#include "UnplayableCheck.h"

#include <QDialog>
#include <functional>
#include <memory>

class AudioEngine;
class Player;

namespace Ui {
class TFcheckunplay;
}

// The dialog of the unplayable-file check: pick a folder, try its MP3 and WAV
// files, list those that cannot be played so they can be removed beforehand.
class TFcheckunplay : public QDialog {
    Q_OBJECT
  public:
    // Asks for a folder, starting at the given one; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    TFcheckunplay(AudioEngine& engine, Player* player, QWidget* parent = nullptr);
    ~TFcheckunplay() override;

    // Replaces the folder dialog (tests).
    void setFolderChooser(FolderChooser choose) { m_choose = std::move(choose); }

    void Button8Click(); // choose the folder
    void Button9Click(); // run the check

    const QString& folder() const { return m_folder; }
    const UnplayableCheck& check() const { return m_check; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void showFolder(const QString& folder);
    void checkFinished();

    std::unique_ptr<Ui::TFcheckunplay> ui;
    UnplayableCheck m_check;
    QString m_folder;
    FolderChooser m_choose;
};
