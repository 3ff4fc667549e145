#include "TextFile.h"

#include "base/LegacyText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Bytes looked at by probe(), and decoded at a time by a file source.
constexpr qint64 kProbe = 64 * 1024;
constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kScan = 1024 * 1024;

bool utf16(const QByteArray& head) {
    return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

// A file decoded a piece at a time.
class FileSource final : public TextSource {
  public:
    enum Encoding { Utf8, Utf16LE, Utf16BE, Gbk };

    FileSource(const QString& path, Encoding encoding) : m_file(path), m_encoding(encoding) {
        if (encoding != Gbk)
            m_decoder = QStringDecoder(encoding == Utf8      ? QStringDecoder::Utf8
                                       : encoding == Utf16LE ? QStringDecoder::Utf16LE
                                                             : QStringDecoder::Utf16BE);
    }
    bool open() { return m_file.open(QIODevice::ReadOnly); }

    bool next(QString* text) override {
        QByteArray piece = m_file.read(kPiece);
        if (piece.isEmpty() && m_rest.isEmpty())
            return false;
        if (m_encoding != Gbk) {
            // The decoder carries a character cut at the piece's end over to the next.
            text->append(m_decoder.decode(piece));
            return true;
        }
        piece.prepend(m_rest);
        m_rest.clear();
        if (!m_file.atEnd()) {
            // A GBK character is one byte below 0x80 or two bytes, the second
            // never below 0x40: after a byte below 0x40 a character begins.
            qsizetype cut = piece.size();
            while (cut > 0 && quint8(piece.at(cut - 1)) >= 0x40)
                --cut;
            if (cut > 0) {
                m_rest = piece.mid(cut);
                piece.truncate(cut);
            }
        }
        text->append(legacy::fromGbk(piece, true));
        return true;
    }

  private:
    QFile m_file;
    const Encoding m_encoding;
    QStringDecoder m_decoder;
    QByteArray m_rest; // GBK bytes of a character that the piece cut
};

} // namespace

TextFile::Result TextFile::decode(const QByteArray& bytes, QString* text) {
    text->clear();
    if (utf16(bytes)) {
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

TextFile::Result TextFile::probe(const QString& path) {
    if (!QFileInfo(path).isFile())
        return Missing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return NotText;
    const QByteArray head = f.read(kProbe);
    return !utf16(head) && head.contains('\0') ? NotText : Read;
}

std::unique_ptr<TextSource> TextFile::open(const QString& path, Result* result) {
    *result = Missing;
    if (!QFileInfo(path).isFile())
        return nullptr;
    QFile f(path);
    *result = NotText;
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    FileSource::Encoding encoding = FileSource::Utf8;
    const QByteArray head = f.peek(2);
    if (utf16(head)) {
        // The decoder drops the byte-order mark, as it does UTF-8's.
        encoding = head.startsWith("\xFF\xFE") ? FileSource::Utf16LE : FileSource::Utf16BE;
    } else {
        // Looked through once, without keeping it: NUL bytes, and whether
        // all of it is valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8);
        for (;;) {
            const QByteArray block = f.read(kScan);
            if (block.isEmpty())
                break;
            if (block.contains('\0'))
                return nullptr;
            if (encoding == FileSource::Utf8) {
                // Decoded only to be checked (the conversion runs when it is taken).
                const QString checked = utf8.decode(block);
                if (utf8.hasError())
                    encoding = FileSource::Gbk;
            }
        }
        if (encoding == FileSource::Utf8 && utf8.hasError())
            encoding = FileSource::Gbk;
    }
    auto source = std::make_unique<FileSource>(path, encoding);
    if (!source->open())
        return nullptr;
    *result = Read;
    return source;
}
