#include "SentenceCutter.h"

#include <algorithm>

const QString& SentenceCutter::punctuation() {
    static const QString set = QStringLiteral("。；：？！，;:? !");
    return set;
}

SentenceCutter::SentenceCutter(QString text) : m_text(std::move(text)) {}

bool SentenceCutter::blank(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

bool SentenceCutter::next(QString* sentence) {
    const QString& set = punctuation();
    for (;;) {
        qsizetype take = std::min<qsizetype>(kChunk, m_text.size() - m_pos);
        // Never part a surrogate pair.
        if (take > 0 && take < m_text.size() - m_pos && m_text.at(m_pos + take - 1).isHighSurrogate())
            --take;
        const QStringView chunk = QStringView(m_text).mid(m_pos, take);
        if (blank(chunk)) {
            m_pos = std::min<qsizetype>(m_pos + kChunk, m_text.size());
            while (m_nonBlank < m_pos ||
                   (m_nonBlank < m_text.size() && m_text.at(m_nonBlank).unicode() <= 0x20))
                m_nonBlank = std::max(m_nonBlank + 1, m_pos);
            if (m_nonBlank >= m_text.size())
                return false;
            continue;
        }
        qsizetype length = chunk.size();
        for (qsizetype i = 0; i < chunk.size(); ++i) {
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
