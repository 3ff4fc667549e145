/*
 * Keeps the installed clock; a null install falls back to the system clock.
 */
#include "Clock.h"

namespace {
SystemClock systemClock;
Clock* current = &systemClock;
} // namespace

Clock& appclock() { return *current; }
void setappclock(Clock* c) { current = c ? c : &systemClock; }
