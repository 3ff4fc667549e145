#include "NewEntry.h"

#include "data/EntryQuery.h"
#include "base/FunctionUnit.h"

#include <algorithm>

namespace {

const char* const weekdayFields[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

QString timeText(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

bool NewEntry::check() const {
    if (topic.trimmed().isEmpty()) {
        showinfo(QStringLiteral("请输入主题内容!"));
        return false;
    }
    if (end <= start) {
        showwarn(QStringLiteral("开始时间不能大于结束时间，请重新输入时间范围!"));
        return false;
    }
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
    }
    return path;
}

QString NewEntry::playmodel() const {
    return source == Source::File ? QStringLiteral("单曲播放") : playOrder;
}

bool NewEntry::dumpplay() const {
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

std::pair<QTime, QTime> NewEntry::defaultTimes(const QDateTime& now) {
    const QTime start = now.addSecs(30 * 60).time();
    QTime end = now.addSecs(35 * 60).time();
    if (end < start)
        end = QTime(23, 59, 59);
    return {start, end};
}
