#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class AppL10n;

// Dates in the numeric and spelled-out forms of a language (CLDR data via
// ICU, Gregorian calendar). The *For variants take a locale name ("de",
// "en", "sq") where no AppL10n is at hand, e.g. for printed documents.
// A null or invalid date gives "".

// The short numeric date: German and Albanian 4.1.2027, English 1/4/2027.
QString formatShortDate(const AppL10n& l10n, QDate date);
QString formatShortDateFor(const QString& localeName, QDate date);

// The month's full name and the year: "Januar 2027", "January 2027",
// "janar 2027". A month outside 1 to 12 counts on from the given year
// (month 13 of 2026 is January 2027).
QString monthYearLabel(const AppL10n& l10n, int year, int month);
QString monthYearLabelFor(const QString& localeName, int year, int month);

// The full weekday name: "Montag", "Monday", "e hënë".
QString weekdayName(const AppL10n& l10n, QDate date);
QString weekdayNameFor(const QString& localeName, QDate date);

// The seven abbreviated weekday names, Monday first.
QStringList weekdayInitials(const AppL10n& l10n);
