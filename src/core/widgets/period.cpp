/*
 * Calendar arithmetic and chip texts for the reporting periods. Callers pass in `now`, so results
 * depend on the arguments alone; the previous month comes from monthsBack() for both the test and
 * the label, which keeps the two in agreement.
 */
#include "core/widgets/period.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/date_format.h"

using namespace Qt::StringLiterals;

QList<Period> allPeriods() {
    // PeriodPicker matches its chips to this list by position.
    return {Period::thisMonth, Period::lastMonth, Period::thisQuarter, Period::thisYear, Period::all};
}

QDate monthsBack(QDate d) {
    const int month = d.month() - 1;
    return month == 0 ? QDate(d.year() - 1, 12, 1) : QDate(d.year(), month, 1);
}

bool isInSameMonth(QDate a, QDate b) { return a.year() == b.year() && a.month() == b.month(); }

bool contains(Period period, QDate date, QDate now) {
    switch (period) {
    case Period::thisMonth: return isInSameMonth(date, now);
    case Period::lastMonth: return isInSameMonth(date, monthsBack(now));
    // Whole-number division numbers the quarters from 0: May gives 4 / 3 = 1, June 5 / 3 = 1, July
    // 6 / 3 = 2.
    case Period::thisQuarter: return date.year() == now.year() && (date.month() - 1) / 3 == (now.month() - 1) / 3;
    case Period::thisYear: return date.year() == now.year();
    case Period::all: return true;
    }
    return true;
}

QString label(Period period, const AppL10n& l10n, QDate now) {
    switch (period) {
    case Period::thisMonth: return monthYearLabel(l10n, now.year(), now.month());
    case Period::lastMonth: {
        const QDate back = monthsBack(now);
        return monthYearLabel(l10n, back.year(), back.month());
    }
    case Period::thisQuarter: return l10n.pick(u"Quartal"_s, u"Quarter"_s, u"Tremujori"_s);
    case Period::thisYear: return QString::number(now.year());
    case Period::all: return l10n.pick(u"Alle"_s, u"All"_s, u"Të gjitha"_s);
    }
    return {};
}
