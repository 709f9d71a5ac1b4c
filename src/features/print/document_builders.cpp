/*
 * Turns a stored invoice or offer into a BusinessDocument: a title, labelled facts, lines, totals
 * and closing notes, with labels and sentences already in the reader's language. The two builders
 * share the helpers for the title, the customer number and the printing of percentages, but differ
 * in design, VAT and footer source. Sums are taken from the invoice, the offer and their positions
 * rather than worked out here. Facts, totals and notes are appended in sequence, so the order of
 * the statements is the order within each list.
 */
#include "features/print/document_builders.h"

#include "core/utils/date_format.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The customer-number fact, when the customer has a number.
void addCustomerNumber(const AppL10n& l10n, const std::optional<Customer>& customer, QList<DocumentFact>& facts) {
    // The customer is optional: without one, or with a number that is only blanks, the facts stay
    // as they are and no empty label appears.
    if (!customer) return;
    const QString number = customer->customerNumber.trimmed();
    if (number.isEmpty()) return;
    facts.append({l10n.pick(u"Kundennummer"_s, u"Customer number"_s, u"Numri i klientit"_s), number});
}

// A rate or percentage as printed: no decimals when whole, else two, with
// "." whatever the language (20 -> "20", 2.5 -> "2.50").
QString titleOf(const QString& word, const QString& number) { return (word + u' ' + number).trimmed(); }

}  // namespace

// Infinity and NaN fail the finite test and take the second return. A value just off a whole
// number keeps its decimals: 19.999 gives "20.00", not "20". QString::number ignores the locale,
// which keeps the point in every language.
QString documentNumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

// The day of issue is not counted: an offer of 31 March is valid until 30 April. An invalid date
// stays invalid.
QDate offerValidUntil(QDate date) {
    // Calendar days: the end of summer time does not move it a day earlier.
    return date.addDays(30);
}

DocumentColumns documentColumns(const AppL10n& l10n) {
    // Designated initializers must follow the order in which DocumentColumns declares its fields.
    // The texts go to pick as German, English, Albanian; a swapped pair would still compile and
    // show the wrong language.
    return DocumentColumns{
        .number = l10n.pick(u"Pos."_s, u"No."_s, u"Nr."_s),
        .description = l10n.pick(u"Beschreibung"_s, u"Description"_s, u"Përshkrimi"_s),
        .quantity = l10n.pick(u"Menge"_s, u"Quantity"_s, u"Sasia"_s),
        .unitPrice = l10n.pick(u"Einzelpreis"_s, u"Unit price"_s, u"Çmimi për njësi"_s),
        .vat = l10n.pick(u"MwSt."_s, u"VAT"_s, u"TVSH"_s),
        .amount = l10n.pick(u"Betrag"_s, u"Amount"_s, u"Shuma"_s),
    };
}

BusinessDocument invoiceDocument(const AppL10n& l10n, const Invoice& invoice,
                                 const std::optional<Customer>& customer) {
    BusinessDocument doc;
    // An invoice without a number gets the bare word as its title, since titleOf trims the space
    // left at the end.
    doc.title = titleOf(l10n.pick(u"Rechnung"_s, u"Invoice"_s, u"Faturë"_s), invoice.number);
    doc.design = invoice.design;
    doc.intro = invoice.headerText;
    // The name stored on the invoice is the fallback; the customer argument supplies only the
    // customer number below.
    doc.recipientFallback = invoice.customerName;
    doc.showVat = true;

    // Formatted once and used in both the facts and the payment note, so the two cannot show
    // different dates.
    const QString due = formatShortDate(l10n, invoice.effectiveDueDate());
    // This assignment replaces the whole list, so the optional facts must be appended after it.
    doc.facts = {
        {l10n.pick(u"Rechnungsnummer"_s, u"Invoice number"_s, u"Numri i faturës"_s), invoice.number},
        {l10n.pick(u"Rechnungsdatum"_s, u"Invoice date"_s, u"Data e faturës"_s), formatShortDate(l10n, invoice.date)},
        {l10n.pick(u"Fällig am"_s, u"Due"_s, u"Afati"_s), due},
    };
    addCustomerNumber(l10n, customer, doc.facts);
    if (const QString reference = invoice.reference.trimmed(); !reference.isEmpty())
        doc.facts.append({l10n.pick(u"Referenz / Auftragsnummer"_s, u"Reference / order number"_s,
                                    u"Referenca / numri i porosisë"_s),
                          reference});
    // The period hangs on its start: a start alone prints one date, start and end print a range,
    // and an end alone adds no fact.
    if (invoice.serviceFrom) {
        QString period = formatShortDate(l10n, *invoice.serviceFrom);
        if (invoice.serviceTo) period += u" – "_s + formatShortDate(l10n, *invoice.serviceTo);
        doc.facts.append({l10n.pick(u"Leistungszeitraum"_s, u"Service period"_s, u"Periudha e shërbimit"_s), period});
    }

    for (const InvoicePosition& p : invoice.positions) {
        // A discounted line names its discount, so that quantity times price
        // and the line's amount add up for the reader.
        QString description = p.description;
        // "Paint" at 10 percent becomes "Paint" with "Discount 10 %" on the next line. With an
        // empty description the discount stands alone, without a leading line break.
        if (p.discountPercent > 0) {
            const QString discount =
                l10n.pick(u"Rabatt"_s, u"Discount"_s, u"Zbritje"_s) + u' ' + documentNumberText(p.discountPercent) + u" %"_s;
            description = description.isEmpty() ? discount : description + u'\n' + discount;
        }
        // For a small business each line carries no rate at all, which differs from a rate of 0.
        // The explicit optional is needed because nullopt and a plain double have no common type.
        doc.lines.append(DocumentLine{
            .description = description,
            .quantity = p.quantity,
            .unit = p.unit,
            .unitPrice = p.unitPrice,
            .vatRate = invoice.isSmallBusiness ? std::nullopt : std::optional<double>(p.vatRate),
            .amount = p.lineNet(),
        });
    }

    // Without an invoice discount the totals begin at the net row, as a subtotal would only repeat
    // it.
    if (invoice.discountPercent > 0) {
        doc.totals.append({l10n.pick(u"Zwischensumme"_s, u"Subtotal"_s, u"Nëntotali"_s), invoice.subtotal()});
        // Subtracting from 0.0 shows the discount as a deduction and turns a discount of zero into
        // plain 0, where a unary minus would give negative zero.
        doc.totals.append({l10n.pick(u"Rabatt"_s, u"Discount"_s, u"Zbritje"_s) + u' ' +
                               documentNumberText(invoice.discountPercent) + u" %"_s,
                           0.0 - invoice.discount()});
    }
    doc.totals.append({l10n.pick(u"Netto"_s, u"Net"_s, u"Neto"_s), invoice.net()});
    const QString vatWord = l10n.pick(u"MwSt."_s, u"VAT"_s, u"TVSH"_s);
    // One row per entry of vatByRate, in the order it returns them, between net and total.
    for (const VatAmount& vat : invoice.vatByRate())
        doc.totals.append({vatWord + u' ' + documentNumberText(vat.rate) + u" %"_s, vat.amount});
    doc.totals.append({l10n.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s), invoice.gross(), true});

    const QString days = QString::number(invoice.paymentDays);
    doc.notes.append(l10n.pick(u"Zahlbar innerhalb von "_s + days + u" Tagen ohne Abzug bis "_s + due + u"."_s,
                               u"Payable within "_s + days + u" days without deduction by "_s + due + u"."_s,
                               u"E pagueshme brenda "_s + days + u" ditësh pa zbritje deri më "_s + due + u"."_s));
    if (invoice.isSmallBusiness)
        doc.notes.append(l10n.pick(u"Umsatzsteuerbefreit — Kleinunternehmer gemäß § 6 Abs. 1 Z 27 UStG."_s,
                                   u"VAT exempt — small business under § 6 (1) 27 UStG."_s,
                                   u"I liruar nga TVSH — biznes i vogël sipas § 6 Abs. 1 Z 27 UStG."_s));
    if (const QString footer = invoice.footerText.trimmed(); !footer.isEmpty()) doc.notes.append(footer);
    return doc;
}

// The footer comes in as an argument here, while an invoice brings its own. The design is the
// default one, and no VAT appears in lines or totals.
BusinessDocument offerDocument(const AppL10n& l10n, const Offer& offer, const std::optional<Customer>& customer,
                               const QString& footerText) {
    const QString validUntil = formatShortDate(l10n, offerValidUntil(offer.date));

    BusinessDocument doc;
    doc.title = titleOf(l10n.pick(u"Angebot"_s, u"Quote"_s, u"Ofertë"_s), offer.number);
    doc.design = DocumentDesign::defaults();
    doc.intro = offer.title;
    doc.recipientFallback = offer.customerName;
    doc.showVat = false;

    doc.facts = {
        {l10n.pick(u"Angebotsnummer"_s, u"Quote number"_s, u"Numri i ofertës"_s), offer.number},
        {l10n.pick(u"Angebotsdatum"_s, u"Quote date"_s, u"Data e ofertës"_s), formatShortDate(l10n, offer.date)},
        {l10n.pick(u"Gültig bis"_s, u"Valid until"_s, u"E vlefshme deri"_s), validUntil},
    };
    addCustomerNumber(l10n, customer, doc.facts);

    // Title and description are trimmed and joined by a line break only when both have text, so a
    // missing one leaves no blank line.
    for (const OfferPosition& p : offer.positions) {
        QStringList parts;
        if (const QString title = p.title.trimmed(); !title.isEmpty()) parts.append(title);
        if (const QString description = p.description.trimmed(); !description.isEmpty()) parts.append(description);
        doc.lines.append(DocumentLine{
            .description = parts.join(u'\n'),
            .quantity = p.quantity,
            .unit = p.unit,
            .unitPrice = p.unitPrice,
            .vatRate = std::nullopt,
            .amount = p.lineAmount(),
        });
    }

    // The single total is assigned, not appended, and sets the same flag as the invoice's closing
    // row.
    doc.totals = {{l10n.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s), offer.total(), true}};

    doc.notes.append(l10n.pick(
        u"Dieses Angebot ist gültig bis "_s + validUntil + u". Wir freuen uns auf Ihren Auftrag."_s,
        u"This quote is valid until "_s + validUntil + u". We look forward to your order."_s,
        u"Kjo ofertë vlen deri më "_s + validUntil + u". Presim porosinë tuaj."_s));
    if (const QString footer = footerText.trimmed(); !footer.isEmpty()) doc.notes.append(footer);
    return doc;
}
