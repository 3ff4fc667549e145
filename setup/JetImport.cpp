/*
 * Turns a Jet database already read into memory into a SQLite draft.dat built on the template's
 * bytes. importJet converts into draft.dat.import beside the current file, then renames the
 * original aside and the new file into place. convertJet writes the template, opens it on a
 * connection with a fixed name and hands it to Converter, which does the whole copy inside one
 * transaction, so on failure it rolls back and the new file is deleted. The summary's counts are
 * taken from the source only after a successful run.
 */
#include "JetImport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// convertJet removes this connection again after every run, so the next call can add it under the
// same name.
const QString connectionName = QStringLiteral("belsetup.import");

// Double-quotes an identifier and doubles any quote inside it: a"b becomes "a""b". Table and
// column names from the Jet file reach SQL only this way.
QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Text and Other both fall through to TEXT, but Other columns never reach a create or alter
// statement, because copyTable leaves them out.
QString sqlType(jet::Kind kind) {
    switch (kind) {
    case jet::Kind::Boolean:
        return QStringLiteral("BOOLEAN");
    case jet::Kind::Integer:
        return QStringLiteral("INTEGER");
    case jet::Kind::Real:
        return QStringLiteral("REAL");
    case jet::Kind::DateTime:
        return QStringLiteral("DATETIME");
    case jet::Kind::Text:
    case jet::Kind::Other:
        break;
    }
    return QStringLiteral("TEXT");
}

// Zero when the table is absent, which is possible for holiday and filelist since only scheduling
// and sch_det are required.
int rowsOf(const jet::Database& db, const char* table) {
    const jet::Table* t = db.table(QLatin1String(table));
    return t ? int(t->rows.size()) : 0;
}

// run() needs a source that passes importable(): it reads sch_det without a null check. Skipped
// columns, kept tables and kept columns are appended to the caller's summary as they happen, even
// when the run fails later.
class Converter {
  public:
    Converter(QSqlDatabase& db, ImportSummary* summary) : m_db(db), m_summary(summary) {}

    bool run(const jet::Database& source, QString* why) {
        if (!importable(source, why))
            return false;
        // Everything from here to commit is one transaction, and the caller rolls it back on a
        // false return.
        if (!m_db.transaction())
            return fail(m_db.lastError(), why);
        // Emptied before the copy, so only the user's rows remain and imported ids, written as
        // they are, cannot meet a template row.
        if (!clearTemplate(why))
            return false;
        for (const jet::Table& t : source.tables)
            if (!copyTable(t, why))
                return false;
        // Not null, because importable() checked it above. The source's columns, not the target's,
        // tell whether the file had voice; the update needs the target's sch_det to have that
        // column.
        const jet::Table* entries = source.table(QStringLiteral("sch_det"));
        bool hadVoice = false;
        for (const jet::Column& c : entries->columns)
            hadVoice |= c.name.compare(QLatin1String("voice"), Qt::CaseInsensitive) == 0;
        // Entries from before the per-entry volume ring at full volume.
        if (!hadVoice && !exec(QStringLiteral("update sch_det set voice = 100"), why))
            return false;
        return m_db.commit() || fail(m_db.lastError(), why);
    }

  private:
    // Prefers the driver's own text to Qt's summary and always returns false, so callers can write
    // return fail(...).
    bool fail(const QSqlError& e, QString* why) {
        *why = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        return false;
    }
    bool exec(const QString& sql, QString* why) {
        QSqlQuery q(m_db);
        return q.exec(sql) || fail(q.lastError(), why);
    }

    // The template's three timetables give way to the user's own.
    bool clearTemplate(QString* why) {
        // Every table of the template is emptied, whether or not the source has one of that name.
        const QStringList tables = m_db.tables(QSql::Tables);
        for (const QString& t : tables)
            if (!exec(QStringLiteral("delete from ") + quoted(t), why))
                return false;
        // sqlite_sequence exists only when some table uses AUTOINCREMENT; emptying it restarts
        // those counters, and skipping it when absent avoids a failing delete.
        return !m_db.tables(QSql::SystemTables).contains(QLatin1String("sqlite_sequence")) ||
               exec(QStringLiteral("delete from sqlite_sequence"), why);
    }

    // The name the table has here, or an empty text when it is new.
    QString existingTable(const QString& name) const {
        // A Jet table "Sch_Det" lands in the template's "sch_det" and keeps the template's
        // spelling.
        for (const QString& t : m_db.tables(QSql::Tables))
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return t;
        return {};
    }

    bool copyTable(const jet::Table& t, QString* why) {
        // Other-kind columns are listed in the summary with their Jet type name and are left out
        // of every statement below.
        QList<int> carried; // indexes of the Jet columns that come over
        for (int i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i].kind == jet::Kind::Other)
                m_summary->skippedColumns
                    << QStringLiteral("%1.%2 (%3)")
                           .arg(t.name, t.columns[i].name, t.columns[i].typeName);
            else
                carried << i;
        }
        QString table = existingTable(t.name);
        if (table.isEmpty()) {
            QStringList defs;
            for (int i : carried)
                defs << quoted(t.columns[i].name) + QLatin1Char(' ') + sqlType(t.columns[i].kind);
            // A new table with no convertible column is not created, nor listed among the kept
            // tables.
            if (defs.isEmpty())
                return true;
            if (!exec(QStringLiteral("create table %1 (%2)").arg(quoted(t.name), defs.join(", ")),
                      why))
                return false;
            table = t.name;
            m_summary->keptTables << t.name;
        } else {
            // Only columns the template lacks are added; existing ones keep the template's
            // declared type.
            const QSqlRecord have = m_db.record(table);
            for (int i : carried) {
                const jet::Column& c = t.columns[i];
                bool known = false;
                for (int k = 0; k < have.count(); ++k)
                    known |= have.fieldName(k).compare(c.name, Qt::CaseInsensitive) == 0;
                if (known)
                    continue;
                if (!exec(QStringLiteral("alter table %1 add column %2 %3")
                              .arg(quoted(table), quoted(c.name), sqlType(c.kind)),
                          why))
                    return false;
                m_summary->keptColumns << table + QLatin1Char('.') + c.name;
            }
        }
        // Missing tables and columns are still set up for an empty source table; only the insert
        // is skipped.
        if (carried.isEmpty() || t.rows.isEmpty())
            return true;

        // One positional mark per carried column, in the order of carried, so bindValue(k) matches
        // names[k]. Columns id, time, blob (Other), voice give carried {0, 1, 3} and three names
        // with three marks.
        QStringList names, marks;
        for (int i : carried) {
            names << quoted(t.columns[i].name);
            marks << QStringLiteral("?");
        }
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(quoted(table), names.join(", "), marks.join(", "))))
            return fail(q.lastError(), why);
        // row.value() yields a null QVariant for an index past the row's end, so a short row binds
        // nulls.
        for (const QVariantList& row : t.rows) {
            for (int k = 0; k < carried.size(); ++k)
                q.bindValue(k, row.value(carried[k]));
            if (!q.exec()) {
                // fail() puts the driver's reason into *why, which is then wrapped in a message
                // that names the table.
                fail(q.lastError(), why);
                *why = QStringLiteral("表 %1 的一行无法写入:%2").arg(t.name, *why);
                return false;
            }
        }
        return true;
    }

    QSqlDatabase& m_db;
    ImportSummary* m_summary;
};

} // namespace

// Both tables are looked up without regard to case; why may be null.
bool importable(const jet::Database& source, QString* why) {
    for (const char* needed : {"scheduling", "sch_det"})
        if (!source.table(QLatin1String(needed))) {
            if (why)
                *why = QStringLiteral("其中没有表 %1,不是 Belvora 的数据库")
                           .arg(QLatin1String(needed));
            return false;
        }
    return true;
}

// Counts first, then one line for the kept original and one for each kept table, kept column and
// skipped column, in that order.
QString ImportSummary::text() const {
    QString s = QStringLiteral("已从 Windows 版的数据库导入:作息时间表 %1 个,铃声 %2 条,"
                               "节假日 %3 个,音乐 %4 首。")
                    .arg(timetables)
                    .arg(entries)
                    .arg(holidays)
                    .arg(songs);
    if (!keptAs.isEmpty())
        s += QStringLiteral("\n原文件保留为 %1。").arg(keptAs);
    for (const QString& t : keptTables)
        s += QStringLiteral("\nBelvora 不认识的表 %1 已原样保留。").arg(t);
    for (const QString& c : keptColumns)
        s += QStringLiteral("\nBelvora 不认识的列 %1 已原样保留。").arg(c);
    for (const QString& c : skippedColumns)
        s += QStringLiteral("\n列 %1 无法转换,已略过。").arg(c);
    return s;
}

bool convertJet(const jet::Database& source, const QByteArray& templateDb, const QString& target,
                ImportSummary* summary, QString* why) {
    // why and summary fall back to locals so the code below can write through them
    // unconditionally.
    QString ignored;
    if (!why)
        why = &ignored;
    ImportSummary local;
    if (!summary)
        summary = &local;
    {
        // QSaveFile writes to a temporary file and renames it on commit, so target ends up holding
        // either the whole template or nothing written by this call.
        QSaveFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write(templateDb) != templateDb.size() ||
            !f.commit()) {
            *why = f.errorString();
            return false;
        }
    }
    bool ok = false;
    {
        // Scoped so that db is destroyed before removeDatabase, which Qt requires of every handle
        // to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(target);
        if (!db.open()) {
            *why = db.lastError().text();
        } else {
            Converter c(db, summary);
            ok = c.run(source, why);
            // The file is removed below anyway; the rollback ends the open transaction before the
            // connection closes.
            if (!ok)
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!ok) {
        // Also runs when the open failed, so target never remains after a false return.
        QFile::remove(target);
        return false;
    }
    // Counted from the source rows, not from the target's tables.
    summary->timetables = rowsOf(source, "scheduling");
    summary->entries = rowsOf(source, "sch_det");
    summary->holidays = rowsOf(source, "holiday");
    summary->songs = rowsOf(source, "filelist");
    return true;
}

bool importJet(const jet::Database& source, const QByteArray& templateDb, const QString& folder,
               ImportSummary* summary, QString* why) {
    QString ignored;
    if (!why)
        why = &ignored;
    // The new file is built beside draft.dat, which stays untouched until the conversion has
    // succeeded.
    const QDir dir(folder);
    const QString current = dir.filePath(QStringLiteral("draft.dat"));
    const QString fresh = dir.filePath(QStringLiteral("draft.dat.import"));
    QFile::remove(fresh); // what an interrupted run left behind
    if (!convertJet(source, templateDb, fresh, summary, why))
        return false;

    // The first free name: draft.dat.jet, then draft.dat.jet.2, .3 and so on, so no earlier kept
    // original is overwritten.
    QString kept = QStringLiteral("draft.dat.jet");
    for (int n = 2; QFile::exists(dir.filePath(kept)); ++n)
        kept = QStringLiteral("draft.dat.jet.%1").arg(n);
    // Two renames in order, the original aside and then the new file in; when the second fails,
    // the first is undone so draft.dat is back.
    QFile original(current);
    if (!original.rename(dir.filePath(kept))) {
        *why = original.errorString();
        QFile::remove(fresh);
        return false;
    }
    QFile made(fresh);
    if (!made.rename(current)) {
        *why = made.errorString();
        QFile::rename(dir.filePath(kept), current);
        QFile::remove(fresh);
        return false;
    }
    // keptAs is set only after both renames succeed.
    if (summary)
        summary->keptAs = kept;
    return true;
}
