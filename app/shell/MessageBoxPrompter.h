#pragma once

#include "base/FunctionUnit.h"

// The program's message boxes: modal, centred on the screen, text unchanged.
class MessageBoxPrompter final : public Prompter {
public:
    void showwarn(const QString& text) override;
    bool askyesno(const QString& text) override;
    void showinfo(const QString& text) override;
    void showerror(const QString& text, const QString& caption) override;
};
