/*
 * Turns bytes into text and back for the two encodings the program meets. UTF-8 goes through a
 * stateless QStringDecoder. GBK goes through the local Iconv class, which owns one iconv
 * descriptor for its lifetime and converts in chunks. fromUtf8OrGbk tries UTF-8 first and turns to
 * GBK only when the decoder reports an error.
 */
#include "LegacyText.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

// One iconv conversion, closed with the object.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in. With replace, a byte that cannot be converted becomes
    // replacement (and the conversion goes on); without, the conversion fails.
    bool convert(const QByteArray& in, QByteArray* out, bool replace,
                 const QByteArray& replacement) {
        out->clear();
        if (!valid())
            return false;
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        // Room for four output bytes per input byte plus slack; when it is not enough, the E2BIG
        // branch runs the loop again with the same buffer.
        QByteArray buf(qsizetype(inLeft) * 4 + 16, Qt::Uninitialized);
        while (inLeft > 0) {
            char* outPtr = buf.data();
            size_t outLeft = size_t(buf.size());
            const size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // Whatever iconv produced before it stopped is kept, whether it stopped on success, a
            // full buffer or a bad byte.
            out->append(buf.constData(), buf.size() - qsizetype(outLeft));
            if (r != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end)
            if (!replace)
                return false;
            // Skips exactly one input byte; the iconv call with null arguments then resets the
            // descriptor's shift state, so the next byte starts fresh.
            out->append(replacement);
            ++inPtr;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // With replace set, false comes only from a descriptor that failed to open.
        return true;
    }

  private:
    iconv_t m_cd;
};

} // namespace

namespace legacy {

QString fromGbk(const QByteArray& bytes, bool dropInvalid) {
    Iconv cd("UTF-8", "GBK");
    QByteArray utf8;
    if (!cd.convert(bytes, &utf8, true,
                    dropInvalid ? QByteArray() : QByteArray("\xEF\xBF\xBD")))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(utf8);
}

bool toGbk(const QString& text, QByteArray* out) {
    Iconv cd("GBK", "UTF-8");
    // On false, out holds only the part converted before the first character without a GBK form.
    return cd.convert(text.toUtf8(), out, false, {});
}

QString fromUtf8(const QByteArray& bytes, bool* valid, bool keepBom) {
    QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
    if (keepBom)
        flags |= QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder dec(QStringDecoder::Utf8, flags);
    QString s = dec.decode(bytes);
    *valid = !dec.hasError();
    return s;
}

QString fromUtf8OrGbk(const QByteArray& bytes, bool dropInvalid) {
    bool valid = false;
    QString s = fromUtf8(bytes, &valid);
    return valid ? s : fromGbk(bytes, dropInvalid);
}

} // namespace legacy
