// The bell log window: the days it lists and its export.
#include "scheduler/TFbelllog.h"
#include "data/TDM.h"
#include "scheduler/BellLog.h"
#include "base/Clock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Lets gtest print a QString in a failed expectation as quoted UTF-8 text, so the Chinese row
// texts read as text in the output.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class TFbelllogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake clock goes in before the dialog is built, so the dialog's "today" is 12 May
        // 2026. TearDown takes it out again last.
        setappclock(&clock);
        ASSERT_TRUE(folder.copyTemplate());
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->open());
        log = std::make_unique<BellLog>();
        // Three records fall on three different days, one for each outcome and reason, so every
        // day range the tests choose picks out a known set of rows.
        add(10, "07:50:00", "早读", BellRecord::Rung, BellRecord::NoReason);
        add(11, "10:00:02", "第三节", BellRecord::Failed, BellRecord::MissingFile);
        add(12, "08:00:00", "第一节", BellRecord::Skipped, BellRecord::WeatherMode);
        // The records are flushed before the dialog is made from the log.
        log->flush();
        dialog = std::make_unique<TFbelllog>(*log);
        // The file dialog is replaced by a chooser that keeps each suggested name and returns
        // `chosen`. An empty `chosen` stands for a cancelled save.
        dialog->setSaveChooser([this](QWidget*, const QString& suggested) {
            suggestions << suggested;
            return chosen;
        });
    }
    void TearDown() override {
        // The dialog goes first because it was built on `*log`. The log and database follow, and
        // the clock is cleared last.
        dialog.reset();
        log.reset();
        dm.reset();
        setappclock(nullptr);
    }

    void add(int day, const char* time, const char* subject, BellRecord::Outcome outcome,
             BellRecord::Reason reason) {
        BellRecord r;
        r.when = QDateTime(QDate(2026, 5, day), QTime::fromString(QLatin1String(time)));
        r.timetable = QStringLiteral("夏季作息时间");
        r.subject = QString::fromUtf8(subject);
        r.target = QStringLiteral("/bells/上课.mp3");
        r.outcome = outcome;
        r.reason = reason;
        log->record(r);
    }

    // Finds a control by its object name. A missing control fails the expectation with its name
    // but still returns null.
    template <typename T> T* control(const char* name) {
        T* c = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    void setDays(int from, int to) {
        control<QDateEdit>("dateFrom")->setDate(QDate(2026, 5, from));
        control<QDateEdit>("dateTo")->setDate(QDate(2026, 5, to));
    }
    // The rows as the grid shows them, one text a row.
    QStringList shown() {
        const QAbstractItemModel* m = control<QTableView>("grid")->model();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }
    // Runs the dialog modally and reads the grid once it shows.
    QStringList shownByExec() {
        QStringList rows;
        QTimer::singleShot(0, dialog.get(), [&] {
            rows = shown();
            control<QPushButton>("closeButton")->click();
        });
        EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
        return rows;
    }

    FakeClock clock{QDateTime(QDate(2026, 5, 12), QTime(9, 30))};
    // Collects the dialog's warnings in its log, in the "warn:…" form the export test matches.
    ScriptedPrompter prompts;
    TempFolder folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<BellLog> log;
    std::unique_ptr<TFbelllog> dialog;
    QStringList suggestions;
    QString chosen;
};

// Expected rows in column order: date, time, timetable, subject, target, outcome text, reason
// text. With NoReason the row ends in an empty cell, hence the trailing '|'. Rung shows as 已响铃,
// Failed with MissingFile as 失败/文件不存在, and Skipped with WeatherMode as 未响铃/天气模式.
const QString day10 =
    QStringLiteral("2026-05-10|07:50:00|夏季作息时间|早读|/bells/上课.mp3|已响铃|");
const QString day11 =
    QStringLiteral("2026-05-11|10:00:02|夏季作息时间|第三节|/bells/上课.mp3|失败|文件不存在");
const QString day12 =
    QStringLiteral("2026-05-12|08:00:00|夏季作息时间|第一节|/bells/上课.mp3|未响铃|天气模式");

TEST_F(TFbelllogTest, OpensOnTodayReadOnly) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打铃记录"));
    for (const char* name : {"dateFrom", "dateTo"}) {
        const QDateEdit* edit = control<QDateEdit>(name);
        EXPECT_EQ(edit->date(), QDate(2026, 5, 12)) << name;
        EXPECT_TRUE(edit->calendarPopup()) << name;
        EXPECT_EQ(edit->displayFormat(), QStringLiteral("yyyy-MM-dd")) << name;
    }
    EXPECT_EQ(control<QPushButton>("queryButton")->text(), QStringLiteral("查询"));
    EXPECT_EQ(control<QPushButton>("exportButton")->text(), QStringLiteral("导出CSV"));
    EXPECT_EQ(control<QPushButton>("closeButton")->text(), QStringLiteral("关闭"));
    const QTableView* grid = control<QTableView>("grid");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"日期", "时间", "时间表", "主题", "歌曲或列表", "结果", "原因"}));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);

    // Opening the dialog fills the grid with today's rows only: the 12th.
    EXPECT_EQ(shownByExec(), QStringList{day12});
}

TEST_F(TFbelllogTest, ListsTheDaysBetweenTheDatesAndRefillsWhenOpened) {
    setDays(10, 11);
    // Changing the dates alone does not refill the grid. Only the query button or opening the
    // dialog does.
    EXPECT_EQ(shown(), QStringList()); // nothing until asked
    control<QPushButton>("queryButton")->click();
    EXPECT_EQ(shown(), QStringList({day10, day11}));

    // A from-date after the to-date still lists the whole span, 10 to 12.
    setDays(12, 10); // either order
    control<QPushButton>("queryButton")->click();
    EXPECT_EQ(shown(), QStringList({day10, day11, day12}));

    // A bell rung while the window was closed shows at the next opening.
    add(11, "10:00:03", "补铃", BellRecord::Rung, BellRecord::NoReason);
    setDays(11, 11);
    const QStringList rows = shownByExec();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], day11);
    EXPECT_TRUE(rows[1].startsWith("2026-05-11|10:00:03|夏季作息时间|补铃|"))
        << rows[1].toStdString();
}

TEST_F(TFbelllogTest, ExportsTheListedDaysThroughTheChooser) {
    setDays(10, 11);
    control<QPushButton>("queryButton")->click();
    // The export is built from the rows last queried (10 to 11), not from the dates now set in the
    // edits.
    setDays(12, 12); // changed but not asked for: the list stays what is exported

    // A cancelled choice writes nothing and warns nothing, so only the missing-folder click adds a
    // prompt.
    chosen = QString(); // cancelled
    control<QPushButton>("exportButton")->click();
    chosen = folder.file("导出/记录.csv");
    control<QPushButton>("exportButton")->click(); // no such folder
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("warn:不能保存文件 " + chosen + "："))
        << prompts.log[0].toStdString();
    EXPECT_TRUE(prompts.log[0].endsWith("No such file or directory"))
        << prompts.log[0].toStdString();

    chosen = folder.file("记录.csv");
    control<QPushButton>("exportButton")->click();
    // The chooser is asked on each of the three clicks, the cancelled one included. The name is
    // built from the queried range.
    EXPECT_EQ(suggestions, QStringList(3, "打铃记录-2026-05-10-2026-05-11.csv"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Rows end in CRLF, so splitting leaves one empty string after the last row.
    EXPECT_EQ(
        QString::fromUtf8(bytes.mid(3)).split("\r\n"),
        QStringList({"日期,时间,时间表,主题,歌曲或列表,结果,原因", QString(day10).replace('|', ','),
                     QString(day11).replace('|', ','), QString()}));
    EXPECT_EQ(prompts.log.size(), 1);
}

} // namespace
