/*
 * Tests what a TCcTab placed on a dialog is expected to do: turn Enter in the form's fields into a
 * move to the next field in tab order, leave controls that use Enter alone, and ignore other
 * windows. The fixture builds a dialog with three line edits, a check box and a save button, shows
 * it and waits until it is the active window. `saves` counts the button's clicks, so a test can
 * tell whether the button was pressed or only reached. `enterIn` focuses a widget, checks that it
 * holds the focus, and then sends Return to it.
 */
#include "system/TCcTab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An edit of the component family that handles Enter itself.
class TCcEdit : public QLineEdit {
    Q_OBJECT
};

// A small settings-like form: three boxes, a check box and a save button.
class TCcTabTest : public ::testing::Test {
  protected:
    QDialog form;
    QLineEdit* edit1 = new QLineEdit(&form);
    QLineEdit* edit2 = new QLineEdit(&form);
    QLineEdit* edit3 = new QLineEdit(&form);
    QCheckBox* check = new QCheckBox(QStringLiteral("每次有效"), &form);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), &form);
    // A child of the form like the fields; the tests expect it to act on their keys without
    // further setup.
    TCcTab* ccTab = new TCcTab(&form);
    int saves = 0;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2),
                           static_cast<QWidget*>(edit3), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(save)})
            layout->addWidget(w);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        form.show();
        form.activateWindow();
        // Key clicks and focus checks depend on the form being the active window; the fatal assert
        // stops the test here if it never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void enterIn(QWidget* w) {
        w->setFocus();
        // Checking the focus before the key tells a failed setFocus apart from a failed move.
        ASSERT_EQ(form.focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return);
    }
};

TEST_F(TCcTabTest, EnterWalksTheFieldsInTabOrderAndPressesTheButton) {
    QWidget* const order[] = {edit1, edit2, edit3, check, save};
    edit1->setFocus();
    for (int i = 1; i < 5; ++i) {
        // Odd steps send Return and even steps send the keypad's Enter, so both keys are covered:
        // Return moves edit1 to edit2, Enter edit2 to edit3, Return to the check box, and Enter to
        // the button.
        QTest::keyClick(form.focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Enter);
        EXPECT_EQ(form.focusWidget(), order[i]) << "after Enter number " << i;
    }
    EXPECT_FALSE(check->isChecked()) << "Enter moves past a check box without ticking it";
    EXPECT_EQ(saves, 0) << "the button is reached, not pressed";

    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(form.focusWidget(), save);
}

TEST_F(TCcTabTest, EnterIsConsumedSoTheDefaultButtonStaysUnpressed) {
    // With a default button, a plain QDialog would press it on Enter; `returns` staying zero shows
    // the edit never saw the key either.
    save->setDefault(true);
    int returns = 0;
    QObject::connect(edit2, &QLineEdit::returnPressed, [&] { ++returns; });
    enterIn(edit2);
    EXPECT_EQ(form.focusWidget(), edit3);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(returns, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TCcTabTest, ControlsThatKeepEnter) {
    auto* radio = new QRadioButton(QStringLiteral("仅晴天"), &form);
    // Beyond the class name that Q_OBJECT gives it, it adds nothing to a QLineEdit.
    auto* own = new TCcEdit;
    own->setParent(&form);
    auto* spin = new QSpinBox(&form);
    for (QWidget* w :
         {static_cast<QWidget*>(radio), static_cast<QWidget*>(own), static_cast<QWidget*>(spin)}) {
        form.layout()->addWidget(w);
        w->show(); // the layout alone would show it only from the event loop
    }

    struct Case {
        const char* name;
        QWidget* focused;
        bool moves;
    };
    // `moves` is false for controls that keep Enter and true for those where Enter should move
    // focus on; each case sets the focus afresh, so one case's move does not affect the next.
    const Case cases[] = {
        {"push button", save, false}, {"radio button", radio, false}, {"TCcEdit", own, false},
        {"spin box", spin, true},     {"line edit", edit1, true},
    };
    for (const Case& c : cases) {
        enterIn(c.focused);
        EXPECT_EQ(form.focusWidget() != c.focused, c.moves) << c.name;
    }

    // Once the switch is off, Enter no longer moves focus, even from a plain line edit or a check
    // box.
    ccTab->setEnterAsTab(false);
    for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(check)}) {
        enterIn(w);
        EXPECT_EQ(form.focusWidget(), w) << "EnterAsTab off";
    }
}

// Another window open beside the form, such as a message box or the password prompt.
TEST_F(TCcTabTest, OtherWindowsAreLeftAlone) {
    // The form's focus is set before the other window opens, so the last check shows it was not
    // moved.
    edit1->setFocus();
    QDialog other;
    auto* a = new QLineEdit(&other);
    auto* b = new QLineEdit(&other);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(a);
    layout->addWidget(b);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    int returns = 0;
    QObject::connect(a, &QLineEdit::returnPressed, [&] { ++returns; });
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(returns, 1) << "Enter must reach the other window's box";
    EXPECT_EQ(other.focusWidget(), a);
    EXPECT_EQ(form.focusWidget(), edit1);
}

} // namespace

#include "TCcTabTest.moc"
