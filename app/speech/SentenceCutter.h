#pragma once

#include <QString>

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

    // The next piece to speak; false when the reading has ended. A piece may
    // be blank (a lone blank, say): it is not spoken, but the reading goes on.
    bool next(QString* sentence);

    qsizetype position() const { return m_pos; }

    // Nothing but characters up to the blank (control characters included).
    static bool blank(QStringView s);

  private:
    QString m_text;
    qsizetype m_pos = 0;
    qsizetype m_nonBlank = 0; // the first character past m_pos that is not blank, once looked for
};
