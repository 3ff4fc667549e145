#pragma once

#include <QString>

// Every message of the program to the user goes through one of the three boxes
// below. The boxes themselves live behind a Prompter so that tests (and the
// headless program) can answer questions and read the exact texts.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void showwarn(const QString& text) = 0;
    virtual bool askyesno(const QString& text) = 0;
    virtual void showinfo(const QString& text) = 0;
    // An error box with its own caption: the second-start message and the
    // application-wide error report.
    virtual void showerror(const QString& text, const QString& caption) = 0;
};

// The prompter in force; never null (a stderr prompter until one is installed).
Prompter& prompter();
// Installs p (not owned) and returns the previous one; nullptr restores the default.
Prompter* setprompter(Prompter* p);

void showwarn(const QString& text);
bool askyesno(const QString& text);
void showinfo(const QString& text);
// An error box with its own caption (the start-up messages of the sound output).
void showerror(const QString& text, const QString& caption);

// While one lives, the messages that need no answer (warnings, information,
// error reports) wait for a later turn of the event loop instead of being
// shown at once. The bell path reports through it: a box that nobody answers
// on an unattended machine must never hold up a tick, a day change or the
// start-up of the bell timers. Questions cannot wait and are still asked.
class DeferMessages {
public:
    DeferMessages();
    ~DeferMessages();
    DeferMessages(const DeferMessages&) = delete;
    DeferMessages& operator=(const DeferMessages&) = delete;
};

// The application-wide report of platform errors (a file that cannot be
// written, a database error). The action that met the error stops after this.
void reporterror(const QString& text);

// The path with one separator appended unless it is empty or already ends in one.
QString addslash(const QString& path);
// The program folder, ending in a separator. It is the folder of the running
// executable unless BELVORA_HOME or setapppath() names another.
QString getapppath();
void setapppath(const QString& folder);
