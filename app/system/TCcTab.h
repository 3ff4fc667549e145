#pragma once

#include <QWidget>

// Put on a form, it makes Enter move to the next control in tab order, as Tab
// does, in every field of that form: text boxes, spin boxes, check boxes.
// Enter on a focused push or radio button is left to the button. It is an
// invisible child of the form and watches the key presses meant for the
// form's controls, so one instance on any page serves the whole form.
class TCcTab : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EnterAsTab READ EnterAsTab WRITE setEnterAsTab)

  public:
    explicit TCcTab(QWidget* parent = nullptr);
    ~TCcTab() override;

    bool EnterAsTab() const { return m_enterAsTab; }
    void setEnterAsTab(bool on) { m_enterAsTab = on; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool m_enterAsTab = true;

    // True when Enter belongs to the focused control and must be left alone.
    static bool keepsEnter(const QWidget* focused);
};
