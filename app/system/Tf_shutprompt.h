#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tf_shutprompt;
}

// The warning five minutes before a scheduled shutdown. Not modal and always
// on top: it must be seen over whatever the user is doing, and it must not
// hold up anything while nobody is there to close it.
class Tf_shutprompt : public QDialog {
    Q_OBJECT
  public:
    explicit Tf_shutprompt(QWidget* parent = nullptr);
    ~Tf_shutprompt() override;

    // Shows the window without waiting for it.
    void prompt();

  private:
    std::unique_ptr<Ui::Tf_shutprompt> ui;
};
