/*
 * Maps each route value to a name and path pair in one switch, from which the public functions
 * take the part they need as a QString. The same names and paths are registered in the route
 * table, so a change to one has to be made in both places.
 */
#include "routing/app_route.h"

namespace {

struct Entry {
    const char* name;
    const char* path;
};

Entry entryOf(AppRoute route) {
    switch (route) {
    case AppRoute::home: return {"home", "/"};
    case AppRoute::planMonths: return {"planMonths", "/plan"};
    case AppRoute::calendar: return {"calendar", "/calendar"};
    case AppRoute::measureMonths: return {"measureMonths", "/measure"};
    case AppRoute::offerMonths: return {"offerMonths", "/offers"};
    case AppRoute::invoiceMonths: return {"invoiceMonths", "/invoices"};
    case AppRoute::receiptMonths: return {"receiptMonths", "/receipts"};
    case AppRoute::customers: return {"customers", "/customers"};
    case AppRoute::employees: return {"employees", "/employees"};
    case AppRoute::settings: return {"settings", "/settings"};
    case AppRoute::admin: return {"admin", "/admin"};
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. The
    // switch has no default label, so the compiler can still warn about an enumerator without a
    // case.
    return {"home", "/"};
}

}  // namespace

QString routeName(AppRoute route) { return QString::fromLatin1(entryOf(route).name); }
QString routePath(AppRoute route) { return QString::fromLatin1(entryOf(route).path); }
QString toString(AppRoute route) { return QStringLiteral("AppRoute.") + routeName(route); }
