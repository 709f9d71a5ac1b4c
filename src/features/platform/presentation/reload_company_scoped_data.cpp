#include "features/platform/presentation/reload_company_scoped_data.h"

#include "features/auth/data/providers.h"
#include "features/calendar/data/providers.h"
#include "features/columns/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/company/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/measures/data/providers.h"
#include "features/offers/data/providers.h"
#include "features/platform/data/providers.h"
#include "features/sites/data/providers.h"

void reloadCompanyScopedData(state::ProviderContainer& c) {
    c.invalidate(platformViewingCompanyProvider);
    c.invalidate(companyStreamProvider);
    c.invalidate(accountsStreamProvider);
    c.invalidate(employeesStreamProvider);
    c.invalidate(customColumnsStreamProvider);
    c.invalidate(allSitesProvider);
    c.invalidate(allEntriesProvider);
    c.invalidate(allInvoicesProvider);
    c.invalidate(allOffersProvider);
    c.invalidate(allSheetsProvider);
    c.invalidate(customersProvider);
    c.invalidate(appointmentsProvider);
    // What else reads the firm's rows: the remembered materials and the
    // lists per month or per site. Providers derived from the lists above
    // (next numbers, a customer by id) follow them by themselves.
    c.invalidate(materialsProvider);
    c.invalidateFamily(offersForMonthProvider);
    c.invalidateFamily(sheetsForMonthProvider);
    c.invalidateFamily(siteStreamProvider);
    c.invalidateFamily(siteEntriesStreamProvider);
}
