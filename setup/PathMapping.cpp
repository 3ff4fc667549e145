/*
 * Finds and rewrites Windows paths in the filepath columns of sch_det and filelist in a SQLite
 * draft.dat. mappedPath maps one value; planPathMapping runs it over every row and lists the
 * changes without writing; applyPathMapping writes those that fit in one transaction, each guarded
 * by its old value. Every database access goes through withDatabase on one fixed connection name.
 */
#include "PathMapping.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {

const QString connectionName = QStringLiteral("belsetup.paths");

struct PathColumn {
    const char* table;
    int width; // the column's width in the schema
};
// The only tables read or written; planPathMapping compares each mapped length with the width
// given here.
const PathColumn columns[] = {{"sch_det", 150}, {"filelist", 120}};

// An entry's target may begin with a two-character kind marker; of those
// only folders and text files are paths.
QString markerOf(const QString& value) {
    // Only these two markers count; any other leading two characters stay part of the path.
    const QString m = value.left(2);
    return m == QStringLiteral("目录") || m == QStringLiteral("文件") ? m : QString();
}

bool isWindowsPath(const QString& value) {
    // After optional blanks and any marker: a drive letter with a colon and either slash, or a
    // share starting with two backslashes. "C:\x" and "\\host\share" match, "C:x" does not.
    static const QRegularExpression drive(QStringLiteral("^\\s*([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    return drive.match(value.mid(markerOf(value).size())).hasMatch();
}

// Runs work on a connection to the database; false with *why on failure.
bool withDatabase(const QString& file, const std::function<bool(QSqlDatabase&)>& work) {
    // Scoped so db is destroyed before removeDatabase; a failed open skips the work and gives
    // false.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        ok = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

QString errorOf(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

} // namespace

std::optional<QString> mappedPath(const QString& value, const QString& windowsPrefix,
                                  const QString& linuxFolder) {
    // The prefix is normalised to backslashes with no trailing one, so "D:/Music/" becomes
    // "D:\Music". An empty prefix or folder maps nothing rather than matching every path.
    QString base = windowsPrefix.trimmed();
    base.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    if (base.isEmpty() || linuxFolder.trimmed().isEmpty())
        return std::nullopt;
    const QString marker = markerOf(value);
    const QString path = value.mid(marker.size()).trimmed();
    QString rest;
    // An exact match maps onto the folder itself; otherwise a backslash must follow the prefix.
    // With prefix D:\Music and folder /srv/music, "文件D:\Music\pop\a.mp3" gives
    // "文件/srv/music/pop/a.mp3".
    if (path.compare(base, Qt::CaseInsensitive) == 0)
        rest = QString();
    else if (path.startsWith(base + QLatin1Char('\\'), Qt::CaseInsensitive))
        rest = path.mid(base.size() + 1);
    else
        return std::nullopt;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath drops a trailing slash except on "/", so the endsWith test only keeps "/" from
    // gaining a second slash.
    QString folder = QDir::cleanPath(linuxFolder.trimmed());
    if (!rest.isEmpty())
        folder = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + rest;
    return marker + folder;
}

int countWindowsPaths(const QString& database) {
    int n = 0;
    // A failed select ends the loop, the result of withDatabase is ignored, and what was counted
    // so far is returned; each matching value adds one.
    withDatabase(database, [&n](QSqlDatabase& db) {
        for (const PathColumn& c : columns) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select filepath from %1").arg(QLatin1String(c.table))))
                return false;
            while (q.next())
                n += isWindowsPath(q.value(0).toString());
        }
        return true;
    });
    return n;
}

QList<PathChange> planPathMapping(const QString& database, const QString& windowsPrefix,
                                  const QString& linuxFolder, QString* why) {
    QList<PathChange> changes;
    const bool ok = withDatabase(database, [&](QSqlDatabase& db) {
        for (const PathColumn& c : columns) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select id, filepath from %1 order by id")
                            .arg(QLatin1String(c.table)))) {
                if (why)
                    *why = errorOf(q);
                return false;
            }
            while (q.next()) {
                const QString before = q.value(1).toString();
                const std::optional<QString> after = mappedPath(before, windowsPrefix, linuxFolder);
                // Values the mapping leaves unchanged are not listed; fits compares the length in
                // UTF-16 units with the column width.
                if (after && *after != before)
                    changes << PathChange{QLatin1String(c.table), q.value(0).toLongLong(), before,
                                          *after, after->size() <= c.width};
            }
        }
        return true;
    });
    // An empty list, never a partial one, on failure; *why is set only by a failing select.
    if (!ok)
        changes.clear();
    return changes;
}

bool applyPathMapping(const QString& database, const QList<PathChange>& changes, QString* why) {
    return withDatabase(database, [&](QSqlDatabase& db) {
        if (!db.transaction())
            return false;
        QSqlQuery q(db);
        for (const PathChange& c : changes) {
            // The table name is pasted into the statement text, so only the two known names are
            // accepted.
            if (!c.fits ||
                (c.table != QLatin1String("sch_det") && c.table != QLatin1String("filelist")))
                continue;
            // The filepath = :before condition leaves a row edited since planning unchanged,
            // without an error.
            q.prepare(QStringLiteral("update %1 set filepath = :after where id = :id and "
                                     "filepath = :before")
                          .arg(c.table));
            q.bindValue(QStringLiteral(":after"), c.after);
            q.bindValue(QStringLiteral(":id"), c.id);
            q.bindValue(QStringLiteral(":before"), c.before);
            if (!q.exec()) {
                if (why)
                    *why = errorOf(q);
                // No update from this call stays after a failure.
                db.rollback();
                return false;
            }
        }
        return db.commit();
    });
}
