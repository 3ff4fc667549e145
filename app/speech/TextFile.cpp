#include "TextFile.h"

#include "base/LegacyText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>


TextFile::Result TextFile::decode(const QByteArray& bytes, QString* text) {
    text->clear();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                        : QStringDecoder::Utf16BE);
        *text = dec.decode(QByteArrayView(bytes).sliced(2));
        return Read;
    }
    if (bytes.contains('\0'))
        return NotText;
    *text = legacy::fromUtf8OrGbk(bytes, true);
    return Read;
}

TextFile::Result TextFile::load(const QString& path, QString* text) {
    text->clear();
    if (!QFileInfo(path).isFile())
        return Missing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return NotText;
    return decode(f.readAll(), text);
}
