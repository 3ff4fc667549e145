// The reading dialog 语音朗读, and how the main window and the entry editor
// open it.
#include "FakeSpeech.h"
#include "audio/FakeAudioEngine.h"
#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "base/IniFile.h"
#include "base/MainState.h"
#include "data/TDM.h"
#include "editors/Editors.h"
#include "editors/FileChooser.h"
#include "editors/Tfschplaymp3.h"
#include "shell/Tfplayer.h"
#include "shell/TopBar.h"
#include "speech/Speech.h"
#include "speech/TFreadtxt.h"
#include "speech/TextReader.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The second name in FakeSpeech's installed list (index 1), so picking index 1 in the combo box
// should store this name.
const QString Mandarin = QStringLiteral("Chinese (Mandarin, latin as English)");

// Stands in as the program's file chooser for as long as it lives, records each filter it is asked
// with, and returns answer whatever the filter.
class OneFileChooser final : public FileChooser {
  public:
    // install hands back the chooser that was in place, kept so the destructor can put it back.
    OneFileChooser() { m_previous = install(this); }
    ~OneFileChooser() override { install(m_previous); }
    QString openFile(QWidget*, const QString& filter) override {
        asked << filter;
        return answer;
    }
    QString folder(QWidget*) override { return {}; }
    QString answer;
    QStringList asked;

  private:
    FileChooser* m_previous = nullptr;
};

// The reader speaks through readerSpeech, while the dialog owns a FakeSpeech of its own, reached
// through speech.
class ReadingDialog : public ::testing::Test {
  protected:
    // Must run before make(), because make() loads the settings that the dialog then shows.
    void speaker(const QString& name, int rate, int volume) {
        IniFile ini(IniFile::settingsPath());
        ini.writeString("Speaker", "Speaker", name);
        ini.writeInteger("Speaker", "Rate", rate);
        ini.writeInteger("Speaker", "Volume", volume);
    }
    // The raw pointer is taken before the move, so the test can still reach the FakeSpeech after
    // the dialog owns it.
    void make() {
        state.loadSettings();
        reader = std::make_unique<TextReader>(player, state, readerSpeech);
        auto own = std::make_unique<FakeSpeech>();
        speech = own.get();
        dialog = std::make_unique<TFreadtxt>(*reader, state, player, std::move(own));
    }
    // Finds a child widget by object name; gives null if none has that name or type.
    template <class T> T* w(const char* name) {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QComboBox* voices() { return w<QComboBox>("flatCombobox1"); }
    QSlider* rate() { return w<QSlider>("TrackBar2"); }
    QSlider* volume() { return w<QSlider>("TrackBar1"); }
    QPlainTextEdit* memo() { return w<QPlainTextEdit>("Memo1"); }

    TempFolder folder;
    ScriptedPrompter prompts;
    FakeAudioEngine engine;
    Player player{engine};
    MainState state;
    FakeSpeech readerSpeech;
    std::unique_ptr<TextReader> reader;
    FakeSpeech* speech = nullptr; // the dialog's own
    // Declared last so it is destroyed first, while the reader, player and state it holds
    // references to still exist.
    std::unique_ptr<TFreadtxt> dialog;
};

// The stored choice of English, -3 and 40 should show on opening; closing should write index 1's
// name and the new rate, and leave the volume at 40.
TEST_F(ReadingDialog, ShowsTheStoredChoiceAndWritesItOnClosing) {
    speaker("English", -3, 40);
    make();
    EXPECT_EQ(dialog->windowTitle(), "语音朗读");
    EXPECT_EQ(voices()->count(), speech->installed.size());
    EXPECT_EQ(voices()->currentText(), "English");
    EXPECT_EQ(rate()->minimum(), -10);
    EXPECT_EQ(rate()->maximum(), 15);
    EXPECT_EQ(rate()->value(), -3);
    EXPECT_EQ(w<QLabel>("RateLabel")->text(), "-3");
    EXPECT_EQ(volume()->value(), 40);
    EXPECT_EQ(w<QLabel>("VolumeLabel")->text(), "40");
    for (const auto& [button, hint] : {std::pair{"OpenButton", "打开文件"}, {"ReadButton", "朗读"},
                                       {"StopButton", "停顿朗读"}, {"SaveButton", "保存文稿"}})
        EXPECT_EQ(w<QToolButton>(button)->toolTip(), hint) << button;

    dialog->show();
    voices()->setCurrentIndex(1);
    {
        const QSignalBlocker quiet(rate()); // no reading aloud for this
        // The slider's value still reaches the settings on closing, though no signal was sent.
        rate()->setValue(7);
    }
    dialog->close();
    const IniFile ini(IniFile::settingsPath());
    EXPECT_EQ(ini.readString("Speaker", "Speaker", ""), Mandarin);
    EXPECT_EQ(ini.readInteger("Speaker", "Rate", 0), 7);
    EXPECT_EQ(ini.readInteger("Speaker", "Volume", 0), 40);
    // Closing also hands the choice to the reader and marks speech ready, with no prompt because
    // nothing was unsaved.
    EXPECT_TRUE(state.speechReady());
    EXPECT_EQ(reader->voiceIndex(), 1);
    EXPECT_EQ(reader->rate(), 7);
    EXPECT_TRUE(prompts.log.isEmpty());
}

// With no speaker stored, the sliders show the defaults of 2 and 95 and the voice list starts
// empty.
TEST_F(ReadingDialog, SpeechIsSetUpByItsButtonOnly) {
    make();
    EXPECT_EQ(voices()->count(), 0);
    EXPECT_EQ(rate()->value(), 2);
    EXPECT_EQ(volume()->value(), 95);
    // Closing with nothing set up writes nothing.
    dialog->show();
    dialog->close();
    EXPECT_FALSE(state.speechReady());
    EXPECT_FALSE(IniFile(IniFile::settingsPath()).valueExists("Speaker", "Speaker"));

    dialog->show();
    // Fills the list from speech->voices() and selects the first entry, which is what closing then
    // stores.
    w<QPushButton>("InitButton")->click();
    EXPECT_EQ(voices()->count(), speech->installed.size());
    EXPECT_EQ(voices()->currentIndex(), 0);
    dialog->close();
    EXPECT_TRUE(state.speechReady());
    EXPECT_EQ(IniFile(IniFile::settingsPath()).readString("Speaker", "Speaker", ""), "Afrikaans");

    // Without espeak-ng's data the list stays empty and the user is told why.
    speech->error = "语音引擎不能启动:/nowhere (No such file or directory)";
    dialog->show();
    w<QPushButton>("InitButton")->click();
    EXPECT_EQ(voices()->count(), 0);
    // FakeSpeech gives no voices while error is set, and the error shows both in the player's
    // status slot 3 and as a warning.
    EXPECT_EQ(player.status(3), speech->error);
    EXPECT_EQ(prompts.log, QStringList("warn:" + speech->error));
}

TEST_F(ReadingDialog, UnsavedTextIsAskedAboutAndSavedWithTxtAppended) {
    make();
    dialog->show();
    memo()->setPlainText("通知：明天放假。");
    EXPECT_TRUE(dialog->unsaved());
    dialog->close();
    // The prompter's default answer is No here, so the close is refused.
    EXPECT_EQ(prompts.log, QStringList("ask:文稿已修改，没有保存，要退出吗"));
    EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog open";

    QString filter;
    // Returns a path without an extension; the saved file appearing as 通知.txt shows the dialog
    // appends it.
    dialog->setSaveChooser([&](QWidget*, const QString& f) {
        filter = f;
        return folder.file("通知");
    });
    w<QToolButton>("SaveButton")->click();
    EXPECT_EQ(filter, "文本文件(*.txt)|*.");
    QFile saved(folder.file("通知.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), "通知：明天放假。");
    EXPECT_EQ(prompts.log.last(), "info:已保存到：" + folder.file("通知.txt"));
    EXPECT_FALSE(dialog->unsaved());
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());

    // Shown again, it starts without changes; a Yes leaves them unsaved.
    dialog->show();
    EXPECT_FALSE(dialog->unsaved());
    memo()->appendPlainText("又改了");
    // A Yes to the next question lets the close go through with the changes left unsaved.
    prompts.answer(true);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

// Stored as English, 4 and 60, which the reading must pass on: English is index 2 in the installed
// list.
TEST_F(ReadingDialog, OpensATextFileAndReadsItWithoutHoldingTheWindow) {
    speaker("English", 4, 60);
    make();
    OneFileChooser chooser;
    chooser.answer = folder.file("稿.TXT");
    {
        QFile f(chooser.answer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xB8\xF7\xCE\xBB\xA3\xAC\xC4\xE3\xBA\xC3\xA1\xA3"); // 各位，你好。 in GBK
    }
    dialog->show();
    w<QToolButton>("OpenButton")->click();
    EXPECT_EQ(chooser.asked, QStringList("文本文件(*.TXT)|*.TXT"));
    EXPECT_EQ(memo()->toPlainText(), "各位，你好。");

    // Every speak() now waits, so the reading stays in progress until it is silenced or stopped.
    speech->hold();
    w<QToolButton>("ReadButton")->click();
    // The handler has returned while the first piece is still being spoken.
    ASSERT_TRUE(speech->waitSpoken(1));
    EXPECT_TRUE(dialog->reading());
    EXPECT_EQ(speech->voice, 2);
    EXPECT_EQ(speech->rate, 4);
    EXPECT_EQ(speech->volume, 60);
    EXPECT_TRUE(player.manualplay());
    // The cursor sits at the start of the piece being spoken, here the first.
    EXPECT_EQ(memo()->textCursor().position(), 0);

    // A slider moved: silenced, and read again from the start at the new value.
    volume()->setValue(30);
    EXPECT_EQ(w<QLabel>("VolumeLabel")->text(), "30");
    ASSERT_TRUE(speech->waitSpoken(2));
    EXPECT_EQ(speech->spoken(), (QStringList{"各位，", "各位，"}));
    EXPECT_EQ(speech->volume, 30);

    // The held second piece is silenced, and no third one is asked for.
    w<QToolButton>("StopButton")->click();
    EXPECT_FALSE(dialog->reading());
    EXPECT_EQ(speech->spoken().size(), 2);
}

// --- In the main window ---

class MainWindowReading : public ::testing::Test {
  protected:
    // The password check always passes, so the toolbar button opens the dialog without a prompt.
    void SetUp() override {
        ASSERT_TRUE(folder.copyTemplate());
        ASSERT_TRUE(dm.open());
        state.loadSettings();
        window = std::make_unique<Tfplayer>(state, player);
        window->setPasswordCheck([] { return true; });
    }
    void TearDown() override { window.reset(); }

    // Closes the modal reading dialog as soon as it is up, and says whether it came.
    bool opensTheDialog(const std::function<void()>& click) {
        bool shown = false;
        // Queued before the click: the modal dialog's own event loop runs it, records whether the
        // dialog is showing and closes it, so click() can return; with no dialog found, shown
        // stays false.
        QTimer::singleShot(0, [&] {
            if (auto* d = window->findChild<TFreadtxt*>()) {
                shown = d->isVisible();
                d->close();
            }
        });
        click();
        return shown;
    }

    TempFolder folder;
    ScriptedPrompter prompts;
    TDM dm;
    MainState state;
    MixingEngine engine;
    Player player{engine};
    std::unique_ptr<Tfplayer> window;
};

TEST_F(MainWindowReading, TheToolbarAndTheEntryEditorOpenTheReadingDialog) {
    // The toolbar button that opens the reading dialog.
    QToolButton* button = window->findChild<QToolButton*>("ToolButton12");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(opensTheDialog([&] { button->click(); }));
    // The entry editor's button that opens the same dialog.
    QPushButton* init = window->editors().entryEditor().findChild<QPushButton*>("BitBtn2");
    ASSERT_TRUE(init);
    EXPECT_TRUE(init->isEnabled());
    EXPECT_TRUE(opensTheDialog([&] { init->click(); }));
    // After both opens, the window has one TFreadtxt child.
    EXPECT_EQ(window->findChildren<TFreadtxt*>().size(), 1) << "made once, then reused";
}

} // namespace
