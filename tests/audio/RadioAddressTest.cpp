/*
 * Runs radio::checkedAddress over a table of inputs: an accepted address comes back with its
 * surrounding spaces trimmed and its letters' case kept, anything refused comes back empty. A
 * second test checks that a long address is judged on all of its characters.
 */
#include "audio/RadioAddress.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* address;
    const char* checked; // "" when refused
};

// Accepted: http, https and the three mms schemes with a host. Refused: local files, concat, rtmp,
// bare paths, no scheme, no host, and an address carrying a line break or a space inside it.
const Case Cases[] = {
    {"http://radio.example.org:8000/live.mp3", "http://radio.example.org:8000/live.mp3"},
    {"  HTTPS://radio.example.org/hls/index.m3u8 ", "HTTPS://radio.example.org/hls/index.m3u8"},
    {"mms://media.example.org/news", "mms://media.example.org/news"},
    {"mmsh://media.example.org/news", "mmsh://media.example.org/news"},
    {"mmst://media.example.org/news", "mmst://media.example.org/news"},
    {"file:///etc/passwd", ""},
    {"file://localhost/etc/passwd", ""},
    {"concat:http://a.example.org/x|http://b.example.org/y", ""},
    {"rtmp://radio.example.org/live", ""},
    {"/home/user/song.mp3", ""},
    {"radio.example.org/live", ""},
    {"http:///live", ""},
    {"http://", ""},
    {"://radio.example.org", ""},
    {"http://radio.example.org/a\r\nX-Injected: 1", ""},
    {"http://radio.example.org/a b", ""},
    {"", ""},
};

TEST(RadioAddress, OnlyNetworkStreamsWithAHostPass) {
    for (const Case& c : Cases)
        EXPECT_EQ(radio::checkedAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.checked))
            << c.address;
}

TEST(RadioAddress, LongAddressIsCheckedWhole) {
    const QString longOne = QStringLiteral("http://radio.example.org/") + QString(2000, 'a');
    EXPECT_EQ(radio::checkedAddress(longOne), longOne);
    // The base is 25 characters, so longOne has 2025; a single trailing newline is trimmed like
    // the outer spaces, and the result keeps those 2025.
    EXPECT_TRUE(radio::checkedAddress(longOne + QStringLiteral("\n")).size() == longOne.size());
    // Text after the newline at position 2025 still gets the address refused, so no part of the
    // check stops at a fixed length.
    EXPECT_TRUE(radio::checkedAddress(longOne + QStringLiteral("\nb")).isEmpty());
}

} // namespace
