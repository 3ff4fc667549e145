#pragma once

#include <QString>
#include <optional>

class QSqlRecord;

// The rules every bell entry must satisfy before it is written. Each returns
// the warning to show when the row is refused, or nothing when it may be
// posted. Yes/No columns hold -1 or 0; any non-zero value counts as true.

// Start and end time of day, "hh:nn:ss" after trimming, start not after end.
std::optional<QString> checkTimes(const QString& start, const QString& end);

// Rows of sch_det: the time check, a repeat interval for looped text entries,
// isstop forced true for looped entries, a volume from 0 to 100.
std::optional<QString> applyEntryRule(QSqlRecord& row);

// Rows of draft: the time check; a negative repeat interval of a looped text
// entry becomes 0, and isstop is forced true for looped entries.
std::optional<QString> applyDraftRule(QSqlRecord& row);
