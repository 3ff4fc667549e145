// How a text is cut into the pieces spoken one after another.
#include "speech/SentenceCutter.h"
#include "speech/TextFile.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A text given `size` characters at a time, as a file is decoded.
class Trickle final : public TextSource {
  public:
    Trickle(QString text, qsizetype size) : m_text(std::move(text)), m_size(size) {}
    bool next(QString* text) override {
        if (m_at >= m_text.size())
            return false;
        text->append(QStringView(m_text).mid(m_at, m_size));
        m_at += m_size;
        return true;
    }

  private:
    QString m_text;
    qsizetype m_size;
    qsizetype m_at = 0;
};

// The pieces that would be spoken (blank ones are stepped over), and where
// each one starts.
QStringList spoken(SentenceCutter& cutter, QList<qsizetype>* starts = nullptr) {
    QStringList out;
    QString s;
    int guard = 0;
    for (qsizetype at = cutter.position(); cutter.next(&s) && ++guard < 100000;
         at = cutter.position()) {
        if (!SentenceCutter::blank(s)) {
            out << s;
            if (starts)
                *starts << at;
        }
    }
    EXPECT_LT(guard, 100000) << "the cutting never ended";
    return out;
}

QStringList spoken(const QString& text) {
    SentenceCutter cutter(text);
    return spoken(cutter);
}

TEST(SentenceCutter, CutsAtEachMarkOfTheSetAndAfter500CharactersWithoutOne) {
    const QString noMark(700, QChar(0x5B57)); // 字 ×700
    const QString blanks(600, QLatin1Char(' '));
    struct Case {
        const char* what;
        QString text;
        QStringList pieces;
    } cases[] = {
        {"full-width marks end a piece, mark included",
         "上课了。请坐好；注意：谁没来？快！好，开始",
         {"上课了。", "请坐好；", "注意：", "谁没来？", "快！", "好，", "开始"}},
        {"half-width marks too", "a;b:c?d!e", {"a;", "b:", "c?", "d!", "e"}},
        {"blanks part words, so they are spoken one by one", "Good morning  class\nnow",
         {"Good ", "morning ", "class\nnow"}},
        {"a full stop of ASCII and a line break are no marks", "Ends.\nNext", {"Ends.\nNext"}},
        {"700 characters without a mark: 500, then the rest", noMark,
         {noMark.left(500), noMark.mid(500)}},
        {"a run of more than 500 blanks in the middle is skipped", "开始。" + blanks + "结束。",
         {"开始。", "结束。"}},
        {"the same on a text of several lines", "一\n" + blanks + "\n二", {"一\n ", "\n二"}},
        {"blank text to the end finishes the reading", "完。" + blanks + "\n\t  " + blanks,
         {"完。"}},
        {"nothing but blanks", blanks, {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spoken(c.text), c.pieces) << c.what;
}

TEST(SentenceCutter, NeverPartsACharacterOutsideTheBasicPlane) {
    // 499 characters, then one of two UTF-16 units straddling the 500th.
    const QString text = QString(499, QLatin1Char('x')) + QString::fromUcs4(U"\U00020000") + "yz";
    const QStringList pieces = spoken(text);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 499);
    EXPECT_EQ(pieces[1], QString::fromUcs4(U"\U00020000") + "yz");
}

TEST(SentenceCutter, AFileComingInPiecesIsCutAsTheWholeText) {
    // Long enough for what was spoken to be let go on the way, with blank
    // runs, 500-character stretches and characters of two UTF-16 units that
    // the pieces cut through.
    QString text;
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("各位同学，今天下午三点集合。Good morning class ");
        if (i % 300 == 7)
            text += QString(1200, QLatin1Char(' ')) + QString(730, QChar(0x5B57));
        if (i % 350 == 11)
            text += QString(499, QLatin1Char('x')) + QString::fromUcs4(U"\U00020000") + "；";
    }
    const QString tail = QString(900, QLatin1Char(' ')) + "\n\t" + QString(700, QLatin1Char(' '));
    for (const QString& t : {text, text + tail, tail + "完。", QString()}) {
        SentenceCutter whole(t);
        QList<qsizetype> wholeStarts;
        const QStringList expected = spoken(whole, &wholeStarts);
        for (qsizetype size : {1, 7, 501, 65536}) {
            SentenceCutter pieces(std::make_unique<Trickle>(t, size));
            QList<qsizetype> starts;
            EXPECT_EQ(spoken(pieces, &starts), expected) << "pieces of " << size;
            EXPECT_EQ(starts, wholeStarts) << "pieces of " << size;
        }
    }
}

} // namespace
