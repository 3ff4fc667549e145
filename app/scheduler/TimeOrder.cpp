#include "TimeOrder.h"

namespace {

// The clock text of second s, as timetext() would show it.
QString clocktext(int s) {
    const int h = s / 3600, m = s / 60 % 60, sec = s % 60;
    const QChar text[8] = {QChar(u'0' + h / 10),   QChar(u'0' + h % 10),  QChar(u':'),
                           QChar(u'0' + m / 10),   QChar(u'0' + m % 10),  QChar(u':'),
                           QChar(u'0' + sec / 10), QChar(u'0' + sec % 10)};
    return QString(text, 8);
}

// The first second whose clock text is not below text (or, with orEqual, is
// above it); SecondsPerDay when there is none. The predicate is monotone
// because clock texts sort as their seconds.
int firstNotBelow(const QString& text, bool orEqual) {
    int lo = 0, hi = SecondsPerDay;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = QString::compare(clocktext(mid), text, Qt::CaseSensitive);
        if (c < 0 || (orEqual && c == 0))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

int secondofday(const QDateTime& t) {
    return t.time().msecsSinceStartOfDay() / 1000;
}

int timesbefore(const QString& text) {
    return firstNotBelow(text, false);
}

int timesupto(const QString& text) {
    return firstNotBelow(text, true);
}
