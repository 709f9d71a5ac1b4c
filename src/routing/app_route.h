#pragma once

#include <QString>

// The navigation targets of the app shell. Each value's name is the route
// name it opens.
enum class AppRoute {
    home,
    planMonths,
    calendar,
    measureMonths,
    offerMonths,
    invoiceMonths,
    receiptMonths,
    customers,
    employees,
    settings,
    admin,
};

// The route name, e.g. "planMonths".
QString routeName(AppRoute route);
// The route's full path, e.g. "/plan".
QString routePath(AppRoute route);
// "AppRoute.planMonths".
QString toString(AppRoute route);
