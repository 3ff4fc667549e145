/*
 * Tests the dialog that finds sound files that cannot play in a folder. The fixture builds the
 * dialog over a MixingEngine with SDL's dummy driver. It replaces the folder chooser with one that
 * returns chosen, and finds controls by object name. Button8 takes the chosen folder and fills the
 * list. Button9 starts the UnplayableCheck, whose finished signal runCheck waits for. Edit1 shows
 * each file tried, Memo1 the files that failed and Label1 the verdict.
 */
#include "audio/TFcheckunplay.h"
#include "SoundFiles.h"
#include "audio/MixingEngine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class TFcheckunplayTest : public ::testing::Test {
  protected:
    TFcheckunplayTest() : dialog(engine, nullptr) {
        qputenv("SDL_AUDIODRIVER", "dummy");
        // An empty chosen plays the part of a cancelled folder dialog.
        dialog.setFolderChooser([this](QWidget*, const QString&) { return chosen; });
    }

    template <typename T> T* control(const char* name) { return dialog.findChild<T*>(name); }
    QString label() { return control<QLabel>("Label1")->text(); }
    QString memo() { return control<QPlainTextEdit>("Memo1")->toPlainText(); }

    void runCheck() {
        // The spy is attached before the click, so a finish that comes during the click is still
        // counted.
        QSignalSpy finished(&dialog.check(), &UnplayableCheck::finished);
        control<QPushButton>("Button9")->click();
        // The ASSERT ends only runCheck, not the calling test, if twenty seconds pass without a
        // finish.
        ASSERT_TRUE(finished.wait(20000));
    }

    SoundFiles files;
    MixingEngine engine;
    TFcheckunplay dialog;
    QString chosen;
};

TEST_F(TFcheckunplayTest, ShowsItsTexts) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("检查不能播放的音乐文件，以免播放时出错"));
    EXPECT_EQ(control<QLabel>("Panel1")->text(),
              QStringLiteral("如果发现目录里有不能播放的文件请删除，以免播放时出错"));
    EXPECT_EQ(control<QPushButton>("Button8")->text(), QStringLiteral("选择音乐目录     "));
    EXPECT_EQ(control<QPushButton>("Button9")->text(), QStringLiteral("开始检查(*.WAV;*.MP3)   "));
    EXPECT_TRUE(control<QLineEdit>("Edit1")->isReadOnly());
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->isReadOnly());
    dialog.show();
    EXPECT_TRUE(label().trimmed().isEmpty());
}

TEST_F(TFcheckunplayTest, ListsTheFilesThatCannotPlayAndShowsWhichFileItTries) {
    // The folder name holds a space and non-ASCII characters.
    QDir(files.dir().path()).mkpath("铃声 目录");
    const QString folder = files.path("铃声 目录");
    // sox writes a 0.2-second 440 Hz stereo 16-bit WAV. The copy under an upper-case name must be
    // listed too.
    SoundFiles::run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/good.wav",
                            "synth", "0.2", "sine", "440"});
    QFile::copy(folder + "/good.wav", folder + "/GOOD2.WAV");
    // Text saved under an .mp3 name is the one file that must fail.
    QFile bad(folder + "/坏的.mp3");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is text, not sound\n");
    bad.close();

    chosen = folder;
    control<QPushButton>("Button8")->click();
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), folder);
    auto* list = control<QListWidget>("DefaultListBox1");
    ASSERT_EQ(list->count(), 3);

    QStringList shown;
    // Records every text Edit1 takes during the check. These must be the three full paths in list
    // order.
    QObject::connect(control<QLineEdit>("Edit1"), &QLineEdit::textChanged,
                     [&shown](const QString& t) { shown << t; });
    runCheck();
    EXPECT_EQ(shown,
              QStringList({folder + "/good.wav", folder + "/GOOD2.WAV", folder + "/坏的.mp3"}));
    EXPECT_EQ(memo(), folder + "/坏的.mp3");
    EXPECT_EQ(label(), QStringLiteral("以下文件不能播放，请删除!"));
    EXPECT_TRUE(control<QPushButton>("Button9")->isEnabled());

    // The bad file removed, the check finds nothing.
    QFile::remove(folder + "/坏的.mp3");
    // chosen still holds the folder, so this click reloads the list without the removed file.
    control<QPushButton>("Button8")->click();
    runCheck();
    EXPECT_EQ(memo(), QString());
    EXPECT_EQ(label(), QStringLiteral("没有发现不能播放的音乐!"));
}

TEST_F(TFcheckunplayTest, AFolderWithoutSoundFilesLeavesThePreviousResult) {
    files.write("bad.mp3", "text");
    chosen = files.dir().path();
    control<QPushButton>("Button8")->click();
    runCheck();
    ASSERT_EQ(label(), QStringLiteral("以下文件不能播放，请删除!"));

    QDir(files.dir().path()).mkpath("empty");
    chosen = files.path("empty");
    control<QPushButton>("Button8")->click();
    // The folder holds no sound file, so the click starts no check and the earlier result stays.
    control<QPushButton>("Button9")->click();
    EXPECT_FALSE(dialog.check().running());
    EXPECT_EQ(label(), QStringLiteral("以下文件不能播放，请删除!"));
    EXPECT_EQ(memo(), files.path("bad.mp3"));

    // Cancelling the folder dialog keeps the folder.
    chosen.clear();
    control<QPushButton>("Button8")->click();
    EXPECT_EQ(dialog.folder(), files.path("empty"));
}

} // namespace
