/*
 * Builds business documents as PDF bytes and reads them back to check text, fonts, page breaks,
 * margins, colours and printing. Sample records become a BusinessDocument, pdfOf adds the company,
 * recipient, columns and formatters, build waits for the bytes, and PdfReader gives text,
 * positions or a rendered page. Text checks mostly go through contains, which ignores certain
 * signs on both sides; a separate test compares those signs exactly. The helpers hold no shared
 * state, so each test can change its own copy of the sample data.
 */
#include "core/l10n/app_l10n.h"
#include "core/utils/money_format.h"
#include "core/utils/number_format.h"
#include "features/print/document_builders.h"
#include "features/print/document_pdf.h"
#include "support/await.h"
#include "support/file_print_dialog.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using testing_support::FilePrintDialog;
using testing_support::PdfReader;

// Test programs compile their files in batches: this file's names stay its own.
namespace document_pdf_test {

namespace {

// Fills the contact, bank and tax fields as well as the address, so that all the footer columns
// have entries. Tests that need a gap blank the fields on their own copy.
Company firm() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.street = u"Hauptstraße 5"_s;
    c.postalCode = u"1010"_s;
    c.city = u"Wien"_s;
    c.country = u"Österreich"_s;
    c.phone = u"+43 1 234"_s;
    c.email = u"office@krasniqi.test"_s;
    c.website = u"krasniqi.test"_s;
    c.vatId = u"ATU12345678"_s;
    c.taxNumber = u"12 345/6789"_s;
    c.iban = u"AT61 1904 3002 3457 3201"_s;
    c.bic = u"BKAUATWW"_s;
    c.bankName = u"Bank Austria"_s;
    c.invoiceFooter = u"Geschäftsführer: Arben Krasniqi"_s;
    return c;
}

// Both a firm name and a person's name are set, and kind is left at its default. In that state the
// firm name and the person are both printed; a test that wants a private recipient has to set kind
// itself.
Customer customer() {
    return Customer{.id = u"c1"_s,
                    .customerNumber = u"K-0042"_s,
                    .contactPerson = u"Frau Lindner"_s,
                    .salutation = u"Firma"_s,
                    .firstName = u"Eva"_s,
                    .lastName = u"Lindner"_s,
                    .firmName = u"Hausverwaltung Venmoor GmbH"_s,
                    .street = u"Ringstraße 1"_s,
                    .postalCode = u"8010"_s,
                    .city = u"Graz"_s,
                    .vatId = u"ATU99999999"_s};
}

Invoice invoice(int positions = 2) {
    Invoice inv{.id = u"i1"_s,
                .number = u"RE-2026-004"_s,
                .customerName = u"Hausverwaltung Venmoor GmbH"_s,
                .date = QDate(2026, 3, 5),
                .headerText = u"Für die Arbeiten im März danken wir Ihnen."_s,
                .footerText = u"Vielen Dank für Ihren Auftrag."_s,
                .reference = u"PO-7"_s,
                .discountPercent = 5};
    // Position i has quantity i + 1 at 18.5, so the default two lines come to 18.50 and 37.00, or
    // 55.50 before the 5 % discount. Rates alternate from 20 % to 10 %, so it takes two lines to
    // get both VAT totals.
    for (int i = 0; i < positions; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i),
                                             .description = u"Leistung Nummer %1"_s.arg(i + 1),
                                             .quantity = double(i + 1),
                                             .unit = u"m²"_s,
                                             .unitPrice = 18.5,
                                             .vatRate = i % 2 ? 10.0 : 20.0});
    return inv;
}

// The recipient defaults to the sample customer, so a document without one needs an explicit
// nullopt here as well as in the call that builds doc. The two are passed separately and nothing
// here compares them.
DocumentPdf pdfOf(const AppL10n& l10n, const BusinessDocument& doc, Company company = firm(),
                  std::optional<Customer> recipient = customer()) {
    // The formatters capture l10n by value because they are kept in the returned object and called
    // during the build, possibly after the caller's reference has gone.
    return DocumentPdf{.document = doc,
                       .company = std::move(company),
                       .customer = std::move(recipient),
                       .columns = documentColumns(l10n),
                       .fileName = u"rechnung-RE-2026-004.pdf"_s,
                       .formatMoney = [l10n](double v) { return formatPrice(l10n, v); },
                       .formatNumber = [l10n](double v) { return formatDecimal(l10n, v); }};
}

// The build is asynchronous; await runs it to its end, so the tests can treat the bytes as a plain
// result.
QByteArray build(const DocumentPdf& pdf, const pdf::PageFormat& format = pdf::PageFormat::a4()) {
    return testing_support::await(pdf.build(format));
}

// The reader loses the colons, hyphens and signs Inter sets in their
// contextual forms (beside digits and capitals): compare without them.
QString searchable(const QString& text) {
    QString out = PdfReader::flat(text);
    // Characters that cannot be printed go too, so a sign that comes back as a control or
    // private-use character does not break a match.
    out.removeIf([](QChar c) { return c == u':' || c == u'-' || c == u'+' || c == u'–' || c == u'−' || !c.isPrint(); });
    return out;
}

// Both sides are reduced in the same way: "UID: ATU12345678" is looked up as "UIDATU12345678". A
// match therefore says nothing about the removed signs or the spacing.
bool contains(const QString& text, const QString& needle) { return searchable(text).contains(searchable(needle)); }

// Encodes a plain picture in memory, giving the same kind of bytes a company record holds as its
// logo.
QByteArray pngOf(QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How many pixels of a row band of the page are close to `colour`.
int pixelsNear(const QImage& page, QRect area, QColor colour) {
    int n = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, so the
    // inclusive loops visit exactly width times height pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each channel may differ by up to 39, which still counts slightly blended edge pixels
            // but keeps red, green, white and black apart.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

// One language with the labels and headings that its invoice must show; the texts that do not
// depend on the language are kept in a common list.
struct Language {
    AppL10n l10n;
    QStringList texts;  // expected somewhere on the page
};

}  // namespace

TEST(DocumentPdf, InvoicePrintsEverySectionInEachLanguage) {
    const QStringList common{
        u"Malerbetrieb Krasniqi"_s, u"Hauptstraße 5"_s, u"UID: ATU12345678"_s,
        u"Malerbetrieb Krasniqi · Hauptstraße 5 · 1010 Wien · Österreich"_s,
        u"Firma"_s, u"Hausverwaltung Venmoor GmbH"_s, u"Eva Lindner"_s, u"Frau Lindner"_s, u"Ringstraße 1"_s,
        u"8010 Graz"_s, u"UID: ATU99999999"_s, u"K-0042"_s, u"PO-7"_s, u"RE-2026-004"_s,
        u"Für die Arbeiten im März danken wir Ihnen."_s, u"Leistung Nummer 1"_s, u"Leistung Nummer 2"_s,
        u"Vielen Dank für Ihren Auftrag."_s,
        // footer columns
        u"+43 1 234"_s, u"office@krasniqi.test"_s, u"krasniqi.test"_s, u"Bank Austria"_s,
        u"IBAN: AT61 1904 3002 3457 3201"_s, u"BIC: BKAUATWW"_s, u"StNr.: 12 345/6789"_s,
        u"Geschäftsführer: Arben Krasniqi"_s};
    const Language languages[] = {
        {AppL10nDe(), {u"Rechnung RE-2026-004"_s, u"Rechnungsdatum"_s, u"BESCHREIBUNG"_s, u"EINZELPREIS"_s,
                       u"MWST."_s, u"Zwischensumme"_s, u"Rabatt 5 %"_s, u"MwSt. 20 %"_s, u"MwSt. 10 %"_s,
                       u"Gesamt"_s, u"Zahlbar innerhalb von 14 Tagen"_s}},
        {AppL10nEn(), {u"Invoice RE-2026-004"_s, u"Invoice date"_s, u"DESCRIPTION"_s, u"UNIT PRICE"_s, u"VAT"_s,
                       u"Subtotal"_s, u"Discount 5 %"_s, u"VAT 20 %"_s, u"Total"_s, u"Payable within 14 days"_s}},
        {AppL10nSq(), {u"Faturë RE-2026-004"_s, u"Data e faturës"_s, u"PËRSHKRIMI"_s, u"ÇMIMI PËR NJËSI"_s,
                       u"TVSH"_s, u"Nëntotali"_s, u"Zbritje 5 %"_s, u"TVSH 20 %"_s, u"Gjithsej"_s,
                       u"E pagueshme brenda 14 ditësh"_s}},
    };
    for (const Language& lang : languages) {
        // Names the language in each failure message, since the checks below are the same for all
        // three.
        SCOPED_TRACE(lang.l10n.localeName().toStdString());
        const Invoice inv = invoice();
        const BusinessDocument doc = invoiceDocument(lang.l10n, inv, customer());
        PdfReader pdf(build(pdfOf(lang.l10n, doc)));
        // An unreadable file ends the whole test, as the checks on pages and text would have
        // nothing to work on.
        ASSERT_TRUE(pdf.ok());
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_EQ(pdf.title(), doc.title);
        const QString text = pdf.flatText(0);
        for (const QString& s : common + lang.texts) EXPECT_TRUE(contains(text, s)) << s.toStdString();
        // The amounts come from the document itself, formatted for the language, so a change to
        // the sample prices needs no new expected numbers.
        for (const DocumentTotal& total : doc.totals)
            EXPECT_TRUE(contains(text, formatPrice(lang.l10n, total.amount))) << total.label.toStdString();
        // One line of the font list must hold both "Inter" and "yes"; finding the two words on
        // different lines is not enough.
        bool inter = false;
        for (const QString& line : pdf.fonts()) inter = inter || (line.contains(u"Inter"_s) && line.contains(u"yes"_s));
        EXPECT_TRUE(inter) << pdf.fonts().join(u'\n').toStdString();
    }
}

TEST(DocumentPdf, TheTextLayerHoldsTheCharactersAsTyped) {
    // Numbers, times and signs beside digits and capitals: copied or searched
    // in the PDF they read as typed.
    const AppL10nDe de;
    Invoice inv = invoice(1);
    inv.positions[0].description = u"Einsatz 07:00–16:30, A-4 +2"_s;
    PdfReader reader(build(pdfOf(de, invoiceDocument(de, inv, customer()))));
    // This uses flat and not searchable, because the colons, hyphens and plus signs are the very
    // characters under test.
    const QString text = PdfReader::flat(reader.allText());
    for (const QString& typed : {u"RE-2026-004"_s, u"07:00–16:30"_s, u"A-4"_s, u"+2"_s})
        EXPECT_TRUE(text.contains(PdfReader::flat(typed))) << typed.toStdString() << " not in " << text.toStdString();
    // A private-use character has no agreed meaning, so it would be copied as an unknown sign even
    // where the page looks right.
    for (const QChar c : reader.allText())
        EXPECT_FALSE(c.category() == QChar::Other_PrivateUse) << "private-use text U+" << std::hex << static_cast<unsigned>(c.unicode());
}

TEST(DocumentPdf, AFooterOfThousandsOfCharactersIsCutAndTheDocumentComesOut) {
    const AppL10nDe de;
    Company long_ = firm();
    long_.invoiceFooter = QString(u"Geschäftsbedingungen: "_s).repeated(250);  // 5,500 characters
    // The street is 2,400 characters long, so an entry outside the free footer text is put to the
    // limit as well.
    long_.street = QString(u"Hauptstraße "_s).repeated(200);
    const QList<QStringList> columns = footerColumns(long_);
    for (const QStringList& column : columns)
        for (const QString& entry : column) EXPECT_LE(entry.size(), footerPrintedChars);
    // The free footer text is the last entry of the fourth column. The mark that shows the cut
    // counts towards the limit checked above.
    EXPECT_TRUE(columns[3].last().endsWith(u'…'));
    const QByteArray bytes = build(pdfOf(de, invoiceDocument(de, invoice(30), customer()), long_));
    ASSERT_TRUE(bytes.startsWith("%PDF-")) << "the document always comes out";
    PdfReader reader(bytes);
    // Only a lower bound is set: what matters is that the oversized footer does not push out the
    // body, which the search for the last of the 30 lines confirms.
    EXPECT_GE(reader.pageCount(), 1);
    EXPECT_TRUE(contains(reader.allText(), u"Leistung Nummer 30"_s)) << "the body still has its room";
}

TEST(DocumentPdf, LongTableBreaksBetweenRowsWithTheFooterOnEveryPage) {
    const AppL10n de = AppL10nDe();
    const Invoice inv = invoice(100);
    PdfReader pdf(build(pdfOf(de, invoiceDocument(de, inv, customer()))));
    ASSERT_GE(pdf.pageCount(), 3);
    QString all;
    for (int p = 0; p < pdf.pageCount(); ++p) {
        // Each page is read separately, since a footer found in the joined text could come from
        // any one page.
        const QString text = pdf.flatText(p);
        all += text;
        EXPECT_TRUE(contains(text, u"BIC: BKAUATWW"_s)) << "footer on page " << p + 1;
        EXPECT_TRUE(contains(text, u"Geschäftsführer: Arben Krasniqi"_s)) << "footer on page " << p + 1;
        // The heading row is not repeated on later pages.
        EXPECT_EQ(contains(text, u"EINZELPREIS"_s), p == 0) << "page " << p + 1;
    }
    for (int i = 1; i <= 100; ++i) EXPECT_TRUE(contains(all, u"Leistung Nummer %1"_s.arg(i))) << i;
    // The last line and the gross amount must share the final page, which shows that the totals
    // follow the table and are not lost after the breaks.
    const QString last = pdf.flatText(pdf.pageCount() - 1);
    EXPECT_TRUE(contains(last, u"Leistung Nummer 100"_s));
    EXPECT_TRUE(contains(last, formatPrice(de, inv.gross())));
}

TEST(DocumentPdf, QuotesHaveNoVatColumnAndRatelessLinesShowADash) {
    const AppL10n de = AppL10nDe();
    Offer offer{.id = u"o1"_s, .date = QDate(2026, 3, 5), .number = u"AN-2026-001"_s, .title = u"Dach"_s,
                .positions = {OfferPosition{.id = u"a"_s, .title = u"Ziegel"_s, .quantity = 3, .unit = u""_s,
                                            .unitPrice = 10}}};
    // The quote is built with no recipient in either place, so it also covers an offer that names
    // no customer.
    PdfReader quote(build(pdfOf(de, offerDocument(de, offer, std::nullopt, u""_s), firm(), std::nullopt)));
    const QString quoteText = quote.flatText(0);
    EXPECT_FALSE(contains(quoteText, u"MWST."_s));
    EXPECT_TRUE(contains(quoteText, u"Angebot AN-2026-001"_s));

    // The small-business switch takes the VAT rate off the lines but leaves the column in place,
    // unlike a quote, which has no such column at all.
    const Invoice small = invoice().copyWith({.isSmallBusiness = true});
    PdfReader inv(build(pdfOf(de, invoiceDocument(de, small, customer()))));
    const QString text = inv.flatText(0);
    EXPECT_TRUE(contains(text, u"MWST."_s));
    // The dashes are counted in the plain page text. The invoice has two positions, hence at least
    // two.
    EXPECT_GE(text.count(u'—'), 2);  // one per line, besides the exemption sentence
}

TEST(DocumentPdf, RecipientBlockFollowsSenderSwitchAndCustomer) {
    const AppL10n de = AppL10nDe();
    // Name and street joined by the dot occur only in the sender line; the letterhead prints them
    // apart. Searching for the name alone would also match the letterhead.
    const QString sender = PdfReader::flat(u"Malerbetrieb Krasniqi · Hauptstraße 5"_s);
    const Invoice inv = invoice();

    BusinessDocument noSender = invoiceDocument(de, inv.copyWith({.design = DocumentDesign{.showSender = false}}),
                                                std::nullopt);
    PdfReader a(build(pdfOf(de, noSender, firm(), std::nullopt)));
    EXPECT_FALSE(a.flatText(0).contains(sender));
    EXPECT_TRUE(contains(a.flatText(0), u"Hausverwaltung Venmoor GmbH"_s));  // the stored name

    // A person: the display name once, no second name line.
    Customer person = customer();
    // The record still holds its firm name. The checks below show that kind decides what is
    // printed, not whether the field is filled.
    person.kind = CustomerKind::person;
    PdfReader b(build(pdfOf(de, invoiceDocument(de, inv, person), firm(), person)));
    // The page text has no spaces, so the name is searched for as one word. The contact person
    // shares only the surname and does not add to the count.
    EXPECT_EQ(b.flatText(0).count(u"EvaLindner"_s), 1);
    EXPECT_FALSE(contains(b.flatText(0), u"Hausverwaltung"_s));

    // No customer and a blank stored name: nothing but the sender line.
    PdfReader c(build(pdfOf(de, invoiceDocument(de, inv.copyWith({.customerName = u"  "_s}), std::nullopt), firm(),
                            std::nullopt)));
    EXPECT_TRUE(c.flatText(0).contains(sender));
    EXPECT_FALSE(contains(c.flatText(0), u"Hausverwaltung"_s));
}

TEST(DocumentPdf, LayoutsDrawTheAccentAndLogosFallBackToTheName) {
    const AppL10n de = AppL10nDe();
    const QColor red = QColor::fromRgba(0xFFB91C1C);
    // Returns the picture of the first page with the place of its title. The rectangle is used
    // directly on the picture further down, so render and find must keep the same scale.
    const auto page = [&](const DocumentDesign& design, const Company& company) {
        PdfReader pdf(build(pdfOf(de, invoiceDocument(de, invoice().copyWith({.design = design}), customer()), company)));
        return std::pair{pdf.render(0), pdf.find(0, u"Rechnung RE"_s)};
    };
    // Covers 400 by 24 pixels, or 9,600, near the top of the page. All three layouts are measured
    // in this area or in its upper part, which makes their counts comparable.
    const QRect topBand(60, 47, 400, 24);

    const auto [band, bandTitle] = page(DocumentDesign{.layout = u"band"_s, .accent = 0xFFB91C1C}, firm());
    // More than 8,000 of the 9,600 pixels must be red: a filled band passes, a line or coloured
    // text does not.
    EXPECT_GT(pixelsNear(band, topBand, red), 400 * 20);
    const auto [minimal, minimalTitle] = page(DocumentDesign{.layout = u"minimal"_s, .accent = 0xFFB91C1C}, firm());
    // The area is 400 wide, so the bounds of 400 and 1,600 pixels stand for more than one and
    // fewer than four full rows: a thin rule, not a band.
    const int ruleRed = pixelsNear(minimal, QRect(60, 47, 400, 14), red);
    EXPECT_GT(ruleRed, 400);
    EXPECT_LT(ruleRed, 400 * 4);
    // An empty rectangle would make the colour count below meaningless, so a title that was not
    // found ends the test here.
    ASSERT_FALSE(minimalTitle.isEmpty());
    EXPECT_GT(pixelsNear(minimal, minimalTitle.toAlignedRect(), red), 20);  // the title in the accent
    const auto [classic, classicTitle] = page(DocumentDesign{.accent = 0xFFB91C1C}, firm());
    EXPECT_EQ(pixelsNear(classic, topBand, red), 0);
    // The band takes up height at the top, so the title has to start lower than in the classic
    // layout.
    EXPECT_GT(bandTitle.top(), classicTitle.top());

    // A green logo fills part of its box at the top left; an unreadable one
    // prints the firm's name there instead.
    Company withLogo = firm();
    // The picture is three times as wide as it is high. Drawn at the full 46 of the box searched
    // below, it would cover 138 by 46, or 6,348 pixels, so the 3,000 asked for allows a smaller
    // drawing.
    withLogo.logo = pngOf(QColor(0, 160, 0), {300, 100});
    const auto [logoPage, t1] = page(DocumentDesign{}, withLogo);
    EXPECT_GT(pixelsNear(logoPage, QRect(52, 46, 180, 46), QColor(0, 160, 0)), 3000);
    withLogo.logo = QByteArray("not a picture");
    PdfReader broken(build(pdfOf(de, invoiceDocument(de, invoice(), customer()), withLogo)));
    // The first match on the page is taken. It has to start left of 60, close to the margin at 52,
    // where the logo would otherwise stand.
    const QRectF name = broken.find(0, u"Malerbetrieb Krasniqi"_s);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_LT(name.left(), 60);
}

TEST(DocumentPdf, EveryPageFormatKeepsTheMargins) {
    const AppL10n en = AppL10nEn();
    // Two paper sizes in both orientations: the margins have to stay the same while the width and
    // height change.
    for (const pdf::PageFormat& format : {pdf::PageFormat::a4(), pdf::PageFormat::letter(),
                                          pdf::PageFormat::a4().landscape(), pdf::PageFormat::letter().landscape()}) {
        PdfReader pdf(build(pdfOf(en, invoiceDocument(en, invoice(), customer())), format));
        SCOPED_TRACE(format.name.toStdString());
        // Checked first, because a build that ignored the format would also pass the margin
        // checks.
        EXPECT_NEAR(pdf.pageSize(0).width(), format.size.width(), 1);
        const QRectF title = pdf.find(0, u"Invoice RE"_s);
        ASSERT_FALSE(title.isEmpty());
        EXPECT_NEAR(title.left(), 52, 2);
        const QRectF letterhead = pdf.find(0, u"Malerbetrieb Krasniqi"_s);  // first on the page
        EXPECT_NEAR(letterhead.left(), 52, 2);
        EXPECT_NEAR(letterhead.top(), 46, 8);
    }
}

TEST(DocumentPdf, FooterColumnsKeepTheirPlaceWhenEmpty) {
    Company c = firm();
    c.bankName = u"  "_s;
    c.iban.clear();
    c.bic.clear();
    const QList<QStringList> columns = footerColumns(c);
    // The size is asserted before columns[2] and columns[3] are read, as an index past the end
    // must not be used on a QList.
    ASSERT_EQ(columns.size(), 4);
    // A bank name of blanks counts as empty. The column stays in the list without entries, so the
    // tax column keeps index 3 and its place on the page.
    EXPECT_TRUE(columns[2].isEmpty());
    EXPECT_EQ(columns[3], (QStringList{u"UID: ATU12345678"_s, u"StNr.: 12 345/6789"_s,
                                       u"Geschäftsführer: Arben Krasniqi"_s}));
    EXPECT_EQ(senderLine(Company{}), u""_s);
    // Parts are trimmed and empty ones are left out together with their separator, so a missing
    // street and postal code leave no double dot.
    EXPECT_EQ(senderLine(Company{.name = u" Bau "_s, .city = u"Wien"_s}), u"Bau · Wien"_s);
}

TEST(DocumentPdf, PrintsOnThePaperChosenUnderItsSafeFileName) {
    const AppL10n de = AppL10nDe();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.pdf"_s);
    DocumentPdf doc = pdfOf(de, invoiceDocument(de, invoice(), customer()));
    // Slashes would be read as folders in a file name; the job name below must have an underscore
    // for each of them.
    doc.fileName = u"rechnung-RE/2026/004.pdf"_s;
    // The refused run has to come first. Both runs use the same path, so a file left by the
    // accepted run would make the check for a missing file fail.
    for (const bool accept : {false, true}) {
        FilePrintDialog dialog(file, accept, QPageSize(QPageSize::Letter));
        EXPECT_EQ(testing_support::await(doc.printIt(nullptr, dialog)), accept);
        EXPECT_EQ(dialog.jobName, u"rechnung-RE_2026_004.pdf"_s);
        EXPECT_EQ(QFile::exists(file), accept);
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    PdfReader pdf(out.readAll());
    ASSERT_TRUE(pdf.ok());
    // Letter is 8.5 inches wide, which is 612 points, against about 595 for A4. The paper chosen
    // in the dialog therefore decides the page size.
    EXPECT_NEAR(pdf.pageSize(0).width(), 612, 1);
    EXPECT_TRUE(contains(pdf.flatText(0), u"Leistung Nummer 2"_s));
}

}  // namespace document_pdf_test
