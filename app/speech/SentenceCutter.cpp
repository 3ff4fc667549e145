/*
 * Splits the text into pieces of at most kChunk characters, each ending at its first punctuation
 * mark. Text is pulled from the source only as far as the next piece needs. next() asks more() for
 * one chunk plus one character, and steps over blank chunks. m_nonBlank remembers how far blank
 * text has already been scanned.
 */
#include "SentenceCutter.h"

#include "TextFile.h"

#include <algorithm>

namespace {
// Characters already spoken that are let go at once.
constexpr qsizetype kDrop = 64 * 1024;
} // namespace

const QString& SentenceCutter::punctuation() {
    static const QString set = QStringLiteral("。；：？！，;:? !");
    return set;
}

SentenceCutter::SentenceCutter(QString text) : m_text(std::move(text)) {}

SentenceCutter::SentenceCutter(std::unique_ptr<TextSource> source) : m_source(std::move(source)) {}

SentenceCutter::~SentenceCutter() = default;

bool SentenceCutter::blank(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

bool SentenceCutter::more(qsizetype size) {
    while (m_text.size() < size && m_source) {
        // The spoken prefix is removed only here, once more text is needed and at least kDrop
        // characters have been spoken. size, m_nonBlank and m_dropped all shift by the same
        // amount, so position() does not change.
        if (m_pos >= kDrop) {
            m_text.remove(0, m_pos);
            size -= m_pos;
            m_nonBlank = std::max<qsizetype>(m_nonBlank - m_pos, 0);
            m_dropped += m_pos;
            m_pos = 0;
            continue;
        }
        // A source that has no more is let go, which ends the loop with whatever is held.
        if (!m_source->next(&m_text))
            m_source.reset();
    }
    return m_text.size() >= size;
}

bool SentenceCutter::next(QString* sentence) {
    const QString& set = punctuation();
    for (;;) {
        // One character beyond the chunk, to see whether it ends there.
        more(m_pos + kChunk + 1);
        qsizetype take = std::min<qsizetype>(kChunk, m_text.size() - m_pos);
        // Never part a surrogate pair.
        if (take > 0 && take < m_text.size() - m_pos &&
            m_text.at(m_pos + take - 1).isHighSurrogate())
            --take;
        const QStringView chunk = QStringView(m_text).mid(m_pos, take);
        if (blank(chunk)) {
            m_pos = std::min<qsizetype>(m_pos + kChunk, m_text.size());
            for (;;) {
                while (m_nonBlank < m_text.size() &&
                       (m_nonBlank < m_pos || m_text.at(m_nonBlank).unicode() <= 0x20))
                    m_nonBlank = std::max(m_nonBlank + 1, m_pos);
                if (m_nonBlank < m_text.size())
                    break;
                // more() may let go of what lies before m_pos.
                if (!more(m_nonBlank + 1))
                    return false;
            }
            continue;
        }
        qsizetype length = chunk.size();
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            // From "ab? cd" the piece is "ab?" and m_pos moves on by 3.
            if (set.contains(chunk.at(i))) {
                length = i + 1;
                break;
            }
        }
        *sentence = chunk.first(length).toString();
        m_pos += length;
        return true;
    }
}
