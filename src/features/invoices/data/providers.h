#pragma once

#include "core/data/backend.h"
#include "core/utils/document_number.h"
#include "features/company/data/providers.h"
#include "features/invoices/data/invoices_repository.h"
#include "state/providers.h"

#include <memory>

// The invoices store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<InvoicesRepository>> invoicesRepositoryProvider;

// Every invoice of the firm in view, live.
extern const state::StreamProvider<QList<Invoice>> allInvoicesProvider;

// The remembered materials, live.
extern const state::StreamProvider<QList<MaterialItem>> materialsProvider;

// The next free invoice number of a year: the firm's trimmed invoice prefix
// ("RE-" when blank or while the profile is not there) and one above the
// year's highest sequence in the latest invoice list, whatever prefix those
// numbers carry (none while the list is loading or failed).
extern const state::ProviderFamily<QString, int> nextInvoiceNumberProvider;

// Whether invoices are previewed as their real PDF (always, in the app);
// overridden with false, every invoice preview shows the on-screen paper.
extern const state::Provider<bool> pdfPreviewEnabledProvider;
