#include "StationList.h"

#include "base/FunctionUnit.h"
#include "base/LegacyText.h"

#include <QFile>

namespace radio {

namespace {

constexpr qint64 MaxListBytes = 1 << 20;

} // namespace

bool parseStationLine(const QString& line, Station* station) {
    // mms was the scheme of every station once; http(s) is what broadcasters
    // serve today, so it counts only where no mms address is given.
    qsizetype at = line.indexOf(QLatin1String("mms"));
    if (at < 0)
        at = line.indexOf(QLatin1String("http"));
    if (at < 0)
        return false;
    station->name = line.left(at).trimmed();
    station->address = line.mid(at).trimmed();
    return true;
}

QList<StationGroup> parseStationList(const QByteArray& bytes) {
    const QString text = legacy::fromUtf8OrGbk(bytes);
    QList<StationGroup> groups;
    StationGroup group;
    auto close = [&] {
        if (!group.isEmpty())
            groups.append(group);
        group.clear();
    };
    // No trail byte of a GBK character is a CR or LF, so the decoded text
    // breaks into the same lines as the bytes.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString l = line.toString();
        if (l.trimmed().isEmpty()) {
            close();
            continue;
        }
        Station s;
        if (parseStationLine(l, &s))
            group.append(s);
    }
    close();
    return groups;
}

QString stationListPath() {
    return getapppath() + QStringLiteral("广播地址.txt");
}

QList<StationGroup> readStationList(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseStationList(f.read(MaxListBytes));
}

} // namespace radio
