#pragma once

#include <QString>
#include <QStringList>

// The next free quote or invoice number of `year`: `prefix`, the year, "-"
// and a sequence of at least three digits, one above the largest sequence
// among `existing` numbers of that year ("RE-2025-007" -> "RE-2025-008").
// Numbers of that year count whatever their prefix; numbers of other years
// and texts without "<year>-<digits>" at their end are ignored, as are
// sequences too large to count on from.
QString nextDocumentNumber(const QStringList& existing, const QString& prefix, int year);
