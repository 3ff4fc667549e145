/*
 * A dialog that reads the memo's text aloud on a Tts thread, using a voice of its own. TrackBar2
 * sets the rate and TrackBar1 the volume; changing either restarts the reading with the new value.
 * The chosen voice and rate are passed to the main reader as they change. Closing the dialog saves
 * them to the Speaker settings and marks speech ready.
 */
#include "TFreadtxt.h"
#include "ui_TFreadtxt.h"

#include "SentenceCutter.h"
#include "SpeakerSettings.h"
#include "SpeechEngine.h"
#include "TextFile.h"
#include "TextReader.h"
#include "Tts.h"
#include "audio/Player.h"
#include "base/FunctionUnit.h"
#include "base/MainState.h"
#include "editors/FileChooser.h"

#include <QFile>
#include <QFileDialog>
#include <QShowEvent>

namespace {
const QString openFilter = QStringLiteral("文本文件(*.TXT)|*.TXT");
const QString saveFilter = QStringLiteral("文本文件(*.txt)|*.");
} // namespace

TFreadtxt::TFreadtxt(TextReader& reader, MainState& state, Player& player,
                     std::unique_ptr<SpeechEngine> voice, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFreadtxt>()), m_reader(reader), m_state(state),
      m_player(player), m_voice(std::move(voice)) {
    ui->setupUi(this);
    // This default chooser ignores the filter it is given and offers every file; SaveButtonClick
    // adds the extension itself.
    m_chooseSave = [](QWidget* parent, const QString&) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(),
                                            QStringLiteral("文本文件 (*)"));
    };

    const SpeakerSettings settings = SpeakerSettings::load();
    // With no saved voice, the list stays empty until InitButton fills it, and the sliders keep
    // their designer values.
    if (!settings.speaker.isEmpty()) {
        fillVoices(settings.speaker);
        ui->TrackBar2->setValue(settings.rate);
        ui->TrackBar1->setValue(settings.volume);
    }
    ui->RateLabel->setNum(ui->TrackBar2->value());
    ui->VolumeLabel->setNum(ui->TrackBar1->value());

    // The connections are made after the saved values are applied, so loading them neither starts
    // a reading nor passes a choice to the reader.
    connect(ui->InitButton, &QPushButton::clicked, this, &TFreadtxt::InitButtonClick);
    connect(ui->OpenButton, &QToolButton::clicked, this, &TFreadtxt::OpenButtonClick);
    connect(ui->ReadButton, &QToolButton::clicked, this, &TFreadtxt::ReadButtonClick);
    connect(ui->StopButton, &QToolButton::clicked, this, &TFreadtxt::StopButtonClick);
    connect(ui->SaveButton, &QToolButton::clicked, this, &TFreadtxt::SaveButtonClick);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TFreadtxt::TrackBar1Change);
    connect(ui->TrackBar2, &QSlider::valueChanged, this, &TFreadtxt::TrackBar2Change);
    // Dragging reads again once, when the slider is let go.
    connect(ui->TrackBar1, &QSlider::sliderReleased, this, [this] { readAgain(nullptr); });
    connect(ui->TrackBar2, &QSlider::sliderReleased, this, [this] { readAgain(nullptr); });
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, [this] { m_unsaved = true; });
    // readtext reads with the voice and rate chosen here.
    auto choose = [this] {
        // clear() in fillVoices sets the index to -1 for a moment; that index is not passed on.
        if (ui->flatCombobox1->currentIndex() >= 0)
            m_reader.setChoice(ui->flatCombobox1->currentIndex(), ui->TrackBar2->value());
    };
    connect(ui->flatCombobox1, &QComboBox::currentIndexChanged, this, choose);
    connect(ui->TrackBar2, &QSlider::valueChanged, this, choose);
}

TFreadtxt::~TFreadtxt() {
    // The thread uses m_voice and this dialog's stop flag, so it must end before they are
    // destroyed.
    stopReading();
}

bool TFreadtxt::reading() const {
    return m_thread && m_thread->isRunning();
}

void TFreadtxt::fillVoices(const QString& speaker) {
    const QStringList voices = m_voice->voices();
    ui->flatCombobox1->clear();
    ui->flatCombobox1->addItems(voices);
    ui->flatCombobox1->setCurrentIndex(SpeakerSettings::voiceIndex(voices, speaker));
}

void TFreadtxt::InitButtonClick() {
    fillVoices(SpeakerSettings::load().speaker);
    const QString error = m_voice->startError();
    if (!error.isEmpty()) {
        m_player.setStatus(3, error);
        showwarn(error);
    }
}

void TFreadtxt::OpenButtonClick() {
    const QString file = FileChooser::current().openFile(this, openFilter);
    QString text;
    if (!file.isEmpty() && TextFile::load(file, &text) == TextFile::Read)
        ui->Memo1->setPlainText(text);
}

void TFreadtxt::ReadButtonClick() {
    const QString text = ui->Memo1->toPlainText();
    // Empty or whitespace-only text starts nothing and leaves any running reading alone.
    if (SentenceCutter::blank(text))
        return;
    stopReading();
    m_voice->setVoice(ui->flatCombobox1->currentIndex());
    m_voice->setRate(ui->TrackBar2->value());
    m_voice->setVolume(ui->TrackBar1->value());
    QTextCursor caret = ui->Memo1->textCursor();
    caret.movePosition(QTextCursor::Start);
    ui->Memo1->setTextCursor(caret);
    // Keeps the trigger loop from stopping the speech outside a bell's window.
    m_player.setmanualplayflag(true);
    const QString error = m_voice->startError();
    if (!error.isEmpty()) {
        m_player.setStatus(3, error);
        return;
    }
    // stopReading() left the flag set, and it must be cleared before the new thread reads it.
    m_stop = false;
    m_thread = std::make_unique<Tts>(
        text, *m_voice, [this] { return m_stop.load(); }, [] {});
    m_thread->start();
}

void TFreadtxt::stopReading() {
    m_stop = true;
    // silence() ends the text being spoken at once, so wait() does not sit out the rest of it.
    m_voice->silence();
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

void TFreadtxt::StopButtonClick() {
    stopReading();
}

void TFreadtxt::readAgain(QObject* slider) {
    // Steps made while the slider is being dragged are skipped. The release handler passes
    // nullptr, which qobject_cast turns into null, so the reading restarts once with the final
    // value.
    if (auto* s = qobject_cast<QSlider*>(slider); s && s->isSliderDown())
        return;
    stopReading();
    ReadButtonClick();
}

void TFreadtxt::TrackBar1Change() {
    ui->VolumeLabel->setNum(ui->TrackBar1->value());
    readAgain(ui->TrackBar1);
}

void TFreadtxt::TrackBar2Change() {
    ui->RateLabel->setNum(ui->TrackBar2->value());
    readAgain(ui->TrackBar2);
}

void TFreadtxt::SaveButtonClick() {
    const QString name = m_chooseSave(this, saveFilter);
    if (name.isEmpty())
        return;
    // ".txt" is always appended, so choosing notes writes notes.txt.
    const QString file = name + QStringLiteral(".txt");
    QFile f(file);
    // Truncate replaces an existing file's contents; the text is written as UTF-8.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(ui->Memo1->toPlainText().toUtf8()) < 0) {
        reporterror(f.errorString() + QStringLiteral(": ") + file);
        return;
    }
    f.close();
    showinfo(QStringLiteral("已保存到：") + file);
    m_unsaved = false;
}

void TFreadtxt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Text placed in the memo before the program shows the dialog does not count as unsaved. A
    // spontaneous show, such as a restore from minimised, keeps the flag.
    if (!e->spontaneous())
        m_unsaved = false;
}

void TFreadtxt::done(int r) {
    // Answering no keeps the dialog open, since QDialog::done is not reached.
    if (m_unsaved && !askyesno(QStringLiteral("文稿已修改，没有保存，要退出吗")))
        return;
    const int voice = ui->flatCombobox1->currentIndex();
    // The choice is saved only when a voice is selected, whether the dialog was accepted or
    // rejected.
    if (ui->flatCombobox1->count() > 0 && voice >= 0) {
        SpeakerSettings settings;
        settings.speaker = ui->flatCombobox1->currentText();
        settings.rate = ui->TrackBar2->value();
        settings.volume = ui->TrackBar1->value();
        settings.save();
        m_reader.setChoice(voice, settings.rate);
        m_state.setSpeechReady();
    }
    QDialog::done(r);
}
