#include "ColourText.h"

namespace ColourText {
namespace {

struct Named {
    const char* name;
    quint32 bgr;
};

// The names the colour-to-text conversion writes. The colour dialog gives
// plain colours, so the system colours (buttons, captions ...) never arise.
constexpr Named kNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

QString text(quint32 bgr) {
    for (const Named& n : kNames)
        if (n.bgr == bgr)
            return QString::fromLatin1(n.name);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 colour(const QString& text) {
    for (const Named& n : kNames)
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.bgr;
    if (text.size() != 9 || !text.startsWith(QLatin1Char('$')))
        return kDefault;
    for (QChar c : QStringView(text).mid(1))
        if (!isHexDigit(c))
            return kDefault;
    const quint32 value = text.mid(1).toUInt(nullptr, 16);
    // A high byte marks a system colour or "no colour": not something to draw with.
    return value > 0xFFFFFF ? kDefault : value;
}

} // namespace ColourText
