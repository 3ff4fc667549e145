/*
 * Tests PasswordStore, which keeps the password in the Pwd key of the System section of the
 * settings file, through verify() and change(). Both old plain-text values and libsodium Argon2id
 * hashes are covered. The fixture writes the file directly to stand for a plain-text value. It
 * sets a hash through change() from the empty first-run password, and reads the stored value back
 * through IniFile. ScriptedPrompter records every message the store shows as kind:text in
 * prompts.log, so tests compare exact messages. File bytes are compared before and after an
 * operation to show that refused checks and changes write nothing.
 */
#include "system/PasswordStore.h"
#include "base/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <QDir>
#include <QFile>

// Readable failures: texts as text, outcomes by name.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(PasswordStore::ChangeOutcome o, std::ostream* os) {
    // The enumerator's integer value is the index, so the names must follow the enum's declaration
    // order and cover every outcome.
    static const char* const names[] = {"Changed", "WrongOld", "Mismatch", "WriteRefused"};
    *os << names[int(o)];
}

namespace {

using Outcome = PasswordStore::ChangeOutcome;

class PasswordStoreTest : public ::testing::Test {
  protected:
    TempFolder folder;
    ScriptedPrompter prompts;
    PasswordStore store;

    // The file does not exist until a test writes it.
    QString iniPath() const { return folder.file(QStringLiteral("setinfo.ini")); }

    // A settings file as an older edition left it: the password in plain text.
    void writeLegacy(const QString& password) {
        QFile f(iniPath());
        // Truncate drops earlier content, so each call leaves a file holding only these two keys.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The extra Opendate key lets the rewrite test show that keys other than Pwd survive.
        f.write("[System]\r\nOpendate=2024-09-01\r\nPwd=" + password.toUtf8() + "\r\n");
    }

    // The password set through the password tab, i.e. stored as a hash.
    void setHashed(const QString& password) {
        // Removing the file first makes the stored password empty, so change() with an empty old
        // value is accepted; a leftover plain-text value would refuse it.
        QFile::remove(iniPath());
        ASSERT_EQ(store.change(QString(), password, password), Outcome::Changed);
        ASSERT_TRUE(PasswordStore::isHash(storedValue()));
        // Clears the success message logged by change(), so later checks see only their own
        // messages.
        prompts.log.clear();
    }

    QString storedValue() const {
        // The <missing> default tells an absent key from an empty stored value.
        return IniFile(iniPath()).readString(QStringLiteral("System"), QStringLiteral("Pwd"),
                                             QStringLiteral("<missing>"));
    }

    QByteArray fileBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PasswordStoreTest, FirstRunWithoutSettingsFileAcceptsOnlyTheEmptyEntry) {
    ASSERT_FALSE(QFile::exists(iniPath()));
    // Only the empty entry is accepted; a blank, a digit and the prompt's own label text are all
    // refused.
    EXPECT_TRUE(store.verify(QString()));
    for (const char* typed : {" ", "a", "0", "初始密码为空"})
        EXPECT_FALSE(store.verify(QString::fromUtf8(typed))) << typed;
    EXPECT_FALSE(QFile::exists(iniPath())) << "checking must not create the settings file";
}

TEST_F(PasswordStoreTest, EmptyStoredValueIsTheEmptyPassword) {
    // A Pwd key with no value behaves like a missing file.
    writeLegacy(QString());
    EXPECT_TRUE(store.verify(QString()));
    EXPECT_FALSE(store.verify(QStringLiteral("x")));
}

// The same exactness whether the password is an old plain-text value or a hash.
TEST_F(PasswordStoreTest, CaseAndBlanksMatterForPlainAndHashedValues) {
    struct Entry {
        const char* typed;
        bool accepted;
    };
    // The refused entries differ in case, in leading or trailing blanks, or are only a prefix of
    // the stored value.
    const Entry entries[] = {
        {"secret", false}, {"SECRET", false}, {" Secret密码", false}, {"Secret密码 ", false},
        {"Secret", false}, {"", false},       {"Secret密码", true},
    };
    // The plain-text pass runs first; setHashed then removes that file, so the hashed pass starts
    // from the empty password.
    for (bool hashed : {false, true}) {
        SCOPED_TRACE(hashed ? "hashed" : "plain text");
        if (hashed)
            setHashed(QStringLiteral("Secret密码"));
        else
            writeLegacy(QStringLiteral("Secret密码"));
        // A correct entry against plain text rewrites the value as a hash, so checking it last
        // keeps the plain-text pass plain for every wrong entry.
        for (const Entry& e : entries) // the accepted entry comes last
            EXPECT_EQ(store.verify(QString::fromUtf8(e.typed)), e.accepted) << e.typed;
    }
}

TEST_F(PasswordStoreTest, PlainTextValueIsReplacedByItsHashWhenFirstTyped) {
    writeLegacy(QStringLiteral("Abc 123"));
    const QByteArray before = fileBytes();
    EXPECT_FALSE(store.verify(QStringLiteral("abc 123")));
    // Bytes are compared, not just the value, so even a rewrite of the same value would fail.
    EXPECT_EQ(fileBytes(), before) << "a wrong entry must not touch the file";

    // A correct entry against plain text replaces Pwd with a libsodium Argon2id string, which
    // starts with $argon2id$.
    EXPECT_TRUE(store.verify(QStringLiteral("Abc 123")));
    const QString hash = storedValue();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << "still plain text";
    EXPECT_FALSE(fileBytes().contains("Abc 123"));
    EXPECT_EQ(IniFile(iniPath()).readString(QStringLiteral("System"), QStringLiteral("Opendate"),
                                            QString()),
              QStringLiteral("2024-09-01"))
        << "other keys must survive the rewrite";

    EXPECT_TRUE(store.verify(QStringLiteral("Abc 123")));
    EXPECT_FALSE(store.verify(QStringLiteral("abc 123")));
    // Each libsodium hash carries a fresh random salt, so a rewrite would change the string even
    // for the same password.
    EXPECT_EQ(storedValue(), hash) << "a hash is not rewritten on every check";
}

// A stored hash names its own cost. The file may have been edited, and a
// hash that asks for more passes or memory than this program ever uses would
// hold the password prompt for minutes or take gigabytes: it opens nothing.
TEST_F(PasswordStoreTest, AHashCostlierThanTheProgramWritesIsRefusedUnchecked) {
    struct Cost {
        unsigned long long passes;
        size_t memory;
        bool opens;
    };
    // Passes are libsodium's opslimit and memory is in bytes: 32u << 20 is 32 MiB, 8u << 20 is 8
    // MiB and 64u << 20 is 64 MiB.
    const Cost costs[] = {
        {2, 32u << 20, true},  // what the program writes
        {1, 8u << 20, true},   // cheaper: an older or smaller setting
        {3, 32u << 20, false}, // one pass more
        {2, 64u << 20, false}, // twice the memory
    };
    // crypto_pwhash_str needs libsodium initialised; a return of 1 for "already initialised" also
    // passes the >= 0 check.
    ASSERT_GE(sodium_init(), 0);
    for (const Cost& c : costs) {
        char hash[crypto_pwhash_STRBYTES];
        // Length 3 is the UTF-8 byte count of the single character, not its character count.
        ASSERT_EQ(crypto_pwhash_str(hash, "铃", 3, c.passes, c.memory), 0);
        // The hash string is ASCII, so fromLatin1 keeps it exact; written as if plain text, it
        // must still be taken as a hash for the right password to open.
        writeLegacy(QString::fromLatin1(hash));
        // A hash costlier than the program's own settings gives false even for the right password.
        EXPECT_EQ(store.verify(QStringLiteral("铃")), c.opens) << hash;
    }
}

TEST_F(PasswordStoreTest, EveryCheckReadsTheFileAfresh) {
    writeLegacy(QStringLiteral("one"));
    // The same store object checks both times, so a cached value would still accept "one" after
    // the file changes.
    EXPECT_TRUE(store.verify(QStringLiteral("one")));
    writeLegacy(QStringLiteral("two"));
    EXPECT_FALSE(store.verify(QStringLiteral("one")));
    EXPECT_TRUE(store.verify(QStringLiteral("two")));
}

TEST_F(PasswordStoreTest, ChangeChecksOldAndConfirmationThenStoresTheNewTextAsTyped) {
    struct Case {
        const char* name;
        const char* legacy; // stored plain text, or nullptr: "old" stored as a hash
        const char* oldText;
        const char* newText;
        const char* confirm;
        Outcome outcome;
        const char* message;
        const char* opensAfter;   // typed at the prompt afterwards: accepted
        const char* refusedAfter; // and refused
    };
    // Each case starts afresh: plain-text cases write the file, the others hash "old" through
    // setHashed.
    const Case cases[] = {
        {"wrong old", nullptr, "Old", "new", "new", Outcome::WrongOld, "warn:旧密码不对", "old",
         "new"},
        {"wrong old, plain", "old", "olD", "new", "new", Outcome::WrongOld, "warn:旧密码不对",
         "old", "new"},
        {"confirmation differs", nullptr, "old", "new", "New", Outcome::Mismatch,
         "warn:两次密码不同", "old", "new"},
        {"confirmation differs, plain", "old", "old", "new", "neww", Outcome::Mismatch,
         "warn:两次密码不同", "old", "new"},
        {"old checked first", nullptr, "bad", "new", "other", Outcome::WrongOld, "warn:旧密码不对",
         "old", "new"},
        {"blanks around old and confirm ignored", nullptr, "  old\t", "new", " new ",
         Outcome::Changed, "info:密码修改成功!", "new", "old"},
        {"new stored as typed", nullptr, "old", " 新密码 ", "新密码", Outcome::Changed,
         "info:密码修改成功!", " 新密码 ", "新密码"},
        {"from plain text", "old", "old", "new", "new", Outcome::Changed, "info:密码修改成功!",
         "new", "old"},
        {"empty gives back the initial password", nullptr, "old", "", "", Outcome::Changed,
         "info:密码修改成功!", "", "old"},
        {"from no password", "", "", "new", "new", Outcome::Changed, "info:密码修改成功!", "new",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.legacy)
            writeLegacy(QString::fromUtf8(c.legacy));
        else
            setHashed(QStringLiteral("old"));
        const QByteArray before = fileBytes();
        // Clears the log so only this change() call's message is compared.
        prompts.log.clear();

        EXPECT_EQ(store.change(QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText),
                               QString::fromUtf8(c.confirm)),
                  c.outcome);
        EXPECT_EQ(prompts.log, QStringList{QString::fromUtf8(c.message)});
        // A refused change leaves the bytes untouched; a non-empty new password is stored as a
        // hash, and an empty one as an empty value rather than a hash of it.
        if (c.outcome != Outcome::Changed) {
            EXPECT_EQ(fileBytes(), before) << "a refused change must write nothing";
        } else if (*c.newText) {
            EXPECT_TRUE(PasswordStore::isHash(storedValue())) << storedValue().toStdString();
        } else {
            EXPECT_EQ(storedValue(), QString());
        }
        // Each case ends by checking one password that should now open and one that should not.
        EXPECT_TRUE(store.verify(QString::fromUtf8(c.opensAfter)));
        EXPECT_FALSE(store.verify(QString::fromUtf8(c.refusedAfter)));
    }
}

TEST_F(PasswordStoreTest, RefusedWriteShowsNoSuccessAndKeepsTheOldPassword) {
    // A settings "file" that cannot be replaced: the write fails even for root.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("setinfo.ini")));
    const QString password = QStringLiteral("Zq9-secret");
    EXPECT_EQ(store.change(QString(), password, password), Outcome::WriteRefused);
    ASSERT_EQ(prompts.log.size(), 1) << prompts.log.join(u'|').toStdString();
    // There is exactly one error message; it names the failed write but must not include the typed
    // password.
    EXPECT_TRUE(prompts.log.front().startsWith(QStringLiteral("error:")));
    EXPECT_TRUE(prompts.log.front().contains(QStringLiteral("Unable to write to")));
    EXPECT_FALSE(prompts.log.front().contains(password)) << "the password must never be shown";
    EXPECT_TRUE(store.verify(QString()));
    EXPECT_FALSE(store.verify(password));
}

} // namespace
