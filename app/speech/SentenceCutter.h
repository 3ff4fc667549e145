#pragma once

#include <QString>
#include <memory>

class TextSource;

// Cuts a text into the pieces that are spoken one at a time. A piece ends at
// the first punctuation mark of the set (the mark included), or after
// kChunk characters when none comes sooner. A blank stretch of kChunk
// characters is stepped over whole; blank text on the last line ends the
// reading. Since the blank is a mark, words separated by blanks are spoken
// one by one.
class SentenceCutter {
  public:
    static constexpr int kChunk = 500;
    // 。；：？！， and ; : ? blank !
    static const QString& punctuation();

    explicit SentenceCutter(QString text);
    // A text that comes a piece at a time: only what the next pieces need is
    // taken from the source and kept.
    explicit SentenceCutter(std::unique_ptr<TextSource> source);
    ~SentenceCutter();

    // The next piece to speak; false when the reading has ended. A piece may
    // be blank (a lone blank, say): it is not spoken, but the reading goes on.
    bool next(QString* sentence);

    // Characters of the text before the next piece.
    qsizetype position() const { return m_dropped + m_pos; }

    // Nothing but characters up to the blank (control characters included).
    static bool blank(QStringView s);

  private:
    // Takes text from the source until `size` characters are held or it has
    // no more; true when they are.
    bool more(qsizetype size);

    QString m_text; // from m_dropped on
    std::unique_ptr<TextSource> m_source;
    qsizetype m_dropped = 0; // characters spoken and let go
    qsizetype m_pos = 0;
    qsizetype m_nonBlank = 0; // the first character past m_pos that is not blank, once looked for
};
