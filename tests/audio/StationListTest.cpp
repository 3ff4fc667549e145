/*
 * Tests the station list, from one line up to whole files and the list shipped with the program.
 * parseStationLine splits a line into a name and an address. parseStationList turns raw bytes into
 * groups of stations split by blank lines. The bytes may be GBK or UTF-8, with CR LF or LF line
 * ends. readStationList reads the file at stationListPath. The helpers gbk and show build GBK
 * input and print parsed groups in failure messages.
 */
#include "audio/RadioAddress.h"
#include "audio/StationList.h"
#include "base/LegacyText.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using radio::Station;
using radio::StationGroup;

namespace {

// Encodes test text as GBK bytes, the encoding of the old list files. A failed conversion is a
// non-fatal failure that names the text.
QByteArray gbk(const QString& text) {
    QByteArray out;
    EXPECT_TRUE(legacy::toGbk(text, &out)) << text.toStdString();
    return out;
}

// Prints one bracket per group and one (name|address) per station. For example, two groups of one
// station each print as [(a|x)][(b|y)], so a mismatch shows what the parser actually produced.
std::string show(const QList<StationGroup>& groups) {
    std::string s;
    for (const StationGroup& g : groups) {
        s += "[";
        for (const Station& st : g)
            s.append("(").append(st.name.toStdString()).append("|")
                .append(st.address.toStdString()).append(")");
        s += "]";
    }
    return s;
}

// The cases show several rules. A name and address need no space between them. Blanks and tabs
// around both are trimmed. Only mms, http and https start an address, and mms is taken even after
// an earlier http. A line that is only an address gives an empty name.
TEST(StationList, LinesGiveNameAndAddress) {
    struct Case {
        const char* line;
        bool found;
        const char* name;
        const char* address;
    } cases[] = {
        {"中国之声 mms://live.example.cn/zgzs", true, "中国之声", "mms://live.example.cn/zgzs"},
        {"中国之声mms://live.example.cn/zgzs", true, "中国之声", "mms://live.example.cn/zgzs"},
        {"  经济之声 \t mms://live.example.cn/jjzs  ", true, "经济之声",
         "mms://live.example.cn/jjzs"},
        {"音乐之声 http://cdn.example.cn/yyzs/index.m3u8", true, "音乐之声",
         "http://cdn.example.cn/yyzs/index.m3u8"},
        {"音乐之声https://cdn.example.cn/yyzs", true, "音乐之声", "https://cdn.example.cn/yyzs"},
        // mms wins wherever it stands; the address runs to the line's end.
        {"旧台 http://a.example.cn/x mms://b.example.cn/y", true, "旧台 http://a.example.cn/x",
         "mms://b.example.cn/y"},
        {"mms://nameless.example.cn/a", true, "", "mms://nameless.example.cn/a"},
        {"没有地址的电台", false, "", ""},
        {"ftp://files.example.cn/a", false, "", ""},
    };
    for (const Case& c : cases) {
        Station s;
        ASSERT_EQ(radio::parseStationLine(QString::fromUtf8(c.line), &s), c.found) << c.line;
        // When no address is found, the station's fields are not compared.
        if (!c.found)
            continue;
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(s.address, QString::fromUtf8(c.address)) << c.line;
    }
}

// Stations are compared by value. A line with no address is dropped without splitting its group.
// Blank lines may hold spaces or tabs, and runs of them, or blank lines at either end, leave no
// empty group.
TEST(StationList, FilesGiveGroupsSeparatedByBlankLines) {
    const Station a{"中国之声", "mms://a.example.cn/1"};
    const Station b{"经济之声", "http://b.example.cn/2"};
    const Station c{"BBC", "https://c.example.org/3"};
    struct Case {
        const char* what;
        QByteArray bytes;
        QList<StationGroup> groups;
    } cases[] = {
        {"GBK, CR LF, no final line end",
         gbk("中国之声 mms://a.example.cn/1\r\n经济之声http://b.example.cn/2\r\n\r\nBBC "
             "https://c.example.org/3"),
         {{a, b}, {c}}},
        {"LF alone, final line end",
         gbk("中国之声 mms://a.example.cn/1\n经济之声 http://b.example.cn/2\n\nBBC "
             "https://c.example.org/3\n"),
         {{a, b}, {c}}},
        {"UTF-8 as saved on Linux",
         QString("中国之声 mms://a.example.cn/1\r\n\r\n经济之声 http://b.example.cn/2").toUtf8(),
         {{a}, {b}}},
        {"runs of blank lines, blanks on them, blank lines around",
         gbk("\r\n \r\n中国之声 mms://a.example.cn/1\r\n\t\r\n\r\n经济之声 "
             "http://b.example.cn/2\r\n\r\n"),
         {{a}, {b}}},
        {"a line without an address is left out and separates nothing",
         gbk("中国之声 mms://a.example.cn/1\r\n已停播的电台\r\n经济之声 http://b.example.cn/2"),
         {{a, b}}},
        {"a group of lines without addresses leaves no empty group",
         gbk("中国之声 mms://a.example.cn/1\r\n\r\n停播\r\n\r\nBBC https://c.example.org/3"),
         {{a}, {c}}},
        {"empty file", QByteArray(), {}},
    };
    // Parses a second time only so the message can show the groups that came out.
    for (const Case& cs : cases)
        EXPECT_EQ(radio::parseStationList(cs.bytes), cs.groups)
            << cs.what << ": " << show(radio::parseStationList(cs.bytes));
}

TEST(StationList, BinaryAndBrokenBytesGiveOnlyWhatTheyHold) {
    QByteArray junk;
    // Builds 200000 bytes. Because 131 is odd, (i * 131 + 7) % 256 runs through all 256 byte
    // values every 256 steps.
    for (int i = 0; i < 200000; ++i)
        junk.append(char((i * 131 + 7) % 256));
    // Capitalising every mms and http leaves no lower-case scheme in the noise, so the result must
    // be empty.
    junk.replace("mms", "MMS").replace("http", "HTTP");
    EXPECT_TRUE(radio::parseStationList(junk).isEmpty()) << show(radio::parseStationList(junk));

    // A station amid bytes that are neither UTF-8 nor GBK is still found.
    const QByteArray broken = QByteArray("\x81\xff\x00\xfe\r\n", 6) + gbk("中国之声 ") +
                              "mms://a.example.cn/1\r\n\xff\xff\x80";
    // The station line sits between a line of invalid bytes, whose length of 6 keeps the NUL, and
    // a trailing fragment with no line end. Only the station line may survive, with its GBK name
    // decoded.
    const auto groups = radio::parseStationList(broken);
    ASSERT_EQ(groups.size(), 1) << show(groups);
    ASSERT_EQ(groups[0].size(), 1) << show(groups);
    EXPECT_EQ(groups[0][0].address, "mms://a.example.cn/1");
    EXPECT_EQ(groups[0][0].name, "中国之声");
}

// The list is looked up in the temporary folder. With no file there, no groups come back. After a
// one-line GBK file is written, one group of one station comes back.
TEST(StationList, TheFileInTheProgramFolderIsRead) {
    TempFolder folder;
    EXPECT_TRUE(radio::readStationList().isEmpty()); // missing
    QFile f(folder.file("广播地址.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbk("中国之声 mms://a.example.cn/1"));
    f.close();
    EXPECT_EQ(radio::stationListPath(), folder.file("广播地址.txt"));
    const QList<StationGroup> expected = {{Station{"中国之声", "mms://a.example.cn/1"}}};
    EXPECT_EQ(radio::readStationList(), expected);
}

TEST(StationList, TheShippedListIsInTheOldFormatAndEveryAddressIsPlayable) {
    QFile f(BELVORA_SOURCE_DIR "/shipped/广播地址.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // GBK with CR LF line ends and no line end after the last line.
    EXPECT_FALSE(bytes.endsWith('\n'));
    // Every LF that belongs to a CR LF is counted in both numbers, so equal counts mean there is
    // no bare LF.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // The automatic decoding must give the same text as a plain GBK decode, so this file is never
    // read as UTF-8.
    EXPECT_EQ(legacy::fromGbk(bytes), legacy::fromUtf8OrGbk(bytes));
    const auto groups = radio::parseStationList(bytes);
    ASSERT_GE(groups.size(), 2);
    int lines = 0;
    // trimmed also drops each line's CR, so only non-blank lines are counted.
    for (const QByteArray& line : bytes.split('\n'))
        lines += line.trimmed().isEmpty() ? 0 : 1;
    int stations = 0;
    for (const StationGroup& g : groups)
        for (const Station& s : g) {
            ++stations;
            EXPECT_FALSE(s.name.isEmpty()) << s.address.toStdString();
            // checkedAddress must hand back each shipped address unchanged.
            EXPECT_EQ(radio::checkedAddress(s.address), s.address) << s.name.toStdString();
        }
    // Stations must equal non-blank lines: no shipped line may be dropped for lacking an address.
    EXPECT_EQ(stations, lines); // every line is a station
}

} // namespace
