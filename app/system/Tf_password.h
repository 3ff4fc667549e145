#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class Tf_password;
}

// The password prompt every administrative action shows first. One instance
// is made at start and reused; each showing starts from a clean box, and the
// answer is true only when the stored password was typed during that showing.
class Tf_password : public QDialog {
    Q_OBJECT

  public:
    explicit Tf_password(QWidget* parent = nullptr);
    ~Tf_password() override;

    // Shows the prompt modally and reports whether the password was verified.
    bool ask();
    // The same through the program's prompt (the first one made), or a
    // temporary one when none exists yet.
    static bool askPassword();

    bool verified() const { return m_verified; }

    // The sound of a wrong entry; the system bell unless replaced.
    void setBeeper(std::function<void()> beeper);

  private Q_SLOTS:
    void Button1Click();

  private:
    std::unique_ptr<Ui::Tf_password> ui;
    bool m_verified = false;
    std::function<void()> m_beeper;

    void FormShow();
};
