/*
 * Sends every message box call to one current Prompter, a stderr one by default, and works out the
 * program folder.
 */
#include "FunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Used where no window exists (tests, the headless program): messages go to
// stderr and every question is answered No.
class StderrPrompter final : public Prompter {
public:
    void showwarn(const QString& text) override { print(QStringLiteral("Warning"), text); }
    bool askyesno(const QString& text) override
    {
        print(QStringLiteral("Confirm"), text);
        // With no box there is no one to answer, so every question is declined.
        return false;
    }
    void showinfo(const QString& text) override { print(QStringLiteral("Information"), text); }
    void showerror(const QString& text, const QString& caption) override { print(caption, text); }

private:
    static void print(const QString& caption, const QString& text)
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
    }
};

StderrPrompter stderrPrompter;
Prompter* current = &stderrPrompter;
QString appPathOverride;

} // namespace

Prompter& prompter() { return *current; }

Prompter* setprompter(Prompter* p)
{
    // The built-in default is reported as nullptr, so handing the result back to setprompter
    // restores it.
    Prompter* old = current == &stderrPrompter ? nullptr : current;
    // nullptr falls back to the default, so prompter() and the calls below never go through a null
    // pointer.
    current = p ? p : &stderrPrompter;
    return old;
}

void showwarn(const QString& text) { current->showwarn(text); }
bool askyesno(const QString& text) { return current->askyesno(text); }
void showinfo(const QString& text) { current->showinfo(text); }
void reporterror(const QString& text) { current->showerror(text, QStringLiteral("Error")); }

QString addslash(const QString& path)
{
    // "/opt/x" becomes "/opt/x/"; "" stays empty.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

void setapppath(const QString& folder) { appPathOverride = folder; }

QString getapppath()
{
    // Order: setapppath, then the environment variable made absolute against the current folder,
    // then the executable's folder; an empty value at a step passes on to the next.
    if (!appPathOverride.isEmpty())
        return addslash(appPathOverride);
    const QString env = qEnvironmentVariable("BELVORA_HOME");
    if (!env.isEmpty())
        return addslash(QDir(env).absolutePath());
    return addslash(QCoreApplication::applicationDirPath());
}
