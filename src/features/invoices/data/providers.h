#pragma once

#include "core/data/backend.h"
#include "core/utils/document_number.h"
#include "features/company/data/providers.h"
#include "features/invoices/data/invoices_repository.h"
#include "features/invoices/data/local_invoices_repository.h"
#include "features/invoices/data/supabase_invoices_repository.h"
#include "state/providers.h"

#include <memory>

// The invoices store of the chosen backend; disposed with the provider.
inline const auto invoicesRepositoryProvider = state::provider<std::shared_ptr<InvoicesRepository>>(
    "invoicesRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<InvoicesRepository> {
        std::shared_ptr<InvoicesRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseInvoicesRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalInvoicesRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every invoice of the firm in view, live.
inline const auto allInvoicesProvider = state::streamProvider<QList<Invoice>>(
    "allInvoicesProvider", [](state::Ref& ref) { return ref.watch(invoicesRepositoryProvider)->watchAll(); });

// The remembered materials, live.
inline const auto materialsProvider = state::streamProvider<QList<MaterialItem>>(
    "materialsProvider", [](state::Ref& ref) { return ref.watch(invoicesRepositoryProvider)->watchMaterials(); });

// The next free invoice number of a year: the firm's trimmed invoice prefix
// ("RE-" when blank or while the profile is not there) and one above the
// year's highest sequence in the latest invoice list, whatever prefix those
// numbers carry (none while the list is loading or failed).
inline const auto nextInvoiceNumberProvider =
    state::providerFamily<QString, int>("nextInvoiceNumberProvider", [](state::Ref& ref, const int& year) {
        QString prefix;
        if (const auto company = ref.watch(companyStreamProvider).valueOrNull())
            prefix = company->invoicePrefix.trimmed();
        if (prefix.isEmpty()) prefix = QStringLiteral("RE-");
        QStringList numbers;
        for (const Invoice& invoice : ref.watch(allInvoicesProvider).valueOr({})) numbers.append(invoice.number);
        return nextDocumentNumber(numbers, prefix, year);
    });

// Whether invoices are previewed as their real PDF (always, in the app);
// overridden with false, every invoice preview shows the on-screen paper.
inline const auto pdfPreviewEnabledProvider =
    state::provider<bool>("pdfPreviewEnabledProvider", [](state::Ref&) { return true; }, state::keepAlive);
