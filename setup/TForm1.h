#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TForm1;
}
class Installer;
struct ImportSummary;

// belsetup's window; closing it ends belsetup. The handlers pass the controls
// to the Installer and show its state: the caption, and the install button
// that goes once the installation is complete.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(Installer& installer, QWidget* parent = nullptr);
    ~TForm1() override;

    // The leave question; a message box with OK and Cancel unless replaced.
    using Confirm = std::function<bool(const QString& caption, const QString& text)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // The folder chooser; Qt's unless replaced. Empty text: cancelled.
    using FolderChooser = std::function<QString(const QString& title, const QString& start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

    // After an import from the Windows edition, when its database still
    // names Windows paths: asks whether to map them and shows TFmappath
    // unless replaced.
    using PathMapper = std::function<void(const QString& database, int windowsPaths)>;
    void setPathMapper(PathMapper mapper) { m_mapper = std::move(mapper); }

    // Fills the controls as the user would: for installing without clicks.
    void preset(const QString& folder, bool startMenu, bool run);

  public Q_SLOTS:
    void Button1Click();
    void btnnextClick();
    void btnexitClick();

  private:
    void showImport(const ImportSummary& summary);

    std::unique_ptr<Ui::TForm1> ui;
    Installer& m_installer;
    Confirm m_confirm;
    FolderChooser m_chooser;
    PathMapper m_mapper;
};
