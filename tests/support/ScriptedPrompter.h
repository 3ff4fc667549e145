#pragma once

#include "base/FunctionUnit.h"

#include <QStringList>
#include <deque>

// Records every message and answers questions from a script (No when the
// script runs out). Installed for the lifetime of the object.
class ScriptedPrompter final : public Prompter {
public:
    ScriptedPrompter() { m_previous = setprompter(this); }
    ~ScriptedPrompter() override { setprompter(m_previous); }

    void answer(bool yes) { m_answers.push_back(yes); }

    void showwarn(const QString& text) override { log << QStringLiteral("warn:") + text; }
    bool askyesno(const QString& text) override
    {
        log << QStringLiteral("ask:") + text;
        if (m_answers.empty())
            return false;
        const bool a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    void showinfo(const QString& text) override { log << QStringLiteral("info:") + text; }
    void showerror(const QString& text, const QString& caption) override
    {
        log << QStringLiteral("error:") + caption + QLatin1Char(':') + text;
    }

    QStringList log;

private:
    std::deque<bool> m_answers;
    Prompter* m_previous = nullptr;
};
