/*
 * Drives the Tf_password prompt through its modal ask() loop and checks what it shows and what it
 * returns. The fixture counts beeps instead of sounding them and finds the label and entry box by
 * object name. askWhile() queues steps on a zero-delay timer, so they run inside the event loop
 * that ask() starts once the prompt is open. look() snapshots visibility, texts, focus and the
 * beep count at chosen moments, so they can be checked after ask() has returned. Where a test
 * needs a stored password, it is set through PasswordStore before asking; otherwise the empty
 * first-run password applies.
 */
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "system/PasswordStore.h"
#include "system/Tf_password.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What the prompt looked like at one moment while it was open.
struct Seen {
    bool visible = false;
    QString label;
    QString box;
    bool boxFocused = false;
    // A copy of the fixture's counter at snapshot time, so the count after the wrong entry can be
    // told apart from the final count.
    int beeps = 0;
};

class PasswordDialogTest : public ::testing::Test {
  protected:
    // Members initialise in declaration order, so the folder and prompter exist before the prompt
    // is built and outlive it.
    TempFolder folder;
    ScriptedPrompter prompts;
    Tf_password prompt;
    int beeps = 0;
    QLabel* label = nullptr;
    QLineEdit* box = nullptr;

    void SetUp() override {
        // Replacing the sound with a counter lets a test assert exactly one beep per wrong entry.
        prompt.setBeeper([this] { ++beeps; });
        label = prompt.findChild<QLabel*>(QStringLiteral("Label1"));
        box = prompt.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // Later helpers dereference both pointers, so a missing child stops the test here.
        ASSERT_TRUE(label && box);
    }

    Seen look() const {
        // Comparing focusWidget() with the box shows that focus goes back to the entry after a
        // wrong password.
        return {prompt.isVisible(), label->text(), box->text(), prompt.focusWidget() == box, beeps};
    }

    void typeAndEnter(const QString& text) {
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Runs ask() while steps drive the open prompt; a prompt left open by a
    // failing step is closed so that the test ends.
    bool askWhile(std::function<void()> steps) {
        // A zero-delay single shot fires only once the event loop run by ask() is going, so the
        // steps see the prompt open; with the prompt as context the call is dropped if the prompt
        // is gone.
        QTimer::singleShot(0, &prompt, [this, steps] {
            steps();
            if (prompt.isVisible())
                prompt.reject();
        });
        // ask() returns only after the prompt closes, so every queued step has run by the time its
        // result is known.
        return prompt.ask();
    }
};

TEST_F(PasswordDialogTest, WrongEntryBeepsAndStaysOpenThenTheRightOneIsAccepted) {
    // The new value differs from the first typed entry only in case, so a case-insensitive match
    // would let the wrong entry through.
    ASSERT_EQ(PasswordStore().change(QString(), QStringLiteral("Secret"), QStringLiteral("Secret")),
              PasswordStore::ChangeOutcome::Changed);
    Seen opened, afterWrong;
    bool closedByRight = false;
    const bool verified = askWhile([&] {
        opened = look();
        typeAndEnter(QStringLiteral("secret"));
        afterWrong = look();
        typeAndEnter(QStringLiteral("Secret"));
        // Checked inside the steps, because after the correct Enter ask() is about to return.
        closedByRight = !prompt.isVisible();
    });

    EXPECT_TRUE(opened.visible);
    EXPECT_EQ(opened.label, QStringLiteral("初始密码为空"));
    EXPECT_TRUE(opened.boxFocused);

    EXPECT_TRUE(afterWrong.visible);
    EXPECT_EQ(afterWrong.label, QStringLiteral("密码错误 !!!"));
    EXPECT_EQ(afterWrong.box, QString());
    EXPECT_TRUE(afterWrong.boxFocused);
    EXPECT_EQ(afterWrong.beeps, 1);

    EXPECT_TRUE(closedByRight);
    EXPECT_TRUE(verified);
    EXPECT_EQ(beeps, 1) << "the right password must not beep";
}

TEST_F(PasswordDialogTest, FirstRunAcceptsTheEmptyBoxThroughTheConfirmButton) {
    // With no stored password the empty box matches, so clicking Button1 without typing is enough.
    const bool verified = askWhile([&] { prompt.findChild<QPushButton*>("Button1")->click(); });
    EXPECT_TRUE(verified);
    EXPECT_EQ(beeps, 0);
}

TEST_F(PasswordDialogTest, EveryShowingStartsCleanAndLeavingIsNotVerified) {
    // A correct answer in one showing says nothing about the next.
    ASSERT_TRUE(askWhile([&] { typeAndEnter(QString()); }));

    Seen afterWrong;
    const bool closed = askWhile([&] {
        typeAndEnter(QStringLiteral("x"));
        afterWrong = look();
        QTest::keyClicks(box, QStringLiteral("half typed"));
        prompt.close(); // the close box
    });
    EXPECT_EQ(afterWrong.label, QStringLiteral("密码错误 !!!"));
    // Closing without a match makes ask() false, and verified() stays false even though the
    // previous showing succeeded.
    EXPECT_FALSE(closed);
    EXPECT_FALSE(prompt.verified());

    Seen reopened;
    const bool left = askWhile([&] {
        reopened = look();
        // Button2 closes the prompt without a check, so ask() gives false.
        prompt.findChild<QPushButton*>("Button2")->click();
    });
    EXPECT_EQ(reopened.label, QStringLiteral("初始密码为空"));
    EXPECT_EQ(reopened.box, QString());
    EXPECT_TRUE(reopened.boxFocused);
    EXPECT_FALSE(left);
    // Only the "x" entry beeped; the empty entry, the close and Button2 added none.
    EXPECT_EQ(beeps, 1);
}

TEST_F(PasswordDialogTest, AskPasswordUsesTheProgramsPrompt) {
    // The fixture's prompt is the first one made, so it answers.
    int asked = 0;
    // Queued before askPassword() so it runs inside that call's loop; asked records whether the
    // fixture's prompt was the one open.
    QTimer::singleShot(0, &prompt, [&] {
        asked = prompt.isVisible() ? 1 : 0;
        typeAndEnter(QString());
        if (prompt.isVisible())
            prompt.reject();
    });
    EXPECT_TRUE(Tf_password::askPassword());
    EXPECT_EQ(asked, 1);
}

} // namespace
