#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

// GBK to UTF-8 through iconv; a byte that does not start a GBK character is
// dropped and the conversion goes on after it.
QString fromGbk(const QByteArray& in) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(in);
    QByteArray out(in.size() * 2 + 16, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Each GBK byte gives at most 1.5 bytes of UTF-8: this cannot
            // happen with the room above, but stay safe.
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        ++inPtr; // EILSEQ, or EINVAL for a character cut off at the end
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
}

} // namespace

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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        *text = std::move(s);
        return Read;
    }
    *text = fromGbk(bytes);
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
