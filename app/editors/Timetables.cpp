/*
 * Manages the timetable rows of the Q_scheduling query and their entries in sch_det, which are
 * linked only by the scheduling name. create() and copy() share addRow(), which checks the name
 * before inserting; copy() then re-inserts each row currently in Q_mp3 under the new name with one
 * parameterised statement. remove() deletes the entries first, then the timetable row, and both
 * paths reselect Q_scheduling and Q_sch_det afterwards. The two static grid helpers work on the
 * global data module, not on m_dm.
 */
#include "Timetables.h"

#include "data/EntryQuery.h"
#include "data/TDM.h"
#include "data/TableQuery.h"
#include "base/FunctionUnit.h"

#include <QSqlRecord>

namespace {

// The parameter names follow copiedFields, except :monday, which copyEntries renames, and :txtplay
// and :scheduling, which it sets itself.
const QString copyStatement = QStringLiteral(
    "insert into sch_det "
    "(name,weather,playtime,endtime,filepath,monday,Tuesday,Wednesday,Thursday,Friday,Saturday,"
    "Sunday,txtplay,playmodel,dumpplay,isstop,scheduling,voice) values "
    "(:name,:weather,:playtime,:endtime,:filepath,:monday,:Tuesday,:Wednesday,:Thursday,:Friday,"
    ":Saturday,:Sunday,:txtplay,:playmodel,:dumpplay,:isstop,:scheduling,:voice)");

// The fields copied as they are; the statement names Monday in lower case.
const char* const copiedFields[] = {
    "name",     "weather", "playtime", "endtime", "filepath",  "Monday",   "Tuesday", "Wednesday",
    "Thursday", "Friday",  "Saturday", "Sunday",  "playmodel", "dumpplay", "isstop",  "voice"};

// Characters, not UTF-16 units: the column counts what SQLite counts.
int characters(const QString& s) {
    // A character outside the Basic Multilingual Plane is two UTF-16 units but counts once here.
    return int(s.toUcs4().size());
}

} // namespace

Timetables::Timetables(TDM& dm) : m_dm(dm) {}

bool Timetables::getgriddata(const QString& name) {
    TDM* dm = TDM::DM();
    return dm && dm->Q_mp3->openEntries(name);
}

bool Timetables::deleterow(int row) {
    TDM* dm = TDM::DM();
    EntryQuery* q = dm ? dm->Q_mp3 : nullptr;
    // Out-of-range rows and an empty query are rejected before asking, so no question appears when
    // there is nothing to delete.
    if (!q || q->recordCount() == 0 || row < 0 || row >= q->rowCount())
        return false;
    if (!askyesno(QStringLiteral("确信要删除该记录?")))
        return false;
    if (!q->removeRow(row))
        return false;
    // The query keeps a deleted row as a blank until it reads again.
    q->select();
    return true;
}

QStringList Timetables::names() const {
    QStringList list;
    TableQuery* q = m_dm.Q_scheduling;
    const int col = q->fieldIndex(QStringLiteral("scheduling"));
    const int n = q->recordCount();
    for (int r = 0; r < n; ++r)
        list << q->data(q->index(r, col)).toString();
    return list;
}

Timetables::Outcome Timetables::addRow(const QString& name) {
    if (name.isEmpty())
        return Outcome::Ignored;
    TableQuery* q = m_dm.Q_scheduling;
    // The duplicate check comes first, so a name that is both taken and too long reports only that
    // it exists.
    if (q->locate(QStringLiteral("scheduling"), name) >= 0) {
        showwarn(QStringLiteral("该作息时间表已存在!"));
        return Outcome::Exists;
    }
    // The column holds 50 characters; the engine's own refusal would read
    // as a fault rather than as a rule.
    if (characters(name) > NameLength) {
        showwarn(QStringLiteral("作息时间表名称不能超过50个字符!"));
        return Outcome::TooLong;
    }
    // The new row goes after the last record read, so its index equals the record count.
    const int row = q->recordCount();
    if (!q->insertRow(row))
        return Outcome::Failed;
    q->setData(q->index(row, q->fieldIndex(QStringLiteral("scheduling"))), name);
    // A failed submit is reverted so that the query holds no half-added row.
    if (!q->submit()) {
        q->revertAll();
        return Outcome::Failed;
    }
    q->select();
    m_dm.Q_sch_det->select();
    return Outcome::Done;
}

Timetables::Outcome Timetables::create(const QString& typed) {
    // Trimming here makes " a " and "a" the same name, and text of spaces alone gives Ignored with
    // no message.
    const Outcome o = addRow(typed.trimmed());
    if (o == Outcome::Done)
        showinfo(QStringLiteral("新建成功!"));
    return o;
}

Timetables::Outcome Timetables::copy(const QString& typed) {
    const QString name = typed.trimmed();
    const Outcome o = addRow(name);
    if (o != Outcome::Done)
        return o;
    // By now the new timetable row exists, so a failed copy still leaves it in place.
    if (!copyEntries(name))
        return Outcome::Failed;
    showinfo(QStringLiteral("复制成功!"));
    return Outcome::Done;
}

bool Timetables::copyEntries(const QString& name) {
    EntryQuery* src = m_dm.Q_mp3;
    const int n = src->recordCount();
    for (int r = 0; r < n; ++r) {
        const QSqlRecord row = src->record(r);
        QVariantMap params;
        for (const char* field : copiedFields) {
            const QString f = QLatin1String(field);
            // The record is read by its table field name "Monday"; only the bound parameter is
            // renamed to match ":monday".
            params.insert(f == QLatin1String("Monday") ? QStringLiteral("monday") : f,
                          row.value(f));
        }
        params.insert(QStringLiteral("txtplay"), 0);
        params.insert(QStringLiteral("scheduling"), name);
        // A failed insert has been reported; the timetable and the entries
        // copied so far stay.
        if (!m_dm.execute(copyStatement, params))
            return false;
    }
    return true;
}

bool Timetables::remove(const QString& name) {
    // The entries go first; if their delete fails, the timetable row stays and nothing is
    // reselected.
    if (!m_dm.execute(QStringLiteral("delete from sch_det where scheduling =:aa"),
                      {{QStringLiteral("aa"), name}}))
        return false;
    TableQuery* q = m_dm.Q_scheduling;
    const int row = q->locate(QStringLiteral("scheduling"), name);
    // A name not found in Q_scheduling is not an error: its entries are deleted and success is
    // reported.
    if (row >= 0 && !q->removeRow(row))
        return false;
    q->select();
    m_dm.Q_sch_det->select();
    showinfo(QStringLiteral("作息时间表已删除!"));
    return true;
}
