#pragma once

#include <QString>
#include <memory>

// A text taken a piece at a time, so that a long one is spoken before all of
// it has been read.
class TextSource {
  public:
    virtual ~TextSource() = default;
    // Appends the next piece of the text; false when nothing more comes.
    virtual bool next(QString* text) = 0;
};

// A text that is there whole already.
class StringSource final : public TextSource {
  public:
    explicit StringSource(QString text) : m_text(std::move(text)) {}
    bool next(QString* text) override {
        if (m_taken)
            return false;
        m_taken = true;
        text->append(m_text);
        m_text.clear();
        return true;
    }

  private:
    QString m_text;
    bool m_taken = false;
};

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

    // What can be told at once, from the file's first bytes: Missing, NotText
    // when they hold a NUL byte, otherwise Read.
    static Result probe(const QString& path);
    // The file as a source that decodes it a piece at a time (the whole file
    // is looked through once first, for its encoding and for NUL bytes).
    // nullptr, and why in `result`, when the file is missing or not text.
    static std::unique_ptr<TextSource> open(const QString& path, Result* result);
};
