// How a text is cut into the pieces spoken one after another.
#include "speech/SentenceCutter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The pieces that would be spoken (blank ones are stepped over).
QStringList spoken(const QString& text) {
    SentenceCutter cutter(text);
    QStringList out;
    QString s;
    int guard = 0;
    while (cutter.next(&s) && ++guard < 100000)
        if (!SentenceCutter::blank(s))
            out << s;
    EXPECT_LT(guard, 100000) << "the cutting never ended";
    return out;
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

} // namespace
