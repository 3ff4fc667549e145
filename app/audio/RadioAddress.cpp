#include "RadioAddress.h"

namespace radio {

const QStringList& allowedSchemes() {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mms"), QStringLiteral("mmsh"),
                                        QStringLiteral("mmst")};
    return schemes;
}

QString checkedAddress(const QString& address) {
    const QString a = address.trimmed();
    const qsizetype sep = a.indexOf(QStringLiteral("://"));
    if (sep <= 0 || !allowedSchemes().contains(a.left(sep).toLower()))
        return {};
    // A host, not a path or nothing, follows the scheme.
    const QChar first = sep + 3 < a.size() ? a.at(sep + 3) : QChar();
    if (first.isNull() || first == QLatin1Char('/') || first == QLatin1Char('?') ||
        first == QLatin1Char('#'))
        return {};
    // A line break would add lines to the request the station is sent.
    for (const QChar c : a)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return {};
    return a;
}

} // namespace radio
