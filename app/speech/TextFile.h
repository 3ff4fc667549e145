#pragma once

#include <QString>

// A text file to read aloud. Files come from this program and from its
// Windows edition, whose files are GBK: a file whose bytes are valid UTF-8
// (with or without a byte-order mark) is UTF-8, a file with a UTF-16
// byte-order mark is UTF-16, anything else is GBK, with bytes that GBK cannot
// read left out. A file holding NUL bytes is not text (a program, a picture
// or a sound renamed .txt) and is refused.
struct TextFile {
    enum Result { Read, Missing, NotText };

    static Result load(const QString& path, QString* text);
    // The same for bytes already read.
    static Result decode(const QByteArray& bytes, QString* text);
};
