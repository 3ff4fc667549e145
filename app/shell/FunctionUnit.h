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

// The application-wide report of platform errors (a file that cannot be
// written, a database error). The action that met the error stops after this.
void reporterror(const QString& text);

// The path with one separator appended unless it is empty or already ends in one.
QString addslash(const QString& path);
// The program folder, ending in a separator. It is the folder of the running
// executable unless BELVORA_HOME or setapppath() names another.
QString getapppath();
void setapppath(const QString& folder);
