/*
 * Routes user messages to the installed prompter, falling back to a stderr prompter that answers
 * every question No. Warnings, information and error reports pass through deliver, which posts
 * them to the event loop while any DeferMessages lives; questions go straight to the prompter. The
 * program folder comes from an override, then BELVORA_HOME, then the executable's folder.
 */
#include "FunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

// Used where no window exists (tests, the headless program): messages go to
// stderr and every question is answered No.
class StderrPrompter final : public Prompter {
public:
    void showwarn(const QString& text) override { print(QStringLiteral("Warning"), text); }
    bool askyesno(const QString& text) override
    {
        print(QStringLiteral("Confirm"), text);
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
// A count, not a flag, so nested DeferMessages keep deferral on until the outermost one ends.
int deferring = 0;

// Shows the message now, or after the current event when messages are deferred.
void deliver(std::function<void(Prompter&)> show)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, so the message shows at
    // once.
    if (deferring == 0 || !app) {
        show(*current);
        return;
    }
    // The prompter is read when the timer fires, not when queued, so one installed meanwhile
    // receives the message.
    QTimer::singleShot(0, app, [show = std::move(show)] { show(*current); });
}

} // namespace

DeferMessages::DeferMessages() { ++deferring; }
DeferMessages::~DeferMessages() { --deferring; }

Prompter& prompter() { return *current; }

Prompter* setprompter(Prompter* p)
{
    // The built-in default is reported as nullptr, so passing the result back to setprompter
    // restores it.
    Prompter* old = current == &stderrPrompter ? nullptr : current;
    current = p ? p : &stderrPrompter;
    return old;
}

void showwarn(const QString& text)
{
    deliver([text](Prompter& p) { p.showwarn(text); });
}
bool askyesno(const QString& text) { return current->askyesno(text); }
void showinfo(const QString& text)
{
    deliver([text](Prompter& p) { p.showinfo(text); });
}
void showerror(const QString& text, const QString& caption)
{
    deliver([text, caption](Prompter& p) { p.showerror(text, caption); });
}
void reporterror(const QString& text) { showerror(text, QStringLiteral("Error")); }

QString addslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

void setapppath(const QString& folder) { appPathOverride = folder; }

QString getapppath()
{
    if (!appPathOverride.isEmpty())
        return addslash(appPathOverride);
    const QString env = qEnvironmentVariable("BELVORA_HOME");
    if (!env.isEmpty())
        return addslash(QDir(env).absolutePath());
    return addslash(QCoreApplication::applicationDirPath());
}
