/*
 * Lays a quote or invoice out as pages and hands them to the PDF writer or the print dialog. The
 * helpers each turn one section into a block, and DocumentPdf::layout stacks these in reading
 * order and sets the footer for the pages. build and printIt both go through layout, so saved and
 * printed pages follow the same rules. Both are coroutines and take what they need from the object
 * before they first suspend. senderLine and footerColumns also serve the sheet shown on screen.
 */
#include "features/print/document_pdf.h"

#include "features/print/pdf_theme.h"
#include "image/decode.h"
#include "pdf/render.h"

#include <QImage>

using namespace Qt::Literals::StringLiterals;

// fromRgba reads the top byte as opacity, so the leading FF is needed: with 00 there the colour
// would be fully transparent.
const QColor DocumentPdf::ink = QColor::fromRgba(0xFF17212E);
const QColor DocumentPdf::muted = QColor::fromRgba(0xFF5C6675);
const QColor DocumentPdf::ruleTone = QColor::fromRgba(0xFFDDE3EC);

namespace {

constexpr double tableLineWidth = 1;
constexpr double totalsWidth = 240;
constexpr double logoBoxWidth = 180;
constexpr double cellGap = 6;

// The label is added only to a value that is not blank, so a missing IBAN leaves no lone "IBAN: "
// behind.
void appendTrimmed(QStringList& out, const QString& value, const QString& label = {}) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) out.append(label + trimmed);
}

// A footer entry as printed: at most footerPrintedChars, cut with "…".
QString printedEntry(QString entry) {
    if (entry.size() <= footerPrintedChars) return entry;
    // One character is given up for the "…", so the result never exceeds the limit: with a limit
    // of n, an entry of n + 1 keeps n - 1 characters plus the sign. The trim below removes a space
    // left just before the sign and can make it shorter still.
    entry.truncate(footerPrintedChars - 1);
    return entry.trimmed() + u'…';
}

// The lines a footer entry may take, so that the band on every page leaves
// room for the body whatever the profile holds.
constexpr int footerEntryLines = 12;

pdf::Block layoutTop(const DocumentDesign& design, const QColor& accent) {
    if (design.layout == "band"_L1) return pdf::column({pdf::bar(26, accent), pdf::spacer(18)});
    if (design.layout == "minimal"_L1) return pdf::column({pdf::rule(16, 2, accent), pdf::spacer(12)});
    return pdf::spacer(0);
}

pdf::Block letterhead(const DocumentPdf& doc, const QImage& logo) {
    const Company& firm = doc.company;
    const pdf::TextStyle small{.size = 8.5, .color = DocumentPdf::muted};
    std::vector<pdf::Block> right;
    // With a logo on the left the firm's name would be missing from the letterhead, so it heads
    // the address on the right instead.
    if (!logo.isNull())
        right.push_back(pdf::text(firm.name, {.size = 11, .bold = true, .color = DocumentPdf::ink}, pdf::Align::right));
    for (const QString& line : firm.addressLines()) right.push_back(pdf::text(line, small, pdf::Align::right));
    if (!firm.vatId.trimmed().isEmpty()) right.push_back(pdf::text(u"UID: "_s + firm.vatId, small, pdf::Align::right));

    std::vector<pdf::RowItem> items;
    if (!logo.isNull()) {
        items.push_back(pdf::fixed(logoBoxWidth, pdf::image(logo, {logoBoxWidth, doc.document.design.logoSize})));
        items.push_back(pdf::flex(1, pdf::spacer(0)));
    } else {
        items.push_back(pdf::flex(1, pdf::text(firm.name, {.size = 17, .bold = true, .color = DocumentPdf::ink})));
    }
    if (!right.empty()) items.push_back(pdf::content(pdf::column(std::move(right))));
    return pdf::row(std::move(items), pdf::VAlign::top);
}

pdf::Block recipient(const DocumentPdf& doc) {
    std::vector<pdf::Block> blocks;
    const QString sender = senderLine(doc.company);
    if (doc.document.design.showSender && !sender.isEmpty()) {
        // The last argument holds the sender to one line, however long name and address are.
        blocks.push_back(pdf::text(sender, {.size = 7, .color = DocumentPdf::muted}, pdf::Align::left, 1));
        blocks.push_back(pdf::spacer(2));
        blocks.push_back(pdf::rule(4, 0.6, DocumentPdf::ruleTone));
        blocks.push_back(pdf::spacer(8));
    }
    // A customer record takes precedence over recipientFallback. With neither, the column stays
    // empty; the sheet on screen shows a dash there.
    if (const auto& c = doc.customer) {
        if (const QString salutation = c->salutation.trimmed(); !salutation.isEmpty())
            blocks.push_back(pdf::text(salutation));
        const QString display = c->displayName();
        blocks.push_back(pdf::text(display, {.bold = true}));
        // Printed only below a firm and only when it differs from the display name, so that no
        // name stands there twice.
        const QString person = c->personName();
        if (!c->firmName.trimmed().isEmpty() && !person.isEmpty() && person != display)
            blocks.push_back(pdf::text(person));
        if (const QString contact = c->contactPerson.trimmed(); !contact.isEmpty()) blocks.push_back(pdf::text(contact));
        for (const QString& line : c->addressLines()) blocks.push_back(pdf::text(line));
        if (!c->vatId.trimmed().isEmpty())
            blocks.push_back(pdf::text(u"UID: "_s + c->vatId, {.size = 8.5, .color = DocumentPdf::muted}));
    } else if (const QString fallback = doc.document.recipientFallback.trimmed(); !fallback.isEmpty()) {
        blocks.push_back(pdf::text(fallback, {.bold = true}));
    }
    return pdf::column(std::move(blocks));
}

pdf::Block facts(const DocumentPdf& doc) {
    std::vector<pdf::Block> blocks;
    for (const DocumentFact& fact : doc.document.facts) {
        blocks.push_back(pdf::row({pdf::flex(4, pdf::text(fact.label, {.size = 9, .color = DocumentPdf::muted})),
                                   pdf::flex(5, pdf::text(fact.value, {.size = 9, .bold = true, .color = DocumentPdf::ink},
                                                          pdf::Align::right))}));
        blocks.push_back(pdf::spacer(2.5));
    }
    return pdf::column(std::move(blocks));
}

pdf::Block positions(const DocumentPdf& doc) {
    // Widths, heading and rows each test this and add the VAT cell just before the amount: six
    // cells with it, five without. The three have to stay in step.
    const bool vat = doc.document.showVat;
    pdf::Table t{.lines = pdf::Table::Lines::rows,
                 .lineWidth = tableLineWidth,
                 .lineColor = DocumentPdf::ruleTone,
                 .cellPadding = {0, 7, 0, 7},
                 .headingPadding = {0, 0, 0, 6},
                 .headingRule = 0.8,
                 .headingRuleColor = DocumentPdf::ink,
                 .cellAlign = pdf::VAlign::top,
                 .headingAlign = pdf::VAlign::top,
                 .repeatHeading = false};
    // Shares of the width between the margins, so the table fits any paper size. With VAT they add
    // up to 13.6, without it to 12.5, and the other columns widen to fill the room.
    t.columns = {pdf::Width::flex(0.7), pdf::Width::flex(6.2), pdf::Width::flex(1.6), pdf::Width::flex(1.9)};
    if (vat) t.columns.push_back(pdf::Width::flex(1.1));
    t.columns.push_back(pdf::Width::flex(2.1));

    // Every cell but the last keeps a little room on its right, so that
    // right-aligned neighbours never run together ("SASIA ÇMIMI PËR NJËSI").
    const auto gap = [](std::vector<pdf::Block>& cells) {
        // The test is i + 1 < size() because size() - 1 would wrap around for an empty list. Call
        // this once per row and after its last cell is added, or a cell in the middle counts as
        // the last. The amount gets no padding and so ends flush with the totals below.
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) cells[i] = pdf::padded(cells[i], {0, 0, cellGap, 0});
    };
    const pdf::TextStyle heading{.size = 8, .bold = true};
    const DocumentColumns& c = doc.columns;
    t.heading = {pdf::text(c.number.toUpper(), heading), pdf::text(c.description.toUpper(), heading),
                 pdf::text(c.quantity.toUpper(), heading, pdf::Align::right),
                 pdf::text(c.unitPrice.toUpper(), heading, pdf::Align::right)};
    if (vat) t.heading.push_back(pdf::text(c.vat.toUpper(), heading, pdf::Align::right));
    t.heading.push_back(pdf::text(c.amount.toUpper(), heading, pdf::Align::right));
    gap(t.heading);

    const pdf::TextStyle cell{.size = 10};
    int index = 0;
    // Each line calls formatNumber and formatMoney, so both must be set before laying out: calling
    // an empty std::function throws std::bad_function_call.
    for (const DocumentLine& line : doc.document.lines) {
        std::vector<pdf::Block> row{
            pdf::text(QString::number(++index), cell),
            pdf::text(line.description, cell),
            pdf::text((doc.formatNumber(line.quantity) + u' ' + line.unit).trimmed(), cell, pdf::Align::right),
            pdf::text(doc.formatMoney(line.unitPrice), cell, pdf::Align::right),
        };
        // A missing rate prints a dash; a rate of 0 is a value and is printed as a number.
        if (vat)
            row.push_back(pdf::text(line.vatRate ? doc.formatNumber(*line.vatRate) + u" %"_s : u"—"_s, cell,
                                    pdf::Align::right));
        row.push_back(pdf::text(doc.formatMoney(line.amount), cell, pdf::Align::right));
        gap(row);
        t.rows.push_back(std::move(row));
    }
    return pdf::table(std::move(t));
}

pdf::Block totals(const DocumentPdf& doc) {
    std::vector<pdf::Block> blocks;
    for (const DocumentTotal& total : doc.document.totals) {
        pdf::TextStyle label{.size = 10, .color = DocumentPdf::muted};
        pdf::TextStyle amount{.size = 10};
        if (total.emphasis) {
            blocks.push_back(pdf::rule(16, 0.8, DocumentPdf::ink));
            // Replaces the whole style, so the label also changes from the muted tone to ink.
            label = {.size = 12, .bold = true, .color = DocumentPdf::ink};
            amount = {.size = 12, .bold = true};
        }
        blocks.push_back(pdf::padded(
            pdf::row({pdf::flex(1, pdf::text(total.label, label)),
                      pdf::content(pdf::text(doc.formatMoney(total.amount), amount, pdf::Align::right))}),
            {0, 3, 0, 3}));
    }
    return pdf::row({pdf::flex(1, pdf::spacer(0)), pdf::fixed(totalsWidth, pdf::column(std::move(blocks)))});
}

pdf::Block footer(const Company& company) {
    std::vector<pdf::RowItem> columns;
    // There are four items whatever the profile holds: an empty list becomes an empty spacer, so
    // the other columns do not move.
    for (const QStringList& entries : footerColumns(company)) {
        std::vector<pdf::Block> lines;
        for (const QString& entry : entries)
            lines.push_back(pdf::text(entry, {.size = 6.6, .color = DocumentPdf::muted}, pdf::Align::left,
                                      footerEntryLines));
        columns.push_back(pdf::flex(1, lines.empty() ? pdf::spacer(0) : pdf::column(std::move(lines))));
    }
    return pdf::column({pdf::rule(16, 0.6, DocumentPdf::ruleTone), pdf::row(std::move(columns), pdf::VAlign::top)});
}

}  // namespace

QString senderLine(const Company& company) {
    QStringList parts;
    // Blank parts are dropped before joining, so no separator stands next to nothing. With no name
    // and no address the result is empty, and the callers then leave out the sender line with its
    // rule.
    appendTrimmed(parts, company.name);
    for (const QString& line : company.addressLines()) appendTrimmed(parts, line);
    return parts.join(u" · "_s);
}

QList<QStringList> footerColumns(const Company& c) {
    QStringList firm, contact, bank, tax;
    appendTrimmed(firm, c.name);
    for (const QString& line : c.addressLines()) appendTrimmed(firm, line);
    appendTrimmed(contact, c.phone);
    appendTrimmed(contact, c.email);
    appendTrimmed(contact, c.website);
    appendTrimmed(bank, c.bankName);
    appendTrimmed(bank, c.iban, u"IBAN: "_s);
    appendTrimmed(bank, c.bic, u"BIC: "_s);
    appendTrimmed(tax, c.vatId, u"UID: "_s);
    appendTrimmed(tax, c.taxNumber, u"StNr.: "_s);
    appendTrimmed(tax, c.invoiceFooter);
    // Order and count are fixed, even when lists are empty: DocumentPaper's footer band reads
    // columns 1 to 3 by index.
    QList<QStringList> columns{firm, contact, bank, tax};
    // Cutting comes after labelling, so "IBAN: " and the other labels count towards the limit.
    for (QStringList& column : columns)
        for (QString& entry : column) entry = printedEntry(entry);
    return columns;
}

pdf::Document DocumentPdf::layout(const pdf::PageFormat& format) const {
    pdf::Document d;
    d.theme = pdfTheme();
    d.title = document.title;
    d.pageSize = format.size;
    // QMarginsF takes left, top, right, bottom.
    d.margins = QMarginsF(52, 46, 52, 44);

    // A logo that does not decode prints the firm's name, as no logo does.
    QImage logo;
    // The logo is dereferenced only after hasLogo() has agreed, so the order of the tests matters.
    if (document.design.showLogo && company.hasLogo()) logo = image::decodeBounded(*company.logo);
    const QColor accent = document.design.accentColor();

    const pdf::Block foot = footer(company);
    // Captures the block by value because the function is called after this local is gone. The
    // page info is not used: each page gets the same footer.
    d.footer = [foot](const pdf::PageInfo&) { return foot; };

    d.body = {
        layoutTop(document.design, accent),
        letterhead(*this, logo),
        pdf::spacer(28),
        pdf::row({pdf::flex(5, recipient(*this)), pdf::fixed(20, pdf::spacer(0)), pdf::flex(4, facts(*this))}),
        pdf::spacer(28),
        pdf::text(document.title, {.size = 16, .bold = true, .color = accent}),
    };
    // A blank intro adds neither its text nor the gap above it.
    if (const QString intro = document.intro.trimmed(); !intro.isEmpty()) {
        d.body.push_back(pdf::spacer(10));
        d.body.push_back(pdf::text(intro, {.size = 10}));
    }
    d.body.push_back(pdf::spacer(16));
    d.body.push_back(positions(*this));
    d.body.push_back(pdf::spacer(14));
    d.body.push_back(totals(*this));
    d.body.push_back(pdf::spacer(20));
    for (const QString& note : document.notes) {
        d.body.push_back(pdf::text(note, {.size = 10}));
        d.body.push_back(pdf::spacer(8));
    }
    return d;
}

// The coroutine keeps its own copy of `format` but only a pointer to the object. Once it has
// suspended the object may be gone, so no field may be read after the layout.
QCoro::Task<QByteArray> DocumentPdf::build(pdf::PageFormat format) const {
    // Laid out before the first suspension, while `this` is surely alive.
    auto written = pdf::writePdfInBackground(layout(format));
    co_return co_await std::move(written);
}

QCoro::Task<bool> DocumentPdf::printIt(QWidget* parent, pdf::PrintDialog& dialog) const {
    // Pages are laid out only when the paper is known, and by then the caller may have dropped the
    // object, so the callback carries its own copy. `dialog` is not copied and must live until the
    // task is done.
    const DocumentPdf self = *this;
    auto printed = pdf::printDocument(dialog, parent, fileName,
                                      [self](const pdf::PageFormat& format) { return self.layout(format); });
    co_return co_await std::move(printed);
}

QCoro::Task<bool> DocumentPdf::printIt(QWidget* parent) const {
    // The dialog lives in this coroutine's frame, and awaiting the inner task keeps that frame
    // until printing ends. Returning the inner task without awaiting it would destroy the dialog
    // while it is still in use.
    pdf::SystemPrintDialog dialog;
    // QCoro tasks start running when called, so the inner call copies the object before anything
    // suspends.
    auto printed = printIt(parent, dialog);
    co_return co_await std::move(printed);
}
