/*
 * Builds the tree that maps paths and names to screens. Helpers return the routes of the larger
 * features, and appRoutes gathers them with the single pages under the shell route, leaving
 * sign-in, sign-up, set-up and the waiting page outside it. Screens are made by lambdas that run
 * when a route is opened and that refer to the container, which must therefore outlive the tree.
 * Path segments that start with a colon arrive in pathParams under that name and are handed to the
 * screen.
 */
#include "app/shell/app_shell.h"
#include "features/admin/presentation/admin_screen.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/sign_up_screen.h"
#include "features/calendar/presentation/calendar_screen.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/company/presentation/company_setup_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_editor_screen.h"
#include "features/customers/presentation/customers_screen.h"
#include "features/employees/presentation/employee_report_screen.h"
#include "features/employees/presentation/employees_screen.h"
#include "features/entries/presentation/entry_editor_screen.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/invoices/presentation/invoice_detail_screen.h"
#include "features/invoices/presentation/invoice_editor_screen.h"
#include "features/invoices/presentation/invoices_screen.h"
#include "features/offers/presentation/offer_detail_screen.h"
#include "features/offers/presentation/offer_editor_screen.h"
#include "features/offers/presentation/offers_screen.h"
#include "features/measures/presentation/measure_editor_screen.h"
#include "features/measures/presentation/measure_sheets_screen.h"
#include "features/receipts/presentation/receipt_editor_screen.h"
#include "features/receipts/presentation/receipts_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/sites/presentation/month_screen.h"
#include "features/sites/presentation/site_log_screen.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "routing/route_params.h"

using router::Route;
using namespace Qt::StringLiterals;

namespace {

// The row editor: a new row gets today's year and month, an edited row the
// year and month of its path or query (else today's).
QWidget* makeEntryEditor(state::ProviderContainer& c, const router::RouteMatch& m) {
    // Read once, so the year and month of a new row belong to the same day even if midnight passes
    // between the two.
    const QDate today = QDate::currentDate();
    // Tells apart the three routes that share this function: only "row/:entryId" carries an entry
    // id.
    const bool edit = m.pathParams.contains(u"entryId"_s);
    // A new row ignores a year or month in its location. "/plan/site/7/row/3?year=2024&month=2"
    // opens with 2024 and 2, while "/plan/site/7/row?year=2024&month=2" opens with today's values.
    EntryEditorArgs args{.year = edit ? yearParam(m) : today.year(), .month = edit ? monthParam(m) : today.month()};
    // On "/plan/row" the path names no site, so siteId is left as it is by default.
    if (m.pathParams.contains(u"siteId"_s)) args.siteId = m.pathParams.value(u"siteId"_s);
    // Set only for an existing row; for a new one the field keeps its default.
    if (edit) args.entryId = m.pathParams.value(u"entryId"_s);
    return new EntryEditorScreen(c, args);
}

// The site log under "/plan": the month overview, the row editor, and one
// site's log (year and month by path or query, defaulting to today's) with
// the editor of a new or an existing row on it.
QList<Route> siteLogRoutes(state::ProviderContainer& c) {
    // One lambda serves three routes. Its capture refers to the container itself and not to the
    // parameter of this function, so it stays valid after the return.
    auto editor = [&c](const router::RouteMatch& m) { return makeEntryEditor(c, m); };
    // A list and not a single Route, because "/plan/row" and "/plan/site/:siteId" stand beside
    // "/plan" and not under it. The two row routes below the site take its siteId along, which is
    // how the editor learns the site.
    return {
        {.path = u"/plan"_s, .name = u"planMonths"_s,
         .screen = [&c](const router::RouteMatch&) -> QWidget* { return new MonthScreen(c); }},
        {.path = u"/plan/row"_s, .name = u"entryNew"_s, .screen = editor},
        {.path = u"/plan/site/:siteId"_s, .name = u"site"_s,
         .screen = [&c](const router::RouteMatch& m) -> QWidget* {
             // Year and month fall back to today's when they are missing or out of range; the site
             // id is passed on as the path gives it.
             return new SiteLogScreen(c, yearParam(m), monthParam(m), m.pathParams.value(u"siteId"_s));
         },
         .children = {{.path = u"row"_s, .name = u"entryNewOnSite"_s, .screen = editor},
                      {.path = u"row/:entryId"_s, .name = u"entryEdit"_s, .screen = editor}}},
    };
}

// The customer list under "/customers" with the editor of a new and of a
// stored customer, and a customer's page.
Route customerRoutes(state::ProviderContainer& c) {
    // Child paths have no leading slash and continue the path of their parent, so "new" stands for
    // "/customers/new".
    return {.path = u"/customers"_s,
            .name = u"customers"_s,
            .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CustomersScreen(c); },
            .children = {{.path = u"new"_s, .name = u"customerNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              // The missing id tells the editor that there is no stored customer
                              // yet. The edit route uses the same screen class with an id.
                              return new CustomerEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":customerId/edit"_s, .name = u"customerEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // For "/customers/42/edit" this is "42". The id is plain text from
                              // the location, so an id without a customer is left for the screen
                              // to deal with.
                              return new CustomerEditorScreen(c, m.pathParams.value(u"customerId"_s));
                          }},
                         {.path = u":customerId"_s, .name = u"customerDetail"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // "/customers/42" fits neither "new" nor the edit form and arrives
                              // here with "42". Listed before "new", this route would take
                              // "/customers/new" and look for a customer with the id "new".
                              return new CustomerDetailScreen(c, m.pathParams.value(u"customerId"_s));
                          }}}};
}

// The invoices under "/invoices": the book, a new invoice, one invoice's
// editor and its page.
Route invoiceRoutes(state::ProviderContainer& c) {
    // The name has to stay equal to the one entryOf gives for AppRoute::invoiceMonths, since a
    // navigation by name finds the route through it.
    return {.path = u"/invoices"_s,
            .name = u"invoiceMonths"_s,
            .screen = [&c](const router::RouteMatch&) -> QWidget* { return new InvoicesScreen(c); },
            .children = {{.path = u"new"_s, .name = u"invoiceNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              // A new invoice is marked by an absent id and not by an empty one,
                              // so the editor can tell the two apart.
                              return new InvoiceEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":invoiceId/edit"_s, .name = u"invoiceEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // The key must match the ":invoiceId" of the path letter for letter.
                              // A lookup with another key gives an empty string and no error, so
                              // the editor would open with an empty id.
                              return new InvoiceEditorScreen(c, m.pathParams.value(u"invoiceId"_s));
                          }},
                         {.path = u":invoiceId"_s, .name = u"invoiceDetail"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // The page and the editor of an invoice are siblings:
                              // "/invoices/7/edit" lies under the book, not under "/invoices/7".
                              return new InvoiceDetailScreen(c, m.pathParams.value(u"invoiceId"_s));
                          }}}};
}

// The quotes under "/offers": the list, a new quote, a quote's editor and
// its page.
Route offerRoutes(state::ProviderContainer& c) {
    // Has the same order as the invoices and needs it for the same reason: the fixed word, then
    // the longer edit path, then the bare id.
    return {.path = u"/offers"_s,
            .name = u"offerMonths"_s,
            .screen = [&c](const router::RouteMatch&) -> QWidget* { return new OffersScreen(c); },
            .children = {{.path = u"new"_s, .name = u"offerNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              // No id, hence a quote that is not stored yet.
                              return new OfferEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":offerId/edit"_s, .name = u"offerEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              return new OfferEditorScreen(c, m.pathParams.value(u"offerId"_s));
                          }},
                         {.path = u":offerId"_s, .name = u"offerDetail"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // Opens the page for reading, while the same id followed by "/edit"
                              // opens the editor.
                              return new OfferDetailScreen(c, m.pathParams.value(u"offerId"_s));
                          }}}};
}

// The measurement sheets under "/measure": the list, a new sheet, one sheet.
Route measureRoutes(state::ProviderContainer& c) {
    // Two children are enough here, since a sheet has no page apart from its editor.
    return {.path = u"/measure"_s,
            .name = u"measureMonths"_s,
            .screen = [&c](const router::RouteMatch&) -> QWidget* { return new MeasureSheetsScreen(c); },
            .children = {{.path = u"new"_s,
                          .name = u"measureNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              return new MeasureEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":sheetId"_s,
                          .name = u"measureEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // The bare id leads straight to the editor: "/measure/5" opens sheet
                              // "5" for editing, where "/offers/5" would open a page.
                              return new MeasureEditorScreen(c, m.pathParams.value(u"sheetId"_s));
                          }}}};
}

// The receipt book under "/receipts": the list, a new receipt ("new", tried
// before an id) and one receipt's form.
Route receiptRoutes(state::ProviderContainer& c) {
    // The name is the one entryOf gives for AppRoute::receiptMonths and has to change together
    // with it.
    return {.path = u"/receipts"_s, .name = u"receiptMonths"_s,
            .screen = [&c](const router::RouteMatch&) -> QWidget* { return new ReceiptsScreen(c); },
            .children = {{.path = u"new"_s, .name = u"receiptNew"_s,
                          .screen = [&c](const router::RouteMatch&) -> QWidget* {
                              return new ReceiptEditorScreen(c, std::nullopt);
                          }},
                         {.path = u":receiptId"_s, .name = u"receiptEdit"_s,
                          .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                              // As with the sheets there is no "edit" path; a stored receipt opens
                              // in the same form as a new one, told apart by its id.
                              return new ReceiptEditorScreen(c, m.pathParams.value(u"receiptId"_s));
                          }}}};
}

}  // namespace

// The route tree in matching order. Children are tried in the order listed,
// so "new" wins over an identifier and "<id>/edit" over a bare identifier.
// Top level: "/sign-in", "/sign-up", the shell, "/setup", "/pending". A
// feature adds its routes here when its screens exist.
QList<Route> appRoutes(state::ProviderContainer& container) {
    // A short name for the captures below. They bind to the caller's container and not to this
    // local name, so the lambdas remain usable after the return.
    auto& c = container;

    // The path "/" is the default start location and the place redirectFor sends users back to,
    // and the name "home" is what the button of the not-found page asks for. Both must stay.
    Route home{.path = u"/"_s, .name = u"home"_s,
               .screen = [&c](const router::RouteMatch&) -> QWidget* { return new HomeHubScreen(c); }};
    QList<Route> shell{home};
    // This helper returns a list, so the call adds its three routes one after the other; the other
    // helpers add one route with its children.
    shell.append(siteLogRoutes(c));
    shell.append(invoiceRoutes(c));
    shell.append(offerRoutes(c));
    shell.append(measureRoutes(c));
    shell.append({.path = u"/settings"_s, .name = u"settings"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new SettingsScreen(c); }});
    shell.append({.path = u"/admin"_s, .name = u"admin"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new AdminScreen(c); }});
    // redirectFor compares against this path to keep the page to owners and administrators. If the
    // path changes only here, that test no longer applies to it.
    shell.append({.path = u"/company"_s, .name = u"companyProfile"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CompanyProfileScreen(c); }});
    shell.append({.path = u"/employees"_s, .name = u"employees"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new EmployeesScreen(c); },
                  .children = {{.path = u"report/:employeeId"_s, .name = u"employeeReport"_s,
                                .screen = [&c](const router::RouteMatch& m) -> QWidget* {
                                    // The fixed word "report" comes before the id, so
                                    // "/employees/report/5" gives "5".
                                    return new EmployeeReportScreen(c, m.pathParams.value(u"employeeId"_s));
                                }}}});
    shell.append(receiptRoutes(c));
    shell.append(customerRoutes(c));
    shell.append({.path = u"/calendar"_s, .name = u"calendar"_s,
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CalendarScreen(c); }});

    // Routes added directly to this list are shown without the shell around them.
    QList<Route> top;
    // redirectFor names "/sign-in", "/sign-up", "/setup" and "/pending" as literals. A path
    // changed only here would make it send users to a location that no route matches.
    top.append({.path = u"/sign-in"_s, .name = u"signIn"_s,
                .screen = [&c](const router::RouteMatch& m) { return makeSignInScreen(c, m); }});
    top.append({.path = u"/sign-up"_s, .name = u"signUp"_s,
                .screen = [&c](const router::RouteMatch& m) { return makeSignUpScreen(c, m); }});
    // Wraps the pages gathered above in one AppShell. Its builder takes no match, because the
    // frame does not depend on which page is open. The list is handed over after the last page has
    // been added.
    top.append(Route::shellRoute([&c] { return new AppShell(c); }, shell));
    // Stands outside the shell, so an owner who is held here by the redirect has no navigation
    // entries around the page.
    top.append({.path = u"/setup"_s, .name = u"companySetup"_s,
                .screen = [&c](const router::RouteMatch&) -> QWidget* { return new CompanySetupScreen(c); }});
    top.append({.path = u"/pending"_s, .name = u"pending"_s,
                .screen = [&c](const router::RouteMatch& m) { return makePendingApprovalScreen(c, m); }});
    return top;
}
