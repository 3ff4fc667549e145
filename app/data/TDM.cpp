#include "TDM.h"

#include "CachedEntryQuery.h"
#include "EntryQuery.h"
#include "RecordRules.h"
#include "TableQuery.h"
#include "base/FunctionUnit.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace {

const QString connectionName = QStringLiteral("Conn1");
TDM* instance = nullptr;

// The columns of draft that the data module works with; an older file
// without them cannot be used.
const char* const draftColumns[] = {
    "id",        "no",        "filepath", "playtime", "endtime",    "Monday",  "Tuesday",
    "Wednesday", "Thursday",  "Friday",   "Saturday", "Sunday",     "txtplay", "isstop",
    "dumpplay",  "playmodel", "stoptime", "txttimes", "scheduling", "weather",
};

// The bell log as schema.sql makes it, word for word, so that an added table
// is the same as a new file's.
const char* const bellLogTable = "CREATE TABLE IF NOT EXISTS belllog (\n"
                                 "  id        INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                 "  day       TEXT NOT NULL,\n"
                                 "  time      TEXT NOT NULL,\n"
                                 "  timetable TEXT,\n"
                                 "  subject   TEXT,\n"
                                 "  target    TEXT,\n"
                                 "  entry     TEXT,\n"
                                 "  start     TEXT,\n"
                                 "  outcome   INTEGER NOT NULL,\n"
                                 "  reason    INTEGER NOT NULL DEFAULT 0\n"
                                 ")";
const char* const bellLogIndex = "CREATE INDEX IF NOT EXISTS belllog_day ON belllog (day)";

// Files made before the bell log lack it; it is added and nothing else
// changes. A file that cannot take it (a read-only one) still opens: the
// bells ring without their log, which reports its own error when it writes.
void addBellLog(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select count(*) from sqlite_master where name in "
                              "('belllog', 'belllog_day')")) &&
        q.next() && q.value(0).toInt() == 2)
        return; // nothing to write: a read-only file opens as before
    if (!db.transaction())
        return;
    if (q.exec(QLatin1String(bellLogTable)) && q.exec(QLatin1String(bellLogIndex)))
        db.commit();
    else
        db.rollback();
}

} // namespace

TDM::TDM(QObject* parent) : QObject(parent) {
    Q_ASSERT(!instance);
    instance = this;
    const QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);

    Q_draft = new TableQuery(db, this);
    Q_draft->setRule(&applyDraftRule);
    Q_history = new TableQuery(db, this);
    Q_mp3 = new EntryQuery(db, this);
    Q_filelist = new TableQuery(db, this);
    Q_holiday = new TableQuery(db, this);
    Q_reminder = new TableQuery(db, this);
    Q_scheduling = new TableQuery(db, this);
    Q_sch_det = new TableQuery(db, this);
    Q_mp3_1 = new EntryQuery(db, this);
    Q_tmptime = new CachedEntryQuery(db, this);
    Q_playweek = new TableQuery(db, this);

    for (QAbstractItemModel* m :
         {static_cast<QAbstractItemModel*>(Q_mp3), static_cast<QAbstractItemModel*>(Q_draft)}) {
        connect(m, &QAbstractItemModel::dataChanged, this, &TDM::markDataChanged);
        connect(m, &QAbstractItemModel::rowsInserted, this, &TDM::markDataChanged);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &TDM::markDataChanged);
        connect(m, &QAbstractItemModel::modelReset, this, &TDM::markDataChanged);
    }
    connect(Q_tmptime, &CachedEntryQuery::edited, this, [this] { m_unsavedChanges = true; });
}

TDM::~TDM() {
    // The models hold handles of the connection; it can only go after them.
    for (QObject* m : std::initializer_list<QObject*>{Q_draft, Q_history, Q_mp3, Q_filelist,
                                                      Q_holiday, Q_reminder, Q_scheduling,
                                                      Q_sch_det, Q_mp3_1, Q_tmptime, Q_playweek})
        delete m;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (instance == this)
        instance = nullptr;
}

TDM* TDM::DM() {
    return instance;
}

QSqlDatabase TDM::connection() const {
    return QSqlDatabase::database(connectionName, false);
}

bool TDM::fail() {
    showwarn(QStringLiteral("数据连接失败!"));
    return false;
}

bool TDM::open() {
    const QFileInfo file(getapppath() + QStringLiteral("draft.dat"));
    if (!file.isFile())
        return fail();

    QSqlDatabase db = connection();
    db.close();
    // SQLite would create a missing file; "mode=rw" makes it refuse instead,
    // even if the file goes between the check above and the open.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    if (!db.open())
        return fail();
    // SQLite reads the file only on first use: a file that is not a database
    // shows here. An empty file is an empty database to SQLite, and no
    // database to anyone else: without a single table it is refused too.
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table'")) ||
            !probe.next() || probe.value(0).toInt() == 0)
            return fail();
    }
    addBellLog(db);
    openQueries();
    return true;
}

bool TDM::openQueries() {
    struct Step {
        TableQuery* query;
        const char* table;
        QString filter, orderBy;
    };
    const Step steps[] = {
        {Q_history, "history", QString(), QStringLiteral("opendate desc")},
        {Q_draft, "draft", QStringLiteral("txtplay=-1"), QStringLiteral("playtime")},
        {Q_filelist, "filelist", QString(), QStringLiteral("filename")},
        {Q_holiday, "holiday", QString(), QStringLiteral("date")},
        {Q_playweek, "playweek", QString(), QStringLiteral("pdate")},
        {Q_reminder, "reminder", QString(), QString()},
        {Q_scheduling, "scheduling", QString(), QStringLiteral("id")},
        {Q_sch_det, "scheduling", QString(), QStringLiteral("scheduling")},
    };
    // An older or damaged file: the first query that cannot open is reported,
    // and it and the ones after it stay closed; the program goes on with
    // what opened.
    for (const Step& step : steps) {
        const QString table = QLatin1String(step.table);
        if (!step.query->openTable(table, step.filter, step.orderBy)) {
            const QString why = step.query->lastError().text().trimmed();
            step.query->clear();
            reporterror(why.isEmpty() ? QStringLiteral("no such table: ") + table : why);
            return false;
        }
        if (step.query == Q_draft) {
            const QSqlRecord draft = Q_draft->record();
            for (const char* column : draftColumns) {
                if (draft.indexOf(QLatin1String(column)) < 0) {
                    Q_draft->clear();
                    reporterror(QStringLiteral("no such column: draft.") + QLatin1String(column));
                    return false;
                }
            }
        }
    }
    return true;
}

bool TDM::execute(const QString& sql, const QVariantMap& params) {
    QSqlQuery q(connection());
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key()
                                                              : QLatin1Char(':') + it.key(),
                        it.value());
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        reporterror(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }
    return ok;
}
