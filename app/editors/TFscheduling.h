#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFscheduling;
}
class EditorHost;
class EntryGridModel;
class TFschedul_add;
class Tfschplaymp3;
class Timetables;

// The timetable dialog: pick a timetable, see its entries (read-only),
// create, copy or delete timetables, and open the entry editor on one.
class TFscheduling : public QDialog {
    Q_OBJECT
  public:
    TFscheduling(Timetables& timetables, EditorHost& host, QWidget* parent = nullptr);
    ~TFscheduling() override;

    // The dialogs it opens, made after it at start.
    void setEntryEditor(Tfschplaymp3* editor) { m_editor = editor; }
    void setNameDialog(TFschedul_add* dialog);

    // Fills the drop-down and selects the main window's timetable.
    void getlist();
    // The delete-row command over Q_mp3 at the given row.
    static void deleterow(int row);

    void FormShow();
    void ComboBox1Change();
    void BitBtn1Click(); // "新建时间表"
    void BitBtn2Click(); // "复制为新时间表"
    void BitBtn3Click(); // "删除当前时间表"
    void BitBtn4Click(); // "编辑时间表"

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void openNameDialog(int mode);
    QString shownName() const;

    std::unique_ptr<Ui::TFscheduling> ui;
    Timetables& m_timetables;
    EditorHost& m_host;
    EntryGridModel* m_model = nullptr;
    Tfschplaymp3* m_editor = nullptr;
    TFschedul_add* m_nameDialog = nullptr;
};
