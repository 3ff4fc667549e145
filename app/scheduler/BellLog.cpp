/*
 * Stores bell records in the belllog table through the data module's open connection. record()
 * only appends to m_queue and arms a zero-interval single-shot timer; flush() later writes the
 * whole queue in one transaction. The readers recordsBetween() and keysOn() merge queued records
 * with the stored rows, so a record is visible as soon as it is queued. Database errors go through
 * fail(), which reports only the first. The text helpers and writeCsv() turn records into the rows
 * the window and the CSV export show.
 */
#include "BellLog.h"

#include "data/TDM.h"
#include "base/FunctionUnit.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss");

// The data module's connection when it is open; an invalid one otherwise.
QSqlDatabase database() {
    const TDM* dm = TDM::DM();
    if (!dm)
        return {};
    QSqlDatabase db = dm->connection();
    // A closed connection is treated like none, so each caller's isValid() check also covers a
    // closed database.
    return db.isOpen() ? db : QSqlDatabase();
}

// The day and the whole second, as a record is stored and ordered.
std::pair<QDate, int> storedSecond(const BellRecord& r) {
    // Whole seconds, because stored times keep only "HH:mm:ss"; ordering queued records by
    // milliseconds could differ from the order of the rows read back.
    return {r.when.date(), r.when.time().msecsSinceStartOfDay() / 1000};
}

QString csvField(const QString& text) {
    // Only fields holding a comma, quote or line break are quoted; for example, the text 他说"好"
    // becomes "他说""好""".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields)
        out << csvField(f);
    // Every line ends in CRLF, the last one included.
    return out.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

BellLog::BellLog(QObject* parent) : QObject(parent) {
    // A zero interval fires on the next turn of the event loop; record() starts the timer only
    // when it is idle, so all records of one turn share one flush.
    m_writer.setSingleShot(true);
    m_writer.setInterval(0);
    connect(&m_writer, &QTimer::timeout, this, &BellLog::flush);
}

BellLog::~BellLog() {
    // Queued records are written on destruction, as long as the connection is still open then.
    flush();
}

void BellLog::record(const BellRecord& r) {
    m_queue.append(r);
    if (!m_writer.isActive())
        m_writer.start();
}

void BellLog::flush() {
    // Stopping the timer cancels a pending timeout, so an explicit flush() is not followed by a
    // second, empty one.
    m_writer.stop();
    if (m_queue.isEmpty())
        return;
    // The queue is emptied before the connection is checked, so with no open database the taken
    // records are dropped, not kept for later.
    const QList<BellRecord> records = std::exchange(m_queue, {});
    QSqlDatabase db = database();
    if (!db.isValid())
        return;
    // One transaction for the lot: one write to the disk however many bells
    // fell in the same second. Without one (if another is open) each insert
    // stands on its own.
    const bool inTransaction = db.transaction();
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral(
        "insert into belllog (day, time, timetable, subject, target, entry, start, outcome, "
        "reason) values (:day, :time, :timetable, :subject, :target, :entry, :start, :outcome, "
        ":reason)"));
    // The loop stops at the first failed insert; inside a transaction the earlier inserts of the
    // batch are rolled back, without one they stay stored.
    for (int i = 0; ok && i < records.size(); ++i) {
        const BellRecord& r = records[i];
        q.bindValue(QStringLiteral(":day"), r.when.date().toString(dayFormat));
        q.bindValue(QStringLiteral(":time"), r.when.time().toString(timeFormat));
        q.bindValue(QStringLiteral(":timetable"), r.timetable);
        q.bindValue(QStringLiteral(":subject"), r.subject);
        q.bindValue(QStringLiteral(":target"), r.target);
        q.bindValue(QStringLiteral(":entry"), r.entryId);
        q.bindValue(QStringLiteral(":start"), r.start);
        q.bindValue(QStringLiteral(":outcome"), int(r.outcome));
        q.bindValue(QStringLiteral(":reason"), int(r.reason));
        ok = q.exec();
    }
    if (!ok)
        fail(q.lastError());
    // Only a failed commit is reported here; the result of a rollback after a failed insert is not
    // reported, since the insert error already was.
    if (inTransaction && !(ok ? db.commit() : db.rollback()) && ok)
        fail(db.lastError());
}

QList<BellRecord> BellLog::recordsBetween(const QDate& from, const QDate& to) const {
    QList<BellRecord> out;
    QSqlDatabase db = database();
    if (db.isValid()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = q.prepare(QStringLiteral(
            "select day, time, timetable, subject, target, entry, start, outcome, reason "
            "from belllog where day >= :from and day <= :to order by day, time, id"));
        if (ok) {
            q.bindValue(QStringLiteral(":from"), from.toString(dayFormat));
            q.bindValue(QStringLiteral(":to"), to.toString(dayFormat));
            ok = q.exec();
        }
        if (ok) {
            while (q.next()) {
                BellRecord r;
                // Columns are read by position, in the order of the select list.
                r.when = QDateTime(QDate::fromString(q.value(0).toString(), dayFormat),
                                   QTime::fromString(q.value(1).toString(), timeFormat));
                r.timetable = q.value(2).toString();
                r.subject = q.value(3).toString();
                r.target = q.value(4).toString();
                r.entryId = q.value(5).toString();
                r.start = q.value(6).toString();
                r.outcome = BellRecord::Outcome(q.value(7).toInt());
                r.reason = BellRecord::Reason(q.value(8).toInt());
                out.append(r);
            }
        } else {
            fail(q.lastError());
        }
    }
    // Queued records come after the stored ones of the same second, as they
    // will be written after them.
    const qsizetype stored = out.size();
    for (const BellRecord& r : m_queue)
        if (r.when.date() >= from && r.when.date() <= to)
            out.append(r);
    // The sort runs only when queued records were added, since the query already returned the
    // stored rows in order.
    if (out.size() > stored)
        std::stable_sort(out.begin(), out.end(), [](const BellRecord& a, const BellRecord& b) {
            return storedSecond(a) < storedSecond(b);
        });
    return out;
}

QSet<QString> BellLog::keysOn(const QDate& day) const {
    QSet<QString> keys;
    QSqlDatabase db = database();
    if (db.isValid()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = q.prepare(QStringLiteral("select entry, start from belllog where day = :day"));
        if (ok) {
            q.bindValue(QStringLiteral(":day"), day.toString(dayFormat));
            ok = q.exec();
        }
        if (ok) {
            while (q.next())
                keys.insert(key(q.value(0).toString(), q.value(1).toString()));
        } else {
            fail(q.lastError());
        }
    }
    // Queued records of that day count too, so a bell recorded but not yet flushed is not logged
    // again after setLog().
    for (const BellRecord& r : m_queue)
        if (r.when.date() == day)
            keys.insert(key(r.entryId, r.start));
    return keys;
}

QString BellLog::key(const QString& entryId, const QString& start) {
    // Example: entry "12" starting at "08:00:00" gives "12|08:00:00"; the same entry at another
    // start is a different key.
    return entryId + QLatin1Char('|') + start;
}

void BellLog::prune(const QDate& today) {
    QSqlDatabase db = database();
    if (!db.isValid())
        return;
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("delete from belllog where day < :oldest"));
    if (ok) {
        // The day exactly KeepDays back stays; only earlier days are deleted. Comparing
        // "yyyy-MM-dd" text orders days correctly because every field is zero-padded.
        q.bindValue(QStringLiteral(":oldest"), today.addDays(-KeepDays).toString(dayFormat));
        ok = q.exec();
    }
    if (!ok)
        fail(q.lastError());
}

void BellLog::fail(const QSqlError& e) const {
    // m_reported is mutable so that the const readers can report an error too.
    if (m_reported)
        return;
    m_reported = true;
    // The driver's own text is preferred; Qt's general message is used when the driver gave none.
    reporterror(e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

QString BellLog::outcomeText(BellRecord::Outcome outcome) {
    switch (outcome) {
    case BellRecord::Rung:
        return QStringLiteral("已响铃");
    case BellRecord::Failed:
        return QStringLiteral("失败");
    case BellRecord::Skipped:
        return QStringLiteral("未响铃");
    }
    // Reached only for a value outside the enum, such as an integer read back from the table; it
    // shows as an empty cell.
    return QString();
}

QString BellLog::reasonText(BellRecord::Reason reason) {
    switch (reason) {
    case BellRecord::NoReason:
        return QString();
    case BellRecord::MissingFile:
        return QStringLiteral("文件不存在");
    case BellRecord::Undecodable:
        return QStringLiteral("不能播放");
    case BellRecord::NoOutputDevice:
        return QStringLiteral("没有声音输出设备");
    case BellRecord::Holiday:
        return QStringLiteral("节假日");
    case BellRecord::WeatherMode:
        return QStringLiteral("天气模式");
    case BellRecord::BellsPaused:
        return QStringLiteral("打铃已暂停");
    case BellRecord::NotRunning:
        return QStringLiteral("程序未运行或计算机休眠");
    case BellRecord::StationUnreachable:
        return QStringLiteral("电台无法连接");
    }
    return QString();
}

QStringList BellLog::headers() {
    // Seven columns; texts() must give the same count and order, since the model indexes both
    // together.
    return {QStringLiteral("日期"), QStringLiteral("时间"),       QStringLiteral("时间表"),
            QStringLiteral("主题"), QStringLiteral("歌曲或列表"), QStringLiteral("结果"),
            QStringLiteral("原因")};
}

QStringList BellLog::texts(const BellRecord& r) {
    // The entry id and start stay in the record and are not shown.
    return {r.when.date().toString(dayFormat),
            r.when.time().toString(timeFormat),
            r.timetable,
            r.subject,
            r.target,
            outcomeText(r.outcome),
            reasonText(r.reason)};
}

bool BellLog::writeCsv(const QString& path, const QList<BellRecord>& records, QString* error) {
    // The whole file is built in memory first, so that a single write hands QSaveFile all of it.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csvLine(headers());
    for (const BellRecord& r : records)
        bytes += csvLine(texts(r));

    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write() and is never
    // committed as if it were whole; an uncommitted file is thrown away.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
