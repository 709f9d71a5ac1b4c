#pragma once

#include "core/l10n/app_l10n.h"
#include "features/customers/domain/customer.h"
#include "features/invoices/domain/invoice.h"
#include "features/offers/domain/offer.h"
#include "features/print/domain/business_document.h"

#include <optional>

// Quotes and invoices in printable form, in the reader's language. The
// builders only read; every amount comes from the records' own getters.

// A quantity, rate or percentage as documents print it: a whole number
// without decimals, any other with two ("3", "2.50").
QString documentNumberText(double value);

// The positions table's six headings.
DocumentColumns documentColumns(const AppL10n& l10n);

// The invoice with its design: facts (number, date, due date, then the
// customer number, reference and service period where there are any),
// one line per position (no rate on a small business's invoice), the
// totals (subtotal and discount only with a document discount), and the
// payment note, the small-business note and the footer text.
BusinessDocument invoiceDocument(const AppL10n& l10n, const Invoice& invoice,
                                 const std::optional<Customer>& customer);

// The quote in the default design, valid for 30 calendar days from its
// date: its title as intro, title and description of each position as the
// line's text, no VAT column, only the grand total, and the validity note
// followed by the firm's footer text.
BusinessDocument offerDocument(const AppL10n& l10n, const Offer& offer, const std::optional<Customer>& customer,
                               const QString& footerText);

// The last day a quote dated `date` is valid.
QDate offerValidUntil(QDate date);
