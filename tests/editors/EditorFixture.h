#pragma once

#include "data/CachedEntryQuery.h"
#include "data/EntryQuery.h"
#include "data/OpenModule.h"
#include "data/TableQuery.h"
#include "editors/EditorHost.h"
#include "editors/FileChooser.h"
#include "base/Clock.h"
#include "scheduler/TodayGrid.h"

#include <QApplication>
#include <QDialog>
#include <QSqlRecord>
#include <QTimer>
#include <deque>
#include <functional>

// The main window as the editors see it: records what they ask of it.
class FakeHost : public EditorHost {
  public:
    int index = 0;
    QString selector = QStringLiteral("夏季作息时间");
    int fills = 0;
    int changes = 0;
    int marks = 0;
    QStringList calls; // plays and stops, in order
    TodayGrid grid;

    int selectedIndex() const override { return index; }
    QString selectorText() const override { return selector; }
    TodayGrid& todayGrid() override { return grid; }
    void fillTodayGrid() override { ++fills; }
    void timetableChanged() override { ++changes; }
    void chkhaveplayed() override { ++marks; }
    void playFile(const QString& path, int voice) override {
        calls << QStringLiteral("file:%1@%2").arg(path).arg(voice);
    }
    void playMusicList() override { calls << QStringLiteral("list"); }
    void playFolder(const QString& folder) override { calls << QStringLiteral("folder:") + folder; }
    void readText(const QString& file, int voice) override {
        calls << QStringLiteral("text:%1@%2").arg(file).arg(voice);
    }
    void playRadio(const QString& address, int voice) override {
        calls << QStringLiteral("radio:%1@%2").arg(address).arg(voice);
    }
    void stopPlaying() override { calls << QStringLiteral("stop"); }
};

// Answers file and folder choosers from a script; empty (cancelled) when
// the script runs out. Records the filters asked for.
class ScriptedChooser : public FileChooser {
  public:
    ScriptedChooser() { m_previous = install(this); }
    ~ScriptedChooser() override { install(m_previous); }

    std::deque<QString> answers;
    QStringList asked;

    QString openFile(QWidget*, const QString& filter) override { return next(filter); }
    QString folder(QWidget*) override { return next(QStringLiteral("folder")); }

  private:
    QString next(const QString& what) {
        asked << what;
        if (answers.empty())
            return QString();
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    FileChooser* m_previous = nullptr;
};

// The data module on a fresh template, a fake main window and a clock that
// stands at Wednesday 2024-05-15 10:00:00 until moved.
class EditorFixture : public OpenModule {
  protected:
    void SetUp() override {
        OpenModule::SetUp();
        setappclock(&clock);
    }
    void TearDown() override {
        setappclock(nullptr);
        OpenModule::TearDown();
    }

    // Runs steps once the next modal dialog is open, then closes whatever
    // modal dialog is still open, so that a test never hangs in exec().
    static void whileModal(std::function<void(QDialog*)> steps) {
        QTimer::singleShot(0, [steps] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no modal dialog open";
                return;
            }
            steps(d);
            if (d->isVisible())
                d->reject();
        });
    }

    // A complete entry row of timetable t; returns its id.
    int insertEntry(const QString& t, const QVariantMap& fields) {
        QVariantMap v{{"scheduling", t},
                      {"name", "bell"},
                      {"playtime", "08:00:00"},
                      {"endtime", "08:00:30"},
                      {"filepath", "/s/a.mp3"},
                      {"playmodel", "单曲播放"},
                      {"weather", "全天侯"},
                      {"voice", 80},
                      {"Monday", -1}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            v.insert(it.key(), it.value());
        QStringList cols, params;
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            cols << it.key(), params << QLatin1Char(':') + it.key();
        sql(QStringLiteral("insert into sch_det (%1) values (%2)")
                .arg(cols.join(','), params.join(',')),
            v);
        return sql("select max(id) from sch_det").toInt();
    }

    FakeClock clock{QDateTime(QDate(2024, 5, 15), QTime(10, 0, 0))};
    FakeHost host;
};

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
