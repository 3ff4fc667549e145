/*
 * Runs the entry editor over the shared Q_mp3 query. prepare records the timetable and reloads
 * Q_mp3 only when it is closed or holds a different timetable; execute then runs the dialog
 * modally. The upper form is read as a NewEntry and appended by BitBtn1Click. The grid below edits
 * existing rows, and its context menu previews through the host, stops playback, deletes, unlocks
 * names and copies a row back into the form. A pending grid edit must post before the dialog can
 * close, and Escape never closes it.
 */
#include "Tfschplaymp3.h"
#include "ui_Tfschplaymp3.h"

#include "EditorHost.h"
#include "EntryGrid.h"
#include "EntryGridModel.h"
#include "EntryTarget.h"
#include "FileChooser.h"
#include "Timetables.h"
#include "audio/StationList.h"
#include "data/EntryQuery.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/Clock.h"
#include "base/FunctionUnit.h"
#include "widgets/GridRow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSqlRecord>

namespace {

const QString audioFilter = QStringLiteral("音频文件(*.MP3,*.WAV)|*.MP3;*.WAV");
const QString textFilter = QStringLiteral("文本文件(*.txt)|*.txt");

} // namespace

Tfschplaymp3::Tfschplaymp3(EditorHost& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfschplaymp3>()), m_host(host) {
    ui->setupUi(this);
    // The editor starts with no topic selected and an empty edit text.
    ui->ComboBox1->setCurrentIndex(-1);
    ui->ComboBox1->setEditText(QString());
    // This stays disabled until setReadingSetup supplies something for it to open.
    ui->BitBtn2->setEnabled(false);

    m_model = new EntryGridModel(this);
    m_model->setSourceModel(TDM::DM()->Q_mp3);
    ui->DBGridEh1->setEntryModel(m_model);
    ui->DBGridEh1->setFileButton(true);
    // Moving a grid row marks the data manager's data as changed, as in the timetable dialog.
    connect(ui->DBGridEh1, &EntryGrid::rowMoved, TDM::DM(), &TDM::markDataChanged);
    connect(ui->DBGridEh1, &EntryGrid::fileButtonClicked, this, &Tfschplaymp3::gridFileButtonClick);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menu->addAction(QStringLiteral("试听"), this, &Tfschplaymp3::N1Click)
        ->setObjectName(QStringLiteral("N1"));
    m_menu->addAction(QStringLiteral("停止"), this, &Tfschplaymp3::N2Click)
        ->setObjectName(QStringLiteral("N2"));
    m_menu->addAction(QStringLiteral("删除记录"), this, &Tfschplaymp3::N3Click)
        ->setObjectName(QStringLiteral("N3"));
    m_menu->addAction(QStringLiteral("修改歌曲名"), this, &Tfschplaymp3::N4Click)
        ->setObjectName(QStringLiteral("N4"));
    m_menu->addAction(QStringLiteral("复制到表单"), this, &Tfschplaymp3::N5Click)
        ->setObjectName(QStringLiteral("N5"));
    connect(ui->DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(ui->DBGridEh1->viewport()->mapToGlobal(p)); });

    connect(ui->RadioButton1, &QRadioButton::clicked, this, &Tfschplaymp3::RadioButton1Click);
    connect(ui->RadioButton2, &QRadioButton::clicked, this, &Tfschplaymp3::RadioButton2Click);
    connect(ui->RadioButton3, &QRadioButton::clicked, this, &Tfschplaymp3::RadioButton3MouseUp);
    connect(ui->RadioButton4, &QRadioButton::clicked, this, &Tfschplaymp3::RadioButton4MouseUp);
    connect(ui->RadioButton5, &QRadioButton::clicked, this, &Tfschplaymp3::RadioButton5Click);
    // The station row belongs to the fifth source alone.
    connect(ui->RadioButton5, &QRadioButton::toggled, this, [this](bool on) {
        ui->ComboBox4->setEnabled(on);
        ui->Edit2->setEnabled(on);
    });
    // activated also when the station shown is picked again after typing.
    connect(ui->ComboBox4, &QComboBox::activated, this, &Tfschplaymp3::ComboBox4Select);
    // This also fires when code sets the index, for example in setEntry. loadStations and the
    // Edit2 handler block it with QSignalBlocker so their lookups do not write back into Edit2.
    connect(ui->ComboBox4, &QComboBox::currentIndexChanged, this, &Tfschplaymp3::ComboBox4Select);
    // A typed address shows its station when the list has it, none otherwise.
    connect(ui->Edit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Blocked so that selecting the match does not run ComboBox4Select and rewrite the text
        // being typed. findData returns -1 for an unknown address, which clears the selection.
        const QSignalBlocker quiet(ui->ComboBox4);
        ui->ComboBox4->setCurrentIndex(ui->ComboBox4->findData(text.trimmed()));
    });
    connect(ui->Button1, &QPushButton::clicked, this, &Tfschplaymp3::Button1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfschplaymp3::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] {
        if (m_readingSetup)
            m_readingSetup();
    });
    // close reaches done through reject, so a refused row keeps the dialog open here too.
    connect(ui->BitBtn3, &QPushButton::clicked, this, &QDialog::close);
}

Tfschplaymp3::~Tfschplaymp3() = default;

EntryGrid* Tfschplaymp3::grid() const {
    return ui->DBGridEh1;
}

void Tfschplaymp3::setReadingSetup(std::function<void()> open) {
    m_readingSetup = std::move(open);
    ui->BitBtn2->setEnabled(bool(m_readingSetup));
}

void Tfschplaymp3::prepare(const QString& timetable) {
    m_scheduling = timetable;
    setWindowTitle(timetable);
    EntryQuery* q = TDM::DM()->Q_mp3;
    const QString name = timetable.trimmed();
    // The reload is skipped when Q_mp3 already holds this timetable, for example when the
    // timetable dialog has just loaded it for its own grid.
    if (!q->isOpen() || q->timetable() != name)
        Timetables::getgriddata(name);
}

void Tfschplaymp3::execute(const QString& timetable) {
    prepare(timetable);
    exec();
}

void Tfschplaymp3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tfschplaymp3::FormShow() {
    // Each showing proposes start and end times derived from the current time, replacing whatever
    // the form held.
    const auto [start, end] = NewEntry::defaultTimes(appclock().now());
    ui->cxTimeEdit1->setTime(start);
    ui->cxTimeEdit2->setTime(end);
    // Names are locked again at every showing; N4Click unlocks them until the next showing.
    m_model->setProtected(true);
    loadStations();
}

void Tfschplaymp3::loadStations() {
    QComboBox* box = ui->ComboBox4;
    box->clear();
    const QList<radio::StationGroup> groups = radio::readStationList();
    for (const radio::StationGroup& group : groups) {
        // A separator goes before each group only when items are already present, so the first
        // group has none in front of it.
        if (box->count() > 0)
            box->insertSeparator(box->count());
        for (const radio::Station& s : group) {
            // A station without a name shows its address. The address is the item data that
            // findData and ComboBox4Select use, and it also serves as the tooltip.
            box->addItem(s.name.isEmpty() ? s.address : s.name, s.address);
            box->setItemData(box->count() - 1, s.address, Qt::ToolTipRole);
        }
    }
    // The address kept from the last showing keeps its station.
    const QSignalBlocker quiet(box);
    // Blocked so that this lookup does not write back into Edit2.
    box->setCurrentIndex(box->findData(ui->Edit2->text().trimmed()));
}

bool Tfschplaymp3::postPending() {
    return ui->DBGridEh1->postRow();
}

void Tfschplaymp3::done(int r) {
    // A row the record rules refuse keeps the editor open for correction.
    if (!postPending())
        return;
    QDialog::done(r);
}

void Tfschplaymp3::keyPressEvent(QKeyEvent* e) {
    // Escape belongs to the grid (cancel an edit), never to the dialog.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

NewEntry Tfschplaymp3::entry() const {
    NewEntry n;
    n.topic = ui->ComboBox1->currentText();
    n.start = ui->cxTimeEdit1->time();
    n.end = ui->cxTimeEdit2->time();
    const QCheckBox* days[7] = {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4,
                                ui->CheckBox5, ui->CheckBox6, ui->CheckBox7};
    for (int d = 0; d < 7; ++d)
        n.weekdays[d] = days[d]->isChecked();
    // The first checked of buttons 2 to 5 wins; when none of them is checked, the source is a
    // single file.
    n.source = ui->RadioButton2->isChecked()   ? NewEntry::Source::MusicList
               : ui->RadioButton3->isChecked() ? NewEntry::Source::Folder
               : ui->RadioButton4->isChecked() ? NewEntry::Source::Text
               : ui->RadioButton5->isChecked() ? NewEntry::Source::Radio
                                               : NewEntry::Source::File;
    // The radio source keeps its address in Edit2; every other source shares Edit1.
    n.path = n.source == NewEntry::Source::Radio ? ui->Edit2->text() : ui->Edit1->text();
    n.playOrder = ui->ComboBox2->currentText();
    n.loop = ui->CheckBox8->isChecked();
    n.weather = ui->ComboBox3->currentText();
    n.volume = ui->SpinEdit1->value();
    return n;
}

void Tfschplaymp3::setEntry(const NewEntry& n) {
    ui->ComboBox1->setEditText(n.topic);
    // An invalid time leaves the form's time as it was.
    if (n.start.isValid())
        ui->cxTimeEdit1->setTime(n.start);
    if (n.end.isValid())
        ui->cxTimeEdit2->setTime(n.end);
    QCheckBox* days[7] = {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4,
                          ui->CheckBox5, ui->CheckBox6, ui->CheckBox7};
    for (int d = 0; d < 7; ++d)
        days[d]->setChecked(n.weekdays[d]);
    // setChecked emits toggled but not clicked, so no chooser opens, and the toggled handler still
    // enables or disables the station row.
    showSource(n.source);
    if (n.source == NewEntry::Source::Radio) {
        ui->Edit2->setText(n.path);
        // No blocker is used here, so currentIndexChanged runs ComboBox4Select. On a match it
        // writes the trimmed address into Edit2, replacing the untrimmed text set just above.
        ui->ComboBox4->setCurrentIndex(ui->ComboBox4->findData(n.path.trimmed()));
    } else {
        ui->Edit1->setText(n.path);
    }
    ui->ComboBox2->setCurrentText(n.playOrder);
    ui->CheckBox8->setChecked(n.loop);
    ui->ComboBox3->setCurrentText(n.weather);
    ui->SpinEdit1->setValue(n.volume);
}

// The buttons and boxes a source uses, as its click leaves them.
void Tfschplaymp3::showSource(NewEntry::Source source) {
    using S = NewEntry::Source;
    QRadioButton* buttons[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                               ui->RadioButton4, ui->RadioButton5};
    const S sources[] = {S::File, S::MusicList, S::Folder, S::Text, S::Radio};
    for (int i = 0; i < 5; ++i)
        if (sources[i] == source)
            buttons[i]->setChecked(true);
    ui->Button1->setEnabled(source == S::File);
    ui->ComboBox2->setEnabled(source == S::MusicList || source == S::Folder ||
                              source == S::Text);
}

void Tfschplaymp3::RadioButton1Click() {
    ui->Button1->setEnabled(true);
    ui->ComboBox2->setEnabled(false);
    ui->Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d0c8; }"));
}

void Tfschplaymp3::RadioButton2Click() {
    // The choice stands even without songs; the entry can still be added.
    if (TDM::DM()->Q_filelist->recordCount() == 0)
        showwarn(QStringLiteral("音乐列表没有音乐，请增加!"));
    ui->Button1->setEnabled(false);
    ui->ComboBox2->setEnabled(true);
}

void Tfschplaymp3::RadioButton3MouseUp() {
    ui->Button1->setEnabled(false);
    ui->ComboBox2->setEnabled(true);
    // Edit1 is cleared first, so a cancelled chooser leaves it empty rather than holding the
    // previous source's path.
    ui->Edit1->clear();
    const QString dir = FileChooser::current().folder(this);
    if (!dir.isEmpty())
        ui->Edit1->setText(dir);
}

void Tfschplaymp3::RadioButton4MouseUp() {
    // This handler opens the chooser but leaves Button1 and ComboBox2 as they were.
    ui->Edit1->clear();
    const QString file = FileChooser::current().openFile(this, textFilter);
    if (!file.isEmpty())
        ui->Edit1->setText(file);
}

void Tfschplaymp3::RadioButton5Click() {
    ui->Button1->setEnabled(false);
    ui->ComboBox2->setEnabled(false);
    ui->Edit2->setFocus();
}

void Tfschplaymp3::ComboBox4Select(int index) {
    const QString address = ui->ComboBox4->itemData(index).toString();
    // Separators and stations without an address carry no data, so choosing them keeps the address
    // already typed.
    if (!address.isEmpty())
        ui->Edit2->setText(address);
}

void Tfschplaymp3::Button1Click() {
    const QString file = FileChooser::current().openFile(this, audioFilter);
    if (!file.isEmpty())
        ui->Edit1->setText(file);
}

void Tfschplaymp3::BitBtn1Click() {
    EntryQuery* q = TDM::DM()->Q_mp3;
    const int before = m_model->rowCount();
    // add returns whether the row was posted; a row the record rules refuse stays in the grid,
    // unposted, for correction.
    const bool posted = entry().add(*q, m_scheduling);
    // A new row, posted or waiting for correction, is the grid's last.
    if (m_model->rowCount() > before)
        ui->DBGridEh1->setCurrentIndex(
            m_model->index(m_model->rowCount() - 1, EntryGridModel::Name));
    if (posted)
        ui->StatusBar1->clearMessage();
}

int Tfschplaymp3::currentRow() const { return currentGridRow(*ui->DBGridEh1); }

void Tfschplaymp3::N1Click() {
    const int row = currentRow();
    if (row < 0)
        return;
    const QSqlRecord rec = TDM::DM()->Q_mp3->record(row);
    const int voice = rec.value(QStringLiteral("voice")).toInt();
    const EntryTarget target = EntryTarget::parse(rec.value(QStringLiteral("filepath")).toString());
    switch (target.kind) {
    case EntryTarget::Kind::Text:
        m_host.readText(target.where, voice);
        return;
    case EntryTarget::Kind::Radio:
        m_host.playRadio(target.where, voice);
        return;
    case EntryTarget::Kind::MusicList:
        // A music list is played without the row's voice value, and so is a folder.
        m_host.playMusicList();
        return;
    case EntryTarget::Kind::Folder:
        m_host.playFolder(target.where);
        return;
    case EntryTarget::Kind::File:
        // Only a single file is checked for existence; every other kind is handed to the host
        // unchecked.
        if (QFileInfo(target.where).isFile())
            m_host.playFile(target.where, voice);
        else
            showwarn(target.where + QStringLiteral(" 文件不存在!"));
        return;
    }
}

void Tfschplaymp3::N2Click() {
    m_host.stopPlaying();
}

void Tfschplaymp3::N3Click() {
    const int row = currentRow();
    // When deleterow reports no deletion, the cursor is left where it was.
    if (!Timetables::deleterow(row))
        return;
    // The cursor stays at the position, on the row that followed.
    const int n = m_model->rowCount();
    if (n > 0)
        ui->DBGridEh1->setCurrentIndex(m_model->index(std::min(row, n - 1), EntryGridModel::Name));
}

void Tfschplaymp3::N4Click() {
    // Names stay editable until the next FormShow locks them again.
    m_model->setProtected(false);
}

void Tfschplaymp3::N5Click() {
    const int row = currentRow();
    if (row >= 0)
        setEntry(NewEntry::fromRecord(TDM::DM()->Q_mp3->record(row)));
}

void Tfschplaymp3::gridFileButtonClick(int row) {
    const QString file = FileChooser::current().openFile(this, audioFilter);
    if (!file.isEmpty())
        m_model->setFilePath(row, file);
}
