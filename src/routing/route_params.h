#pragma once

#include "router/router.h"

#include <QDate>

// The "year" or "month" parameter of a route: the path parameter, else the
// query parameter, else the fallback. A value that is not a whole number, or
// out of range (a month outside 1 to 12, a year outside 1 to 9999), counts
// as absent.
int intParam(const router::RouteMatch& match, const QString& name, int fallback);

// The year and month of a site-log or entry route, defaulting to today's.
inline int yearParam(const router::RouteMatch& match) { return intParam(match, QStringLiteral("year"), QDate::currentDate().year()); }
inline int monthParam(const router::RouteMatch& match) {
    return intParam(match, QStringLiteral("month"), QDate::currentDate().month());
}
