#pragma once

#include <QString>
#include <QtGlobal>

// Colours as the settings file keeps them (Panelcolor): one of the standard
// colour names ("clTeal", "clRed", ...) or "$" followed by eight hexadecimal
// digits of the 0x00BBGGRR value. Values here are 0x00BBGGRR throughout.
namespace ColourText {

// What a missing or unreadable text stands for: orange.
inline constexpr quint32 kDefault = 0x0080FF;

// The name when the colour has one, else "$" and eight upper-case digits.
QString text(quint32 bgr);
// Names match without regard to case; anything that is neither a known name
// nor "$" with eight digits of a plain colour gives kDefault.
quint32 colour(const QString& text);

} // namespace ColourText
