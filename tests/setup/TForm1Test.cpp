// belsetup's window: its look, its controls bound to the installer, the
// leave question, and the import shown before the program starts.
#include "TForm1.h"
#include "JetFiles.h"
#include "SetupFixture.h"
#include "TFmappath.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// Builds the window on the fixture's installer and puts in a confirmation that records each
// question as "caption: text" and gives back answer.
class TForm1Test : public SetupFixture {
  protected:
    void SetUp() override {
        SetupFixture::SetUp();
        form = std::make_unique<TForm1>(*installer);
        form->setConfirm([this](const QString& caption, const QString& text) {
            questions << caption + ": " + text;
            // answer starts false, so every leave question is declined until a test sets it.
            return answer;
        });
        form->show();
    }
    template <class W> W* control(const char* name) {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        // A missing child fails the test with its object name, but the pointer is still returned
        // as found.
        EXPECT_TRUE(w) << name;
        return w;
    }
    QColor textColour(const char* name, QPalette::ColorRole role = QPalette::WindowText) {
        QWidget* w = control<QWidget>(name);
        // Polishing first applies the widget's style, so the colours it sets are in the palette
        // that is read.
        w->ensurePolished();
        return w->palette().color(role);
    }

    std::unique_ptr<TForm1> form;
    QStringList questions;
    bool answer = false;
};

TEST_F(TForm1Test, LooksAsItShould) {
    EXPECT_EQ(form->windowTitle(), "Belvora安装程序");
    EXPECT_EQ(form->size(), QSize(419, 267));
    // Equal minimum and maximum sizes keep the window at a fixed size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(control<QLabel>("Label1")->text(), "欢迎使用Belvora安装程序");
    EXPECT_EQ(control<QLabel>("Label1")->font().pixelSize(), 19);
    QLabel* heading = control<QLabel>("Label2");
    EXPECT_EQ(heading->text(), "安装信息");
    EXPECT_EQ(heading->font().pixelSize(), 24);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(textColour("Label2"), QColor(Qt::red));

    struct Box {
        const char* name;
        const char* text;
        bool visible;
    };
    // chbdesk is checked but hidden: a desktop shortcut is made without being offered as a choice.
    for (const Box& b : {Box{"chbstart", "创建\"开始\"菜单快捷方式", true},
                         Box{"chbrun", "安装完成,自动运行软件", true},
                         Box{"chbdesk", "创建桌面快捷方式", false}}) {
        QCheckBox* c = control<QCheckBox>(b.name);
        EXPECT_EQ(c->text(), QString::fromUtf8(b.text));
        EXPECT_TRUE(c->isChecked()) << b.name;
        EXPECT_EQ(c->isVisible(), b.visible) << b.name;
        EXPECT_EQ(textColour(b.name, QPalette::WindowText), QColor(Qt::blue)) << b.name;
    }
    EXPECT_EQ(control<QLabel>("Label3")->text(), "选择安装路径:");
    EXPECT_EQ(textColour("Label3"), QColor(Qt::blue));
    EXPECT_EQ(control<QLineEdit>("edtpath")->text(), QDir::homePath() + "/Belmusic");
    EXPECT_EQ(control<QPushButton>("Button1")->text(), "更改路径...");
    EXPECT_EQ(control<QPushButton>("btnnext")->text(), "安装");
    EXPECT_EQ(control<QPushButton>("btnexit")->text(), "退出");
    for (const char* b : {"btnnext", "btnexit"})
        EXPECT_EQ(textColour(b, QPalette::ButtonText), QColor(Qt::green)) << b;
}

TEST_F(TForm1Test, InstallsFromTheControlsAndHidesTheInstallButton) {
    control<QCheckBox>("chbstart")->setChecked(false);
    control<QCheckBox>("chbrun")->setChecked(false);
    // The spaces around the path must be trimmed, since the program is expected in Belmusic
    // itself.
    control<QLineEdit>("edtpath")->setText("  " + path("Belmusic") + " ");
    control<QPushButton>("btnnext")->click();
    EXPECT_EQ(form->windowTitle(), "Belvora安装程序..安装完成");
    EXPECT_FALSE(control<QPushButton>("btnnext")->isVisible());
    EXPECT_TRUE(QFile::exists(path("Belmusic/belvora")));
    // The desktop shortcut is made even with both visible boxes unchecked, while the menu one is
    // not.
    EXPECT_TRUE(QFile::exists(path("desktop/Belvora.desktop")));
    EXPECT_FALSE(QFile::exists(path("menu/Belvora.desktop")));
    // No start is recorded because chbrun was unchecked.
    EXPECT_TRUE(launches.isEmpty());

    // Leaving now needs no confirmation.
    control<QPushButton>("btnexit")->click();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TForm1Test, AFailedInstallationKeepsItsCaptionAndTheButton) {
    // A path of only a space counts as empty, so the warning goes through the fixture's prompts
    // and the caption stays unchanged.
    control<QLineEdit>("edtpath")->setText(" ");
    control<QPushButton>("btnnext")->click();
    EXPECT_EQ(prompts.log, QStringList{"warn:请输入安装路径!"});
    EXPECT_EQ(form->windowTitle(), "Belvora安装程序");

    // A file stands where the folder should be, so the installation starts but fails, leaving the
    // in-progress caption and the Install button.
    ASSERT_TRUE(write(path("taken"), "a file"));
    control<QLineEdit>("edtpath")->setText(path("taken"));
    control<QPushButton>("btnnext")->click();
    EXPECT_EQ(form->windowTitle(), "Belvora安装程序..正在安装");
    EXPECT_TRUE(control<QPushButton>("btnnext")->isVisible());
}

TEST_F(TForm1Test, LeavingBeforeTheInstallationAsksFirst) {
    // The first click is declined, since answer is still false, so the window stays open.
    control<QPushButton>("btnexit")->click();
    EXPECT_EQ(questions, QStringList{"退出安装: 确定要退出本程序的安装吗?"});
    EXPECT_TRUE(form->isVisible());
    answer = true;
    control<QPushButton>("btnexit")->click();
    EXPECT_FALSE(form->isVisible());
    // The close box ends it without a question.
    form->show();
    questions.clear();
    form->close();
    EXPECT_TRUE(questions.isEmpty());
}

// Only the chosen folder feeds the chooser; text typed by hand does not.
TEST_F(TForm1Test, ChangeFolderStartsFromTheChosenFolderOnly) {
    QStringList asked;
    QString pick;
    // Each call is recorded as first argument, then "|", then the start folder.
    form->setFolderChooser([&](const QString& title, const QString& start) {
        asked << title + "|" + start;
        return pick;
    });
    control<QLineEdit>("edtpath")->setText(path("typed"));
    // An empty pick means cancelled, and the typed text stays in the field.
    control<QPushButton>("Button1")->click(); // cancelled
    EXPECT_EQ(control<QLineEdit>("edtpath")->text(), path("typed"));
    pick = path("payload");
    control<QPushButton>("Button1")->click();
    EXPECT_EQ(control<QLineEdit>("edtpath")->text(), path("payload"));
    EXPECT_EQ(installer->installPath(), path("payload"));
    pick = path("not-there");
    // The two clicks show the pattern: the first argument carries the last pick even when that
    // folder does not exist, but a start folder that does not exist is passed as empty.
    control<QPushButton>("Button1")->click();
    control<QPushButton>("Button1")->click();
    EXPECT_EQ(asked, (QStringList{"|", "|", path("payload") + "|" + path("payload"),
                                  path("not-there") + "|"}));
}

TEST_F(TForm1Test, ImportIsShownAndTheMappingOfferedBeforeTheStart) {
    if (!jetfiles::haveFixtures())
        GTEST_SKIP() << "no Jet fixtures in " BELVORA_FIXTURES_DIR;
    ASSERT_TRUE(QDir().mkpath(path("Belmusic")));
    // An old database from the Windows version placed in the target folder is imported during the
    // install.
    ASSERT_TRUE(
        write(path("Belmusic/draft.dat"), jetfiles::bytes(jetfiles::fixture("legacy-old.dat"))));
    control<QLineEdit>("edtpath")->setText(path("Belmusic"));
    control<QPushButton>("btnnext")->click();
    // Exactly two prompts come: the import report, then the offer to map the paths.
    ASSERT_EQ(prompts.log.size(), 2) << prompts.log.join('\n').toStdString();
    EXPECT_TRUE(prompts.log[0].startsWith("info:已从 Windows 版的数据库导入:作息时间表 3 个"));
    EXPECT_EQ(prompts.log[1], "ask:铃声和音乐列表中有 11 个 Windows 路径。"
                              "要把它们映射到这台电脑上的文件夹吗?");
    // The one recorded start shows that the program is still started after the offer.
    EXPECT_EQ(launches.size(), 1);

    // The dialog that follows a Yes: the changes first, then written.
    TFmappath dialog(path("Belmusic/draft.dat"), path("Belmusic/mp3files"));
    // Setting the source prefix fills the list with the planned changes.
    dialog.findChild<QLineEdit*>("edtfrom")->setText(R"(D:\音乐\)");
    auto* list = dialog.findChild<QTreeWidget*>("lvchanges");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(2), R"(目录D:\音乐\室内操)");
    // The part after the prefix is appended to the target folder with a slash, and the backslash
    // is gone.
    EXPECT_EQ(list->topLevelItem(0)->text(3), "目录" + path("Belmusic/mp3files") + "/室内操");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "音乐列表");
    EXPECT_EQ(dialog.findChild<QLabel*>("lblcount")->text(), "将修改 2 处");
    dialog.findChild<QPushButton*>("btnapply")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Planning the same mapping again finds nothing, which shows that Apply wrote the changes into
    // the file.
    EXPECT_EQ(planPathMapping(path("Belmusic/draft.dat"), R"(D:\音乐\)", "/x").size(), 0);
}

} // namespace
