#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tftmptime;
}
class EditorHost;
class EntryGrid;
class EntryGridModel;
class QMenu;

// Today's temporary changes: an editable copy of the timetable in force
// (Q_tmptime, never written back) that "保存" puts into today's grid.
class Tftmptime : public QDialog {
    Q_OBJECT
  public:
    explicit Tftmptime(EditorHost& host, QWidget* parent = nullptr);
    ~Tftmptime() override;

    EntryGrid* grid() const;
    EntryGridModel* gridModel() const { return m_model; }

    void FormShow();
    void N1Click();      // "删除记录"
    void BitBtn1Click(); // "保存"

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    std::unique_ptr<Ui::Tftmptime> ui;
    EditorHost& m_host;
    EntryGridModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
};
