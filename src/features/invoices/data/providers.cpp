/*
 * Chooses the invoice store for the current backend and derives the live lists and the next
 * invoice number from it. The list providers watch the store's provider and pass its streams on,
 * and the number provider combines the invoice list with the company profile.
 */
#include "features/invoices/data/providers.h"

#include "features/invoices/data/local_invoices_repository.h"
#include "features/invoices/data/supabase_invoices_repository.h"

const state::Provider<std::shared_ptr<InvoicesRepository>> invoicesRepositoryProvider =
    state::provider<std::shared_ptr<InvoicesRepository>>(
        "invoicesRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<InvoicesRepository> {
            std::shared_ptr<InvoicesRepository> repo;
            // The client is asked for in the hosted branch only, so the in-memory store works
            // without one.
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseInvoicesRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalInvoicesRepository>();
            // The lambda holds its own shared pointer, so the store still exists when dispose() is
            // called on it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Invoice>> allInvoicesProvider =
    state::streamProvider<QList<Invoice>>(
        "allInvoicesProvider", [](state::Ref& ref) { return ref.watch(invoicesRepositoryProvider)->watchAll(); });

const state::StreamProvider<QList<MaterialItem>> materialsProvider =
    state::streamProvider<QList<MaterialItem>>(
        "materialsProvider", [](state::Ref& ref) { return ref.watch(invoicesRepositoryProvider)->watchMaterials(); });

// A suggestion made from the watched list, which may be behind the store; numbersInUse() reads the
// store itself. With a blank prefix and 4 as the year's highest sequence, it yields "RE-" with
// sequence 5.
const state::ProviderFamily<QString, int> nextInvoiceNumberProvider =
    state::providerFamily<QString, int>("nextInvoiceNumberProvider", [](state::Ref& ref, const int& year) {
            QString prefix;
            if (const auto company = ref.watch(companyStreamProvider).valueOrNull())
                prefix = company->invoicePrefix.trimmed();
            if (prefix.isEmpty()) prefix = QStringLiteral("RE-");
            QStringList numbers;
            for (const Invoice& invoice : ref.watch(allInvoicesProvider).valueOr({})) numbers.append(invoice.number);
            return nextDocumentNumber(numbers, prefix, year);
        });

const state::Provider<bool> pdfPreviewEnabledProvider =
    state::provider<bool>("pdfPreviewEnabledProvider", [](state::Ref&) { return true; }, state::keepAlive);
