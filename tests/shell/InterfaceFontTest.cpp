// The interface's Han characters take the Simplified Chinese face whatever the
// locale (the tests run under C), Latin text keeps the desktop's face.
#include "shell/InterfaceFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// The faces a label in `font` draws `text` with, in order.
QStringList facesOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    return faces;
}
} // namespace

TEST(InterfaceFontTest, HanCharactersTakeTheChineseFaceAndLatinTheDesktops) {
    const QString desktop = QFontInfo(QApplication::font()).family();
    useChineseInterfaceFont();
    useChineseInterfaceFont(); // a second call changes nothing
    const QFont font = QApplication::font();
    EXPECT_EQ(font.families().count(QStringLiteral("Noto Sans CJK SC")), 1);
    EXPECT_EQ(font.families().value(0), desktop);

    EXPECT_EQ(facesOf(QStringLiteral("关闭"), font), QStringList{QStringLiteral("Noto Sans CJK SC")});
    QFont bold = font; // the date label's font
    bold.setBold(true);
    EXPECT_EQ(facesOf(QStringLiteral("星期日"), bold), QStringList{QStringLiteral("Noto Sans CJK SC")});
    const QStringList latin = facesOf(QStringLiteral("Belvora"), font);
    ASSERT_EQ(latin.size(), 1);
    EXPECT_FALSE(latin[0].contains(QStringLiteral("CJK"))) << latin[0].toStdString();
}
