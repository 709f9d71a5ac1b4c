#pragma once

#include <QDate>
#include <QList>
#include <QString>

class AppL10n;

// The reporting periods of the document lists, in display order.
enum class Period { thisMonth, lastMonth, thisQuarter, thisYear, all };

QList<Period> allPeriods();

// Whether `date` lies in the period as seen from `now` (local calendar dates).
bool contains(Period period, QDate date, QDate now);

// The first day of the month before `d`'s month (January: December of the
// year before). Only year and month count, so the 29th to 31st never roll
// over into another month.
QDate monthsBack(QDate d);

// True when a and b lie in the same month of the same year.
bool isInSameMonth(QDate a, QDate b);

// The chip text of a period as seen from `now`.
QString label(Period period, const AppL10n& l10n, QDate now);
