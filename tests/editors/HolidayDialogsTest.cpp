/*
 * Drives the two small date dialogs, Tfaddholiday and TFplayweek, through their widgets found by
 * object name, and sets the fixture's clock between showings. It checks what each Add click writes
 * to the holiday and playweek tables and to the data module's shared queries. Hiding and showing
 * again across clock changes shows which fields are proposed afresh and which keep the user's
 * choice. Errors and questions are read from the fixture's prompts log, which must stay empty on
 * the successful paths.
 */
#include "EditorFixture.h"
#include "editors/TFplayweek.h"
#include "editors/Tfaddholiday.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class HolidayDialogsTest : public EditorFixture {
  protected:
    // Runs a statement on the data module's connection and returns each result row as its column
    // values, as text, joined with '|', so one comparison covers a whole table. A failed statement
    // is reported with the driver's error text and gives an empty list.
    QStringList rows(const QString& statement) {
        QStringList out;
        QSqlQuery q(dm->connection());
        EXPECT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join('|');
        }
        return out;
    }
};

TEST_F(HolidayDialogsTest, HolidaysAreAddedInARowAndTodayIsProposedUntilADateIsPicked) {
    Tfaddholiday d;
    auto* date = d.findChild<QDateEdit*>("cxDateEdit1");
    auto* remark = d.findChild<QLineEdit*>("Edit1");
    auto* silent = d.findChild<QCheckBox*>("CheckBox1");
    auto* add = d.findChild<QPushButton*>("Button1");
    // Stops the test if any widget is missing, so the uses below never meet a null pointer.
    ASSERT_TRUE(date && remark && silent && add);
    EXPECT_EQ(d.windowTitle(), "增加不播音日期");

    // The clock stands on the last second of a day; the proposed date must still be that day.
    clock.set(QDateTime(QDate(2024, 9, 30), QTime(23, 59, 59)));
    d.show();
    EXPECT_EQ(date->date(), QDate(2024, 9, 30));
    EXPECT_TRUE(silent->isChecked());
    EXPECT_EQ(remark->text(), "");
    // A quote and a percent sign in the remark; the stored rows below must hold it unchanged.
    remark->setText("国庆 '节' 100%");
    add->click();
    add->click(); // the same date twice gives two rows

    // Days later the dialog proposes the new today; the other values stay.
    d.hide();
    clock.set(QDateTime(QDate(2024, 10, 5), QTime(8, 0)));
    d.show();
    EXPECT_EQ(date->date(), QDate(2024, 10, 5));
    EXPECT_EQ(remark->text(), "国庆 '节' 100%");
    silent->setChecked(false);
    // A date picked by hand is what stops later showings from proposing today.
    date->setDate(QDate(2024, 10, 8));
    add->click();

    // A date the user picked stays, however much later the dialog is shown.
    d.hide();
    clock.set(QDateTime(QDate(2024, 11, 2), QTime(8, 0)));
    d.show();
    EXPECT_EQ(date->date(), QDate(2024, 10, 8));
    EXPECT_FALSE(silent->isChecked());
    EXPECT_EQ(remark->text(), "国庆 '节' 100%");

    // A checked silent box is stored as -1 in mp3 and an unchecked one as 0.
    EXPECT_EQ(rows("select date, mp3, remark from holiday order by id"),
              QStringList({"2024-09-30|-1|国庆 '节' 100%", "2024-09-30|-1|国庆 '节' 100%",
                           "2024-10-08|0|国庆 '节' 100%"}));
    // The shared query shows the rows at once.
    EXPECT_EQ(dm->Q_holiday->rowCount(), 3);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(HolidayDialogsTest, AHolidayTheDatabaseRefusesIsReportedAndTriedAgainNextTime) {
    Tfaddholiday d;
    d.show();
    // A 51-character remark, which the test expects the database to refuse with an error prompt.
    d.findChild<QLineEdit*>("Edit1")->setText(QString(51, 'x'));
    d.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("error:")) << prompts.log[0].toStdString();
    EXPECT_EQ(sql("select count(*) from holiday").toInt(), 0);
    // The unposted row is tried again first, and refused again.
    d.findChild<QLineEdit*>("Edit1")->setText("short");
    d.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(prompts.log.size(), 2);
    EXPECT_EQ(sql("select count(*) from holiday").toInt(), 0);
    // Once it is given up, adding works again.
    dm->Q_holiday->revertAll();
    d.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(rows("select remark from holiday"), QStringList{"short"});
}

TEST_F(HolidayDialogsTest, OverridesShowTheChineseWeekdayAndAreAdded) {
    TFplayweek d;
    auto* date = d.findChild<QDateEdit*>("cxDateEdit1");
    auto* week = d.findChild<QComboBox*>("ComboBox1");
    auto* label = d.findChild<QLabel*>("Label3");
    auto* add = d.findChild<QPushButton*>("Button1");
    ASSERT_TRUE(date && week && label && add);
    EXPECT_EQ(d.windowTitle(), "指定日期播放星期音乐");

    d.show();
    // At the first showing the weekday choice starts on Monday.
    EXPECT_EQ(week->currentText(), "Monday");
    // In the combo's order, Monday first; each choice must rename the label at once.
    const char* chinese[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    ASSERT_EQ(week->count(), 7);
    for (int i = 0; i < 7; ++i) {
        week->setCurrentIndex(i);
        EXPECT_EQ(label->text(), QString::fromUtf8(chinese[i]))
            << week->currentText().toStdString();
    }
    // A choice kept from an earlier showing is named right after showing.
    d.hide();
    // The label is spoiled by hand, so the check below proves that showing alone renews it.
    label->setText("stale");
    clock.set(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    d.show();
    // The weekday is the one left by the loop above, whatever date the clock gives.
    EXPECT_EQ(week->currentText(), "Sunday");
    EXPECT_EQ(label->text(), "星期日");
    EXPECT_EQ(date->date(), QDate(2024, 6, 1));

    // Each Add stores the shown date with the combo's English weekday name, as the rows below
    // show.
    week->setCurrentIndex(0);
    add->click();
    date->setDate(QDate(2024, 6, 2));
    week->setCurrentIndex(4);
    add->click();
    // The picked date stays for the next showing.
    d.hide();
    clock.set(QDateTime(QDate(2024, 7, 1), QTime(12, 0)));
    d.show();
    EXPECT_EQ(date->date(), QDate(2024, 6, 2));
    EXPECT_EQ(rows("select pdate, playweek from playweek order by id"),
              QStringList({"2024-06-01|Monday", "2024-06-02|Friday"}));
    EXPECT_EQ(dm->Q_playweek->rowCount(), 2);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

} // namespace
