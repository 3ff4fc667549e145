#pragma once

// What every fuzz target shares: a broken invariant ends the run with a
// message, and the program's message boxes say nothing.

#include "base/FunctionUnit.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

// Stops the run when a rule the program relies on does not hold, so that
// libFuzzer keeps the input as a crash.
#define FUZZ_REQUIRE(cond)                                                                         \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Refused writes and warnings are outcomes here, not noise on the terminal.
class SilentPrompter : public Prompter {
  public:
    void showwarn(const QString&) override {}
    bool askyesno(const QString&) override { return false; }
    void showinfo(const QString&) override {}
    void showerror(const QString&, const QString&) override {}

    static void install() {
        static SilentPrompter silent;
        setprompter(&silent);
    }
};
