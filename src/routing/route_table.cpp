#include "app/shell/app_shell.h"
#include "features/admin/presentation/admin_screen.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/sign_up_screen.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/company/presentation/company_setup_screen.h"
#include "features/employees/presentation/employee_report_screen.h"
#include "features/employees/presentation/employees_screen.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/invoices/presentation/invoice_editor_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/sites/presentation/month_screen.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"

using router::Route;
using namespace Qt::StringLiterals;

namespace {

// The site log under "/plan": the month overview, the editor of a row
// without a site, and one site's log (year and month by path or query,
// defaulting to today's). The editor and the site's log show the not-found
// page until their screens exist.
QList<Route> siteLogRoutes(state::ProviderContainer& c) {
    auto notYet = [&c](const router::RouteMatch&) -> QWidget* { return new NotFoundScreen(c); };
    return {
        {.path = u"/plan"_s, .name = u"planMonths"_s,
         .screen = [&c](const router::RouteMatch&) -> QWidget* { return new MonthScreen(c); }},
        {.path = u"/plan/row"_s, .name = u"entryNew"_s, .screen = notYet},
        {.path = u"/plan/site/:siteId"_s, .name = u"site"_s, .screen = notYet},
    };
}

// The invoices under "/invoices": the book, a new invoice, one invoice's
// editor and its page. The book and the invoice's page show the not-found
// page until their screens exist.
Route invoiceRoutes(state::ProviderContainer& c) {
    auto notYet = [&c](const router::RouteMatch&) -> QWidget* { return new NotFoundScreen(c); };
    return {.path = u"/invoices"_s,
            .name = u"invoiceMonths"_s,
            .screen = notYet,
            .children = {{.path = u"new"_s, .name = u"invoiceNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              return new InvoiceEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":invoiceId/edit"_s, .name = u"invoiceEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              return new InvoiceEditorScreen(c, m.pathParams.value(u"invoiceId"_s));
                          }},
                         {.path = u":invoiceId"_s, .name = u"invoiceDetail"_s, .screen = notYet}}};
}

}  // namespace

// The route tree in matching order. Children are tried in the order listed,
// so "new" wins over an identifier and "<id>/edit" over a bare identifier.
// Top level: "/sign-in", "/sign-up", the shell, "/setup", "/pending". A
// feature adds its routes here when its screens exist.
QList<Route> appRoutes(state::ProviderContainer& container) {
    auto& c = container;

    Route home{.path = u"/"_s, .name = u"home"_s,
               .screen = [&c](const router::RouteMatch&) -> QWidget* { return new HomeHubScreen(c); }};
    QList<Route> shell{home};
    shell.append(siteLogRoutes(c));
    shell.append(invoiceRoutes(c));
    shell.append({.path = u"/settings"_s, .name = u"settings"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new SettingsScreen(c); }});
    shell.append({.path = u"/admin"_s, .name = u"admin"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new AdminScreen(c); }});
    shell.append({.path = u"/company"_s, .name = u"companyProfile"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CompanyProfileScreen(c); }});
    shell.append({.path = u"/employees"_s, .name = u"employees"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new EmployeesScreen(c); },
                  .children = {{.path = u"report/:employeeId"_s, .name = u"employeeReport"_s,
                                .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                                    return new EmployeeReportScreen(c, m.pathParams.value(u"employeeId"_s));
                                }}}});

    QList<Route> top;
    top.append({.path = u"/sign-in"_s, .name = u"signIn"_s,
                .screen = [&c](const router::RouteMatch& m) { return makeSignInScreen(c, m); }});
    top.append({.path = u"/sign-up"_s, .name = u"signUp"_s,
                .screen = [&c](const router::RouteMatch& m) { return makeSignUpScreen(c, m); }});
    top.append(Route::shellRoute([&c] { return new AppShell(c); }, shell));
    top.append({.path = u"/setup"_s, .name = u"companySetup"_s,
                .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CompanySetupScreen(c); }});
    top.append({.path = u"/pending"_s, .name = u"pending"_s,
                .screen = [&c](const router::RouteMatch& m) { return makePendingApprovalScreen(c, m); }});
    return top;
}
