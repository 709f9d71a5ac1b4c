/*
 * Checks how an invoice or an offer becomes a printable document: its title, facts, lines, totals
 * and notes in German, English and Albanian. Most tests start from sample(), change a few fields,
 * call invoiceDocument or offerDocument and compare the values that come back, so no page is
 * drawn. The expected amounts follow from the positions in sample(), and a change there moves
 * figures in several tests. Expected dates go through formatShortDate, which leaves the date
 * format itself unchecked here.
 */
#include "features/print/document_builders.h"

#include "core/utils/date_format.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const AppL10n de = AppL10nDe();
const AppL10n en = AppL10nEn();
const AppL10n sq = AppL10nSq();

// The id also shows in the description, "a" giving "Zeile a", so a failed comparison tells which
// position it was.
InvoicePosition line(const QString& id, double quantity, double unitPrice, double vatRate = 20) {
    return InvoicePosition{.id = id, .description = u"Zeile "_s + id, .quantity = quantity, .unit = u"m²"_s,
                           .unitPrice = unitPrice, .vatRate = vatRate};
}

// Three positions with three VAT rates: 10 × 9.99 = 99.90 at 20 %, 100 at 10 % and 2 × 5 = 10 at 0
// %, together 209.90 net. The spaces around the header, footer and reference are deliberate input,
// as the tests check which of them are trimmed.
Invoice sample() {
    return Invoice{
        .id = u"i1"_s,
        .number = u"RE-2026-004"_s,
        .customerName = u"Bau Berg"_s,
        .date = QDate(2026, 3, 5),
        .headerText = u"  Danke für den Auftrag.  "_s,
        .footerText = u"  Bankverbindung siehe unten.  "_s,
        .positions = {line(u"a"_s, 10, 9.99, 20), line(u"b"_s, 1, 100, 10), line(u"c"_s, 2, 5, 0)},
        .reference = u" PO-7 "_s,
        .paymentDays = 14,
    };
}

// Reduces the totals to their wording and order, for tests in which the amounts are not the point.
QStringList labels(const QList<DocumentTotal>& totals) {
    QStringList out;
    for (const DocumentTotal& t : totals) out.append(t.label);
    return out;
}

QStringList factLabels(const QList<DocumentFact>& facts) {
    QStringList out;
    for (const DocumentFact& f : facts) out.append(f.label);
    return out;
}

}  // namespace

TEST(DocumentBuilders, ColumnsInEachLanguage) {
    EXPECT_EQ(documentColumns(de), (DocumentColumns{u"Pos."_s, u"Beschreibung"_s, u"Menge"_s, u"Einzelpreis"_s,
                                                    u"MwSt."_s, u"Betrag"_s}));
    EXPECT_EQ(documentColumns(en), (DocumentColumns{u"No."_s, u"Description"_s, u"Quantity"_s, u"Unit price"_s,
                                                    u"VAT"_s, u"Amount"_s}));
    EXPECT_EQ(documentColumns(sq), (DocumentColumns{u"Nr."_s, u"Përshkrimi"_s, u"Sasia"_s, u"Çmimi për njësi"_s,
                                                    u"TVSH"_s, u"Shuma"_s}));
}

TEST(DocumentBuilders, InvoiceWithoutDiscountListsNetVatByRateAndTotal) {
    const Invoice invoice = sample();
    const BusinessDocument doc = invoiceDocument(de, invoice, std::nullopt);
    EXPECT_EQ(doc.title, u"Rechnung RE-2026-004"_s);
    // The header text keeps its outer spaces, while the reference and the footer checked below
    // come out trimmed.
    EXPECT_EQ(doc.intro, invoice.headerText);
    // No customer is passed, so the name stored on the invoice has to serve as the recipient.
    EXPECT_EQ(doc.recipientFallback, u"Bau Berg"_s);
    EXPECT_TRUE(doc.showVat);
    EXPECT_EQ(doc.design, DocumentDesign::defaults());

    // The invoice date plus the payment days: 5 March and 14 days give 19 March.
    const QString due = formatShortDate(de, QDate(2026, 3, 19));
    EXPECT_EQ(doc.facts, (QList<DocumentFact>{{u"Rechnungsnummer"_s, u"RE-2026-004"_s},
                                              {u"Rechnungsdatum"_s, formatShortDate(de, QDate(2026, 3, 5))},
                                              {u"Fällig am"_s, due},
                                              {u"Referenz / Auftragsnummer"_s, u"PO-7"_s}}));
    ASSERT_EQ(doc.lines.size(), 3);
    EXPECT_EQ(doc.lines[0], (DocumentLine{u"Zeile a"_s, 10, u"m²"_s, 9.99, 20.0, 99.90}));
    // A rate of 0 is still a rate and stays on the line. The small business test expects no value
    // at all, which is a different case.
    EXPECT_EQ(doc.lines[2].vatRate, 0.0);

    // The position at 0 % counts towards the net sum but gets no VAT line of its own. 20 % of
    // 99.90 is 19.98 and 10 % of 100 is 10.00, so 209.90 + 29.98 = 239.88. The flag is true for
    // the final total alone.
    EXPECT_EQ(doc.totals, (QList<DocumentTotal>{{u"Netto"_s, 209.90, false},
                                                {u"MwSt. 20 %"_s, 19.98, false},
                                                {u"MwSt. 10 %"_s, 10.00, false},
                                                {u"Gesamt"_s, 239.88, true}}));
    EXPECT_EQ(doc.notes, (QStringList{u"Zahlbar innerhalb von 14 Tagen ohne Abzug bis "_s + due + u"."_s,
                                      u"Bankverbindung siehe unten."_s}));
}

TEST(DocumentBuilders, DocumentDiscountAddsSubtotalAndANegativeDiscountLine) {
    // A whole percentage prints without decimals, other values with two: 10 stays "10", 2.5
    // becomes "2.50" and 12.345 is rounded to "12.35".
    const struct {
        double percent;
        const char* label;
    } cases[] = {{2.5, "Rabatt 2.50 %"}, {10, "Rabatt 10 %"}, {12.345, "Rabatt 12.35 %"}};
    for (const auto& c : cases) {
        const Invoice invoice = sample().copyWith({.discountPercent = c.percent});
        const BusinessDocument doc = invoiceDocument(de, invoice, std::nullopt);
        // Subtotal, discount, net, two VAT lines and the total. The count is asserted first
        // because the checks below index up to 5, which must exist.
        ASSERT_EQ(doc.totals.size(), 6) << c.label;
        EXPECT_EQ(doc.totals[0], (DocumentTotal{u"Zwischensumme"_s, invoice.subtotal(), false}));
        // The model holds the discount as a positive amount and the document shows it negated. At
        // 10 % that is 20.99 off 209.90, printed as -20.99, with 188.91 as the net sum. The
        // expected figures are read from the invoice, so the document has to agree with the model.
        EXPECT_EQ(doc.totals[1], (DocumentTotal{QString::fromUtf8(c.label), -invoice.discount(), false}));
        EXPECT_LT(doc.totals[1].amount, 0);
        EXPECT_EQ(doc.totals[2].amount, invoice.net());
        EXPECT_EQ(doc.totals[5], (DocumentTotal{u"Gesamt"_s, invoice.gross(), true}));
    }
}

TEST(DocumentBuilders, ADiscountedLineNamesItsDiscountUnderItsDescription) {
    Invoice invoice = sample();
    invoice.positions[0].discountPercent = 10;
    invoice.positions[1].discountPercent = 2.5;
    // With no description to stand under, the discount text must be the whole description, without
    // an empty line before it.
    invoice.positions[1].description.clear();
    EXPECT_EQ(invoiceDocument(de, invoice, std::nullopt).lines[0].description, u"Zeile a\nRabatt 10 %"_s);
    EXPECT_EQ(invoiceDocument(en, invoice, std::nullopt).lines[0].description, u"Zeile a\nDiscount 10 %"_s);
    EXPECT_EQ(invoiceDocument(sq, invoice, std::nullopt).lines[0].description, u"Zeile a\nZbritje 10 %"_s);
    const BusinessDocument doc = invoiceDocument(de, invoice, std::nullopt);
    EXPECT_EQ(doc.lines[1].description, u"Rabatt 2.50 %"_s);
    EXPECT_EQ(doc.lines[2].description, u"Zeile c"_s) << "no discount, no word of it";
    // 10 × 9.99 = 99.90 less 10 % is 89.91. The added text explains this amount and must not lead
    // to the discount being taken twice.
    EXPECT_EQ(doc.lines[0].amount, 89.91) << "the amounts stay as they are";
}

TEST(DocumentBuilders, SmallBusinessPrintsNoRatesAndTheExemption) {
    // The footer is made blank so that it adds no note; the two notes expected below are then the
    // payment term and the exemption.
    const Invoice invoice = sample().copyWith({.footerText = u"   "_s, .isSmallBusiness = true});
    for (const auto& [l10n, net, total, exemption] :
         {std::tuple{de, u"Netto"_s, u"Gesamt"_s,
                     u"Umsatzsteuerbefreit — Kleinunternehmer gemäß § 6 Abs. 1 Z 27 UStG."_s},
          std::tuple{en, u"Net"_s, u"Total"_s, u"VAT exempt — small business under § 6 (1) 27 UStG."_s},
          std::tuple{sq, u"Neto"_s, u"Gjithsej"_s,
                     u"I liruar nga TVSH — biznes i vogël sipas § 6 Abs. 1 Z 27 UStG."_s}}) {
        const BusinessDocument doc = invoiceDocument(l10n, invoice, std::nullopt);
        // The VAT column stays on the page although no line has a rate to put in it.
        EXPECT_TRUE(doc.showVat);
        for (const DocumentLine& l : doc.lines) EXPECT_FALSE(l.vatRate.has_value());
        EXPECT_EQ(labels(doc.totals), (QStringList{net, total}));
        // With no VAT lines between them, the net sum and the total have to be the same amount.
        EXPECT_EQ(doc.totals[1].amount, doc.totals[0].amount);
        ASSERT_EQ(doc.notes.size(), 2);
        EXPECT_EQ(doc.notes[1], exemption);
    }
}

TEST(DocumentBuilders, OptionalFactsAppearOnlyWithContent) {
    Customer customer{.id = u"c1"_s, .customerNumber = u"  K-12 "_s};
    Customer blank{.id = u"c2"_s, .customerNumber = u"   "_s};
    // The reference is blanked so that each case below shows just the facts it adds itself. A
    // service period depends on its start: a start alone prints that one date, an end alone prints
    // nothing, and both print as a range.
    const Invoice base = sample().copyWith({.reference = u"  "_s});
    const QString from = formatShortDate(en, QDate(2026, 2, 1));
    const QString to = formatShortDate(en, QDate(2026, 2, 28));
    const struct {
        const char* name;
        Invoice invoice;
        std::optional<Customer> customer;
        QList<DocumentFact> extra;
    } cases[] = {
        {"nothing", base, std::nullopt, {}},
        {"blank customer number", base, blank, {}},
        {"customer number", base, customer, {{u"Customer number"_s, u"K-12"_s}}},
        {"start only", base.copyWith({.serviceFrom = QDate(2026, 2, 1)}), std::nullopt, {{u"Service period"_s, from}}},
        {"end only", base.copyWith({.serviceTo = QDate(2026, 2, 28)}), std::nullopt, {}},
        {"both, after customer and reference",
         base.copyWith({.reference = u"PO 9"_s, .serviceFrom = QDate(2026, 2, 1), .serviceTo = QDate(2026, 2, 28)}),
         customer,
         {{u"Customer number"_s, u"K-12"_s},
          {u"Reference / order number"_s, u"PO 9"_s},
          {u"Service period"_s, from + u" – "_s + to}}},
    };
    for (const auto& c : cases) {
        const BusinessDocument doc = invoiceDocument(en, c.invoice, c.customer);
        ASSERT_GE(doc.facts.size(), 3) << c.name;
        // Number, date and due date come first in every case, whatever else the invoice holds.
        EXPECT_EQ(factLabels(doc.facts.mid(0, 3)), (QStringList{u"Invoice number"_s, u"Invoice date"_s, u"Due"_s}));
        // Compares everything after the first three, so a fact too many fails just as a missing or
        // misplaced one does.
        EXPECT_EQ(doc.facts.mid(3), c.extra) << c.name;
    }
}

TEST(DocumentBuilders, InvoiceTextsInEnglishAndAlbanian) {
    // With no number the title must be the bare word, with no space left at its end. 30 days from
    // 5 March is 4 April, as March has 31 days.
    const Invoice invoice = sample().copyWith({.number = u""_s, .paymentDays = 30});
    const BusinessDocument english = invoiceDocument(en, invoice, std::nullopt);
    const QString dueEn = formatShortDate(en, QDate(2026, 4, 4));
    EXPECT_EQ(english.title, u"Invoice"_s);
    EXPECT_EQ(english.notes[0], u"Payable within 30 days without deduction by "_s + dueEn + u"."_s);
    EXPECT_EQ(labels(english.totals), (QStringList{u"Net"_s, u"VAT 20 %"_s, u"VAT 10 %"_s, u"Total"_s}));

    const BusinessDocument albanian = invoiceDocument(sq, invoice.copyWith({.number = u"RE-1"_s}), std::nullopt);
    const QString dueSq = formatShortDate(sq, QDate(2026, 4, 4));
    EXPECT_EQ(albanian.title, u"Faturë RE-1"_s);
    // The reference from sample() is the fourth fact; no customer is passed, so there is no
    // customer number before it.
    EXPECT_EQ(factLabels(albanian.facts),
              (QStringList{u"Numri i faturës"_s, u"Data e faturës"_s, u"Afati"_s, u"Referenca / numri i porosisë"_s}));
    EXPECT_EQ(albanian.notes[0], u"E pagueshme brenda 30 ditësh pa zbritje deri më "_s + dueSq + u"."_s);
    EXPECT_EQ(labels(albanian.totals), (QStringList{u"Neto"_s, u"TVSH 20 %"_s, u"TVSH 10 %"_s, u"Gjithsej"_s}));
}

// The three positions cover the ways a line text is put together: a blank title leaves the
// description alone, both parts are joined by a line break, and an empty description leaves the
// title alone. The outer spaces are trimmed in each case.
TEST(DocumentBuilders, QuoteLinesTotalsAndValidity) {
    Offer offer{
        .id = u"o1"_s,
        .date = QDate(2027, 1, 31),
        .number = u"AN-2027-003"_s,
        .title = u"Wohnhaus Venmoor"_s,
        .price = 4850,
        .positions = {OfferPosition{.id = u"a"_s, .title = u"  "_s, .description = u" Nur Text "_s,
                                    .quantity = 3, .unitPrice = 12.345},
                      OfferPosition{.id = u"b"_s, .title = u" Fassade "_s, .description = u" zwei Anstriche "_s,
                                    .quantity = 240, .unit = u"m²"_s, .unitPrice = 18.5},
                      OfferPosition{.id = u"c"_s, .title = u"Fenster"_s, .description = u""_s}},
        .customerName = u"Bau Berg"_s,
    };
    // 30 days after 31 January 2027: 28 of them reach 28 February, two more 2 March.
    const QString until = formatShortDate(de, QDate(2027, 3, 2));
    const BusinessDocument doc =
        offerDocument(de, offer, Customer{.id = u"c"_s, .customerNumber = u"K-1"_s}, u"  Mit freundlichen Grüßen  "_s);
    EXPECT_EQ(doc.title, u"Angebot AN-2027-003"_s);
    EXPECT_EQ(doc.design, DocumentDesign::defaults());
    EXPECT_EQ(doc.intro, u"Wohnhaus Venmoor"_s);
    EXPECT_EQ(doc.recipientFallback, u"Bau Berg"_s);
    // An offer shows no VAT: the column is off, the lines carry no rate and a single total
    // follows.
    EXPECT_FALSE(doc.showVat);
    EXPECT_EQ(doc.facts, (QList<DocumentFact>{{u"Angebotsnummer"_s, u"AN-2027-003"_s},
                                              {u"Angebotsdatum"_s, formatShortDate(de, QDate(2027, 1, 31))},
                                              {u"Gültig bis"_s, until},
                                              {u"Kundennummer"_s, u"K-1"_s}}));
    ASSERT_EQ(doc.lines.size(), 3);
    // No unit was given, and the line comes out with "Stk". 3 × 12.345 = 37.035 is rounded to
    // 37.04, while the unit price keeps its third decimal.
    EXPECT_EQ(doc.lines[0], (DocumentLine{u"Nur Text"_s, 3, u"Stk"_s, 12.345, std::nullopt, 37.04}));
    EXPECT_EQ(doc.lines[1].description, u"Fassade\nzwei Anstriche"_s);
    EXPECT_EQ(doc.lines[2].description, u"Fenster"_s);
    EXPECT_EQ(doc.totals, (QList<DocumentTotal>{{u"Gesamt"_s, offer.total(), true}}));
    // The closing text passed by the caller comes trimmed after the validity note; when it is
    // empty, as in the calls below, the validity note stands alone.
    EXPECT_EQ(doc.notes, (QStringList{u"Dieses Angebot ist gültig bis "_s + until + u". Wir freuen uns auf Ihren Auftrag."_s,
                                      u"Mit freundlichen Grüßen"_s}));

    // A leap year ends the validity a day earlier; English and Albanian notes.
    const Offer leap = offer.copyWith({.date = QDate(2028, 1, 31)});
    const QString leapEn = formatShortDate(en, QDate(2028, 3, 1));
    const BusinessDocument english = offerDocument(en, leap, std::nullopt, u""_s);
    EXPECT_EQ(english.facts[2], (DocumentFact{u"Valid until"_s, leapEn}));
    EXPECT_EQ(english.notes, (QStringList{u"This quote is valid until "_s + leapEn + u". We look forward to your order."_s}));
    // Without a customer the list ends at the validity date.
    EXPECT_EQ(english.facts.size(), 3);
    const BusinessDocument albanian = offerDocument(sq, leap, std::nullopt, u""_s);
    EXPECT_EQ(albanian.title, u"Ofertë AN-2027-003"_s);
    EXPECT_EQ(albanian.notes[0],
              u"Kjo ofertë vlen deri më "_s + formatShortDate(sq, QDate(2028, 3, 1)) + u". Presim porosinë tuaj."_s);

    // Positions that add up to 0 print 0; only a quote without positions
    // prints its stored price.
    const Offer unpriced = offer.copyWith({.positions = QList{OfferPosition{.id = u"z"_s, .title = u"t"_s, .unitPrice = 0}}});
    EXPECT_EQ(offerDocument(de, unpriced, std::nullopt, u""_s).totals[0].amount, 0);
    // An empty list is a value of its own for copyWith; leaving the field out would keep the three
    // positions of the offer.
    const Offer bare = offer.copyWith({.positions = QList<OfferPosition>{}});
    EXPECT_EQ(offerDocument(de, bare, std::nullopt, u""_s).totals[0].amount, 4850);
}

TEST(DocumentBuilders, QuoteValidityCountsCalendarDaysAcrossTheEndOfSummerTime) {
    // 30 days from 10 October 2026 is 9 November, also in Europe where
    // summer time ends on 25 October.
    EXPECT_EQ(offerValidUntil(QDate(2026, 10, 10)), QDate(2026, 11, 9));
    EXPECT_EQ(offerValidUntil(QDate(2027, 1, 31)), QDate(2027, 3, 2));
}
