#include "DatabaseUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace {

const QString connectionName = QStringLiteral("belsetup.checktable");

// The date-override table as schema.sql makes it, so that an upgraded file
// holds the same table as a new one.
const char* const playweekTable = "CREATE TABLE playweek (\n"
                                  "  id       INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                  "  pdate    DATETIME NOT NULL,\n"
                                  "  playweek VARCHAR(10) NOT NULL CHECK (length(playweek) <= 10)\n"
                                  ")";

QString message(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

UpgradeOutcome upgrade(QSqlDatabase& db) {
    UpgradeOutcome out;
    QSqlQuery q(db);
    // SQLite reads the file only on first use: a file that is not a
    // database shows here and counts as one that cannot be opened.
    if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'")))
        return out;
    out.opened = true;
    bool havePlayweek = false;
    while (q.next())
        havePlayweek |=
            q.value(0).toString().compare(QLatin1String("playweek"), Qt::CaseInsensitive) == 0;
    q.finish();
    // A failure here is of no consequence: the program reports a missing
    // table itself when it opens the file.
    if (!havePlayweek)
        out.createdPlayweek = q.exec(QLatin1String(playweekTable));

    if (!q.exec(QStringLiteral("select * from sch_det"))) {
        out.error = message(q.lastError());
        return out;
    }
    const QSqlRecord fields = q.record();
    q.finish();
    for (int i = 0; i < fields.count(); ++i)
        if (fields.fieldName(i).trimmed() == QLatin1String("voice"))
            return out;

    db.transaction();
    if (!q.exec(QStringLiteral("ALTER table sch_det ADD voice int "))) {
        out.error = message(q.lastError());
        db.rollback();
        return out;
    }
    q.prepare(QStringLiteral("update sch_det set voice =:aa"));
    q.bindValue(QStringLiteral(":aa"), 100);
    if (!q.exec() || !db.commit()) {
        out.error = message(q.lastError());
        db.rollback();
        return out;
    }
    out.addedVoice = true;
    return out;
}

} // namespace

bool isSqlite(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

UpgradeOutcome checktable(const QString& file) {
    // Only a file that already is an SQLite database is touched: SQLite would
    // take an empty file for an empty database and write tables into it.
    if (!isSqlite(file))
        return {};
    UpgradeOutcome out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=rw"));
        if (db.open())
            out = upgrade(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return out;
}
