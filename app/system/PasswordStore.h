#pragma once

#include <QString>

// The one password that guards every administrative action. It lives in the
// settings file, section "System", key "Pwd", and is read afresh at every check
// so that a change made by one window holds at once for all the others.
//
// The stored value is an argon2id hash string. Files written by older editions
// hold the password in plain text; such a value still verifies, and the first
// time it does it is replaced by its hash. An empty or missing value is the
// empty password, the state of a fresh installation ("初始密码为空"), and
// setting the empty password stores the empty value again.
class PasswordStore {
  public:
    enum class ChangeOutcome {
        Changed,      // new password stored, "密码修改成功!" shown
        WrongOld,     // "旧密码不对" shown, nothing written
        Mismatch,     // "两次密码不同" shown, nothing written
        WriteRefused, // the settings file could not be written (already reported)
    };

    // The settings file of the program folder, looked up at every use.
    PasswordStore() = default;
    // Another settings file (tools and tests).
    explicit PasswordStore(const QString& fileName);

    // True when typed is the stored password exactly: case-sensitive, blanks
    // at either end count.
    bool verify(const QString& typed) const;

    // The password tab's save button: the old password and the confirmation
    // are compared with blanks at either end removed; the new password is
    // stored exactly as typed.
    ChangeOutcome change(const QString& oldText, const QString& newText, const QString& confirm);

    // True for a value this class wrote as a hash (not a legacy plain text).
    static bool isHash(const QString& stored);

  private:
    QString m_fileName; // empty: the program's settings file

    QString fileName() const;
    QString stored() const;
    bool store(const QString& password) const;
    static bool matches(const QString& stored, const QString& typed);
};
