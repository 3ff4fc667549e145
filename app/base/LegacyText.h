#pragma once

#include <QByteArray>
#include <QString>

// Texts of the Windows edition (settings, station lists, texts to read) are
// GBK; this program writes UTF-8. A file whose bytes are valid UTF-8 is
// taken for UTF-8, anything else for GBK.
namespace legacy {

// GBK to text. A byte that does not start a GBK character (or a character
// cut off at the end) becomes U+FFFD, or is left out with dropInvalid; the
// conversion goes on after it.
QString fromGbk(const QByteArray& bytes, bool dropInvalid = false);

// Text to GBK; false when a character has no GBK form.
bool toGbk(const QString& text, QByteArray* out);

// UTF-8 to text, telling whether the bytes were valid UTF-8. A leading
// byte-order mark is dropped, or kept as U+FEFF with keepBom.
QString fromUtf8(const QByteArray& bytes, bool* valid, bool keepBom = false);

// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// GBK otherwise.
QString fromUtf8OrGbk(const QByteArray& bytes, bool dropInvalid = false);

} // namespace legacy
