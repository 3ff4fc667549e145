/*
 * Turns the entry editor's form into a timetable entry row and back. check() runs the validations
 * in a fixed order. filepath(), playmodel() and dumpplay() derive the stored values from the
 * chosen source. add() writes those values into a new row at the end of the entries query and
 * posts it. fromRecord() rebuilds a form from a stored row, reading its filepath through
 * EntryTarget.
 */
#include "NewEntry.h"

#include "EntryTarget.h"
#include "audio/RadioAddress.h"
#include "data/EntryQuery.h"
#include "base/FunctionUnit.h"
#include "base/LegacyText.h"

#include <QSqlRecord>
#include <algorithm>

namespace {

// Field names in the order of the weekdays array, Monday first; add and fromRecord both index them
// the same way.
const char* const weekdayFields[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

QString timeText(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// The address's length as the Windows edition stored it; a character that
// GBK cannot hold counts with its UTF-8 bytes.
qsizetype addressBytes(const QString& address) {
    QByteArray bytes;
    // If GBK conversion fails, the whole address is measured in UTF-8, not only the characters GBK
    // cannot hold.
    return legacy::toGbk(address, &bytes) ? bytes.size() : address.toUtf8().size();
}

bool checkAddress(const QString& path) {
    const QString address = path.trimmed();
    if (address.isEmpty()) {
        showwarn(QStringLiteral("请选择电台或输入电台地址!"));
        return false;
    }
    // An empty result from radio::checkedAddress counts as a rejected address; the message lists
    // the allowed schemes.
    if (radio::checkedAddress(address).isEmpty()) {
        showwarn(QStringLiteral("电台地址无效! 只能使用以 %1 开头的网络地址"
                                "（例如 http://…），地址中不能有空格。")
                     .arg(radio::allowedSchemes().join(QStringLiteral("、"))));
        return false;
    }
    // The length limit is checked last, on the trimmed address, which is also what filepath()
    // stores.
    if (addressBytes(address) > NewEntry::MaxAddressBytes) {
        showwarn(QStringLiteral("电台地址太长! 最多 %1 个字节（一个汉字算两个字节）。")
                     .arg(NewEntry::MaxAddressBytes));
        return false;
    }
    return true;
}

} // namespace

bool NewEntry::check() const {
    if (topic.trimmed().isEmpty()) {
        showinfo(QStringLiteral("请输入主题内容!"));
        return false;
    }
    // Equal times are refused as well, so an entry must end strictly after it starts.
    if (end <= start) {
        showwarn(QStringLiteral("开始时间不能大于结束时间，请重新输入时间范围!"));
        return false;
    }
    // A path of only spaces counts as empty. MusicList needs no path, and Radio runs its own
    // address checks.
    const bool noPath = path.trimmed().isEmpty();
    if (source == Source::File && noPath) {
        showwarn(QStringLiteral("请选择所需播放的歌曲!"));
        return false;
    }
    if (source == Source::Folder && noPath) {
        showwarn(QStringLiteral("请选择所播放的目录!"));
        return false;
    }
    if (source == Source::Text && noPath) {
        showwarn(QStringLiteral("请选择所要朗读的文件!"));
        return false;
    }
    if (source == Source::Radio && !checkAddress(path))
        return false;
    // At least one weekday must be ticked.
    if (std::none_of(weekdays.begin(), weekdays.end(), [](bool d) { return d; })) {
        showwarn(QStringLiteral("请选择播音日期!"));
        return false;
    }
    return true;
}

QString NewEntry::filepath() const {
    switch (source) {
    case Source::File:
        return path;
    case Source::MusicList:
        return QStringLiteral("播放音乐列表音乐");
    case Source::Folder:
        return QStringLiteral("目录") + path;
    case Source::Text:
        return QStringLiteral("文件") + path;
    case Source::Radio:
        // Only the station address is trimmed. File, folder and text paths are stored as given,
        // and MusicList ignores path.
        return QStringLiteral("电台") + path.trimmed();
    }
    return path;
}

QString NewEntry::playmodel() const {
    // A station has no order to play in: it is one stream.
    return source == Source::File || source == Source::Radio ? QStringLiteral("单曲播放")
                                                             : playOrder;
}

bool NewEntry::dumpplay() const {
    // Looping is stored only for a single file; for every other source a ticked loop box is
    // dropped.
    return source == Source::File && loop;
}

bool NewEntry::add(EntryQuery& q, const QString& timetable) const {
    if (!check())
        return false;
    // A row still being edited is posted first, as an append would.
    if (q.isDirty() && !q.submit())
        return false;
    const int row = q.recordCount();
    if (!q.insertRow(row))
        return false;
    // Values only go into the new row through setData; nothing reaches the database until the
    // final submit.
    auto set = [&q, row](const char* field, const QVariant& v) {
        q.setData(q.index(row, q.fieldIndex(QLatin1String(field))), v);
    };
    set("name", topic);
    set("filepath", filepath());
    set("playmodel", playmodel());
    set("dumpplay", dumpplay() ? -1 : 0);
    set("playtime", timeText(start));
    set("endtime", timeText(end));
    set("txtplay", 0);
    set("weather", weather);
    set("scheduling", timetable);
    set("voice", volume);
    for (int d = 0; d < 7; ++d)
        set(weekdayFields[d], weekdays[d] ? -1 : 0);
    set("isstop", -1);
    return q.submit();
}

NewEntry NewEntry::fromRecord(const QSqlRecord& r) {
    auto value = [&r](const char* field) { return r.value(QLatin1String(field)); };
    NewEntry n;
    n.topic = value("name").toString();
    n.start = QTime::fromString(value("playtime").toString(), QStringLiteral("HH:mm:ss"));
    n.end = QTime::fromString(value("endtime").toString(), QStringLiteral("HH:mm:ss"));
    for (int d = 0; d < 7; ++d)
        n.weekdays[d] = value(weekdayFields[d]).toBool();
    const EntryTarget target = EntryTarget::parse(value("filepath").toString());
    switch (target.kind) {
    case EntryTarget::Kind::Text:
        n.source = Source::Text;
        break;
    case EntryTarget::Kind::Radio:
        n.source = Source::Radio;
        break;
    case EntryTarget::Kind::MusicList:
        n.source = Source::MusicList;
        break;
    case EntryTarget::Kind::Folder:
        n.source = Source::Folder;
        break;
    case EntryTarget::Kind::File:
        n.source = Source::File;
        break;
    }
    // For Folder, Text and Radio this is the trimmed text after the marker; for MusicList it is
    // empty; for File it is the stored value unchanged.
    n.path = target.where;
    // Only a stored random order is kept. Any other playmodel, including the single-play value
    // written for files and stations, leaves the default order, which playmodel() replaces for
    // those sources anyway.
    if (value("playmodel").toString() == QStringLiteral("随机播放"))
        n.playOrder = QStringLiteral("随机播放");
    n.loop = n.source == Source::File && value("dumpplay").toBool();
    n.weather = value("weather").toString();
    n.volume = value("voice").toInt();
    return n;
}

// Example: at 23:27 the start is 23:57 and the end would be 00:02, earlier than the start, so the
// end becomes 23:59:59. At 23:40 both times wrap, giving 00:10 and 00:15.
std::pair<QTime, QTime> NewEntry::defaultTimes(const QDateTime& now) {
    const QTime start = now.addSecs(30 * 60).time();
    QTime end = now.addSecs(35 * 60).time();
    if (end < start)
        end = QTime(23, 59, 59);
    return {start, end};
}
