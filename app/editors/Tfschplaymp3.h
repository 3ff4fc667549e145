#pragma once

#include "NewEntry.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class Tfschplaymp3;
}
class EditorHost;
class EntryGrid;
class EntryGridModel;
class QMenu;

// The entry editor: a form that appends bell entries to one timetable and an
// editable grid over the entries it already holds (Q_mp3).
class Tfschplaymp3 : public QDialog {
    Q_OBJECT
  public:
    explicit Tfschplaymp3(EditorHost& host, QWidget* parent = nullptr);
    ~Tfschplaymp3() override;

    // Opens the editor modally on a timetable: new entries are stored under
    // this name, the title shows it and Q_mp3 holds its entries.
    void execute(const QString& timetable);
    // The same without waiting, for a caller that runs its own loop.
    void prepare(const QString& timetable);

    // The timetable that new entries go to.
    const QString& scheduling() const { return m_scheduling; }

    // The text-reading settings dialog behind "语音初始化"; the button stays
    // disabled until one is given.
    void setReadingSetup(std::function<void()> open);

    // The form as it stands.
    NewEntry entry() const;
    // Shows n in the form; no chooser opens.
    void setEntry(const NewEntry& n);

    // Fills the station chooser from the station list in the program
    // folder, a separator between its groups. Done at every showing, so an
    // edited list is seen without a restart.
    void loadStations();

    EntryGrid* grid() const;
    EntryGridModel* gridModel() const { return m_model; }
    QMenu* gridMenu() const { return m_menu; }

    // Handlers.
    void FormShow();
    void RadioButton1Click();   // "播放单曲"
    void RadioButton2Click();   // "播放列表"
    void RadioButton3MouseUp(); // "播放目录 "
    void RadioButton4MouseUp(); // "文本朗读"
    void RadioButton5Click();   // "电台"
    void ComboBox4Select(int index); // a station chosen: its address fills Edit2
    void Button1Click();        // "选择歌曲"
    void BitBtn1Click();        // "增加列表"
    void N1Click();             // "试听"
    void N2Click();             // "停止"
    void N3Click();             // "删除记录"
    void N4Click();             // "修改歌曲名"
    void N5Click();             // "复制到表单"
    void gridFileButtonClick(int row);

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    bool postPending();
    void showSource(NewEntry::Source source);
    int currentRow() const;

    std::unique_ptr<Ui::Tfschplaymp3> ui;
    EditorHost& m_host;
    EntryGridModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    QString m_scheduling;
    std::function<void()> m_readingSetup;
};
