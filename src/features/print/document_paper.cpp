/*
 * Shows a quote or invoice as a sheet of paper in a widget, built from the same kind of blocks as
 * the PDF but with its own sizes. setContent turns the values into two block trees, body and
 * footer, lays both out once at the sheet's natural width and keeps the results with the sheet's
 * height. paintEvent only scales and paints these kept layouts, so resizing never breaks lines
 * anew. Sender line, footer columns and colours come from document_pdf, so they match the print.
 * Until setContent has run, the widget paints an empty white sheet of the minimum height.
 */
#include "features/print/document_paper.h"

#include "core/utils/money_format.h"
#include "features/print/document_builders.h"
#include "features/print/document_pdf.h"
#include "features/print/pdf_theme.h"
#include "image/decode.h"
#include "pdf/layout.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Inside the sheet's margins.
constexpr double marginLeft = 64;
constexpr double marginTop = 56;
constexpr double marginRight = 64;
constexpr double marginBottom = 48;
// 794 - 64 - 64 = 666. Body and footer are both laid out to this width, so changing a side margin
// moves line breaks too.
constexpr double contentWidth = DocumentPaper::sheetWidth - marginLeft - marginRight;
// Free below the content for the footer band, unless the band needs more.
constexpr double footerRoom = 80;

// Functions rather than copied constants: DocumentPdf's colours are initialised in another source
// file, and a namespace constant here could read them before that has happened.
const QColor& ink() { return DocumentPdf::ink; }
const QColor& muted() { return DocumentPdf::muted; }
const QColor& ruleTone() { return DocumentPdf::ruleTone; }

// Two decimals with ".", none when whole.
struct Paper {
    // References only, so a Paper must not outlive the values it was made from; setContent keeps
    // it as a local beside its own parameters.
    const BusinessDocument& doc;
    const Company& company;
    const std::optional<Customer>& customer;
    const DocumentColumns& columns;
    const AppL10n& l10n;

    QString money(double amount) const { return formatPrice(l10n, amount); }

    // The band's sizes are the PDF's times about 4/3, the step from 72 to 96 dpi: 26 becomes 35
    // and 18 becomes 24. A layout name other than these two adds nothing above the letterhead.
    pdf::Block layoutTop(const QColor& accent) const {
        if (doc.design.layout == "band"_L1) return pdf::column({pdf::bar(35, accent), pdf::spacer(24)});
        if (doc.design.layout == "minimal"_L1) return pdf::column({pdf::rule(16, 2, accent), pdf::spacer(16)});
        return pdf::spacer(0);
    }

    // Whether `logo` is null decides where the firm's name goes: beside a picture it heads the
    // address on the right, without one it stands large on the left.
    pdf::Block letterhead(const QImage& logo) const {
        const pdf::TextStyle small{.size = 9, .color = muted(), .lineHeight = 1.35};
        std::vector<pdf::Block> right;
        if (!logo.isNull())
            right.push_back(pdf::text(company.name, {.size = 13, .bold = true, .color = ink()}, pdf::Align::right));
        for (const QString& line : company.addressLines()) right.push_back(pdf::text(line, small, pdf::Align::right));
        if (!company.vatId.trimmed().isEmpty())
            right.push_back(pdf::text(u"UID: "_s + company.vatId, small, pdf::Align::right));

        std::vector<pdf::RowItem> items;
        if (!logo.isNull()) {
            // The PDF's logo box, 180 by logoSize, enlarged by the same 4/3: 180 becomes 240, and
            // a logoSize of 60 becomes 79.8.
            items.push_back(pdf::fixed(240, pdf::image(logo, {240, doc.design.logoSize * 1.33}, pdf::Align::left)));
            items.push_back(pdf::flex(1, pdf::spacer(0)));
        } else {
            const QString name = company.name.trimmed().isEmpty() ? u"—"_s : company.name;
            items.push_back(pdf::flex(1, pdf::text(name, {.size = 21, .bold = true, .color = ink()})));
        }
        if (!right.empty()) items.push_back(pdf::content(pdf::column(std::move(right))));
        return pdf::row(std::move(items), pdf::VAlign::top);
    }

    // After the fixed gap of 24, 642 of the 666 remain and are shared 5 to 4: about 357 for the
    // recipient and 285 for the facts.
    pdf::Block addressAndFacts() const {
        std::vector<pdf::Block> left;
        const QString sender = senderLine(company);
        if (doc.design.showSender && !sender.isEmpty()) {
            left.push_back(pdf::text(sender, {.size = 7.5, .color = muted()}, pdf::Align::left, 1));
            left.push_back(pdf::spacer(3));
            left.push_back(pdf::bar(0.7, ruleTone()));
            left.push_back(pdf::spacer(12));
        }
        const pdf::TextStyle line{.size = 11, .color = ink(), .lineHeight = 1.4};
        // Without a customer the document's own text stands in, or a dash when that is blank, so
        // this branch never leaves the address place empty.
        if (!customer) {
            const QString fallback = doc.recipientFallback.trimmed().isEmpty() ? u"—"_s : doc.recipientFallback;
            left.push_back(pdf::text(fallback, {.size = 11, .bold = true, .color = ink(), .lineHeight = 1.4}));
        } else {
            const Customer& c = *customer;
            if (const QString salutation = c.salutation.trimmed(); !salutation.isEmpty())
                left.push_back(pdf::text(salutation, line));
            const QString display = c.displayName();
            left.push_back(pdf::text(display, {.size = 11, .bold = true, .color = ink(), .lineHeight = 1.4}));
            // The person gets a separate line only below a firm, and only when the text differs
            // from the display name; otherwise the same name could stand there twice.
            const QString person = c.personName();
            if (!c.firmName.trimmed().isEmpty() && !person.isEmpty() && person != display)
                left.push_back(pdf::text(person, line));
            if (const QString contact = c.contactPerson.trimmed(); !contact.isEmpty())
                left.push_back(pdf::text(contact, line));
            for (const QString& address : c.addressLines()) left.push_back(pdf::text(address, line));
            if (!c.vatId.trimmed().isEmpty()) {
                left.push_back(pdf::spacer(6));
                left.push_back(pdf::text(u"UID: "_s + c.vatId, {.size = 9, .color = muted(), .lineHeight = 1.35}));
            }
        }
        std::vector<pdf::Block> facts;
        for (const DocumentFact& fact : doc.facts) {
            facts.push_back(pdf::row({pdf::flex(4, pdf::text(fact.label, {.size = 9.5, .color = muted()})),
                                      pdf::flex(5, pdf::text(fact.value, {.size = 9.5, .color = ink()},
                                                             pdf::Align::right))}));
            facts.push_back(pdf::spacer(3));
        }
        return pdf::row({pdf::flex(5, pdf::column(std::move(left))), pdf::fixed(24, pdf::spacer(0)),
                         pdf::flex(4, pdf::column(std::move(facts)))});
    }

    pdf::Block title(const QColor& accent) const {
        std::vector<pdf::Block> blocks{pdf::text(doc.title, {.size = 19, .bold = true, .color = accent})};
        // A blank intro adds neither its text nor the gap above it.
        if (const QString intro = doc.intro.trimmed(); !intro.isEmpty()) {
            blocks.push_back(pdf::spacer(10));
            blocks.push_back(pdf::text(intro, {.size = 10.5, .color = ink(), .lineHeight = 1.35}));
        }
        return pdf::column(std::move(blocks));
    }

    pdf::Block positions() const {
        // Decides in three places: widths, heading and rows. Each puts the VAT cell just before
        // the amount, giving six cells with it and five without. A column changed in one place has
        // to change in all three, or cells end up under the wrong heading.
        const bool vat = doc.showVat;
        // Without this room on the right, right-aligned texts could touch the next column. The
        // last cell gets it as well.
        const auto cell = [](pdf::Block block) { return pdf::padded(std::move(block), {0, 0, 8, 0}); };
        pdf::Table t{.lines = pdf::Table::Lines::rows,
                     .lineWidth = 1,
                     .lineColor = ruleTone(),
                     .cellPadding = {0, 8, 0, 8},
                     .headingPadding = {0, 0, 0, 6},
                     .headingRule = 0.9,
                     .headingRuleColor = ink(),
                     .cellAlign = pdf::VAlign::top,
                     .headingAlign = pdf::VAlign::top};
        // Shares, not widths. With VAT they add up to 88 and the description gets 34/88 of 666,
        // about 257; without VAT they add up to 79 and it gets about 287.
        t.columns = {pdf::Width::flex(4), pdf::Width::flex(34), pdf::Width::flex(11), pdf::Width::flex(14)};
        if (vat) t.columns.push_back(pdf::Width::flex(9));
        t.columns.push_back(pdf::Width::flex(16));

        const pdf::TextStyle heading{.size = 8, .bold = true, .color = ink()};
        t.heading = {cell(pdf::text(columns.number, heading)), cell(pdf::text(columns.description, heading)),
                     cell(pdf::text(columns.quantity, heading, pdf::Align::right)),
                     cell(pdf::text(columns.unitPrice, heading, pdf::Align::right))};
        if (vat) t.heading.push_back(cell(pdf::text(columns.vat, heading, pdf::Align::right)));
        t.heading.push_back(cell(pdf::text(columns.amount, heading, pdf::Align::right)));

        const pdf::TextStyle body{.size = 10.5, .color = ink(), .lineHeight = 1.35};
        const pdf::TextStyle small{.size = 9, .color = muted(), .lineHeight = 1.35};
        int index = 0;
        for (const DocumentLine& line : doc.lines) {
            const QString description = line.description.trimmed().isEmpty() ? u"—"_s : line.description.trimmed();
            // Rows are numbered from 1 by their place in doc.lines. Trimming the quantity text
            // drops the space left over when a line has no unit, so 3 without a unit prints "3".
            std::vector<pdf::Block> row{
                cell(pdf::text(QString::number(++index), small)),
                cell(pdf::text(description, body)),
                cell(pdf::text((documentNumberText(line.quantity) + u' ' + line.unit).trimmed(), body, pdf::Align::right)),
                cell(pdf::text(money(line.unitPrice), body, pdf::Align::right)),
            };
            // A missing rate prints a dash, while a rate of 0 is a value and prints "0 %".
            if (vat)
                row.push_back(cell(pdf::text(line.vatRate ? documentNumberText(*line.vatRate) + u" %"_s : u"—"_s, small,
                                             pdf::Align::right)));
            row.push_back(cell(pdf::text(money(line.amount), {.size = 10.5, .bold = true, .color = ink(),
                                                               .lineHeight = 1.35},
                                         pdf::Align::right)));
            t.rows.push_back(std::move(row));
        }
        return pdf::table(std::move(t));
    }

    pdf::Block totals() const {
        std::vector<pdf::Block> blocks;
        for (const DocumentTotal& total : doc.totals) {
            pdf::TextStyle label{.size = 10.5, .color = ink(), .lineHeight = 1.35};
            pdf::TextStyle amount{.size = 10.5, .color = ink(), .lineHeight = 1.35};
            if (total.emphasis) {
                blocks.push_back(pdf::spacer(6));
                blocks.push_back(pdf::bar(0.9, ink()));
                blocks.push_back(pdf::spacer(6));
                label.bold = true;
                // Replaces the whole style, so the 1.35 line height goes back to the default too.
                // The label keeps its size of 10.5, which is why the row is centred vertically.
                amount = {.size = 14, .bold = true, .color = ink()};
            }
            blocks.push_back(pdf::padded(pdf::row({pdf::flex(1, pdf::text(total.label, label)),
                                                   pdf::content(pdf::text(money(total.amount), amount,
                                                                          pdf::Align::right))},
                                                  pdf::VAlign::center),
                                         {0, 3, 0, 3}));
        }
        // The empty flexible item takes the other 366 and so pushes the totals to the right edge.
        return pdf::row({pdf::flex(1, pdf::spacer(0)), pdf::fixed(300, pdf::column(std::move(blocks)))});
    }

    pdf::Block notes() const {
        std::vector<pdf::Block> blocks;
        for (const QString& note : doc.notes) {
            blocks.push_back(pdf::text(note, {.size = 10.5, .color = ink(), .lineHeight = 1.35}));
            blocks.push_back(pdf::spacer(8));
        }
        return pdf::column(std::move(blocks));
    }

    // None when the firm gives nothing beyond its name and address.
    pdf::Block footerBand() const {
        // Column 0 holds name and address, which the letterhead already shows, so it does not
        // count in the test below. The indexes rely on footerColumns returning four lists in a
        // fixed order.
        const QList<QStringList> columns = footerColumns(company);
        if (columns[1].isEmpty() && columns[2].isEmpty() && columns[3].isEmpty()) return nullptr;
        std::vector<pdf::RowItem> items;
        for (const QStringList& entries : columns) {
            std::vector<pdf::Block> lines;
            for (const QString& entry : entries)
                lines.push_back(pdf::text(entry, {.size = 7.6, .color = muted(), .lineHeight = 1.45}));
            // An empty column still takes its quarter, so the others keep their places.
            items.push_back(pdf::flex(1, lines.empty() ? pdf::spacer(0) : pdf::column(std::move(lines))));
        }
        return pdf::column({pdf::bar(0.7, ruleTone()), pdf::spacer(10), pdf::row(std::move(items))});
    }
};

// The device the sheet is measured on: one unit one pixel (72 dpi).
const QImage& measuringDevice() {
    // Built on first use and kept until the program ends, so the pointer handed to the layout
    // stays valid. 2835 dots per metre times 0.0254 gives 72.009 dpi.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return image;
}

}  // namespace

DocumentPaper::DocumentPaper(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

DocumentPaper::~DocumentPaper() = default;

void DocumentPaper::setContent(BusinessDocument document, Company company, std::optional<Customer> customer,
                               DocumentColumns columns, AppL10n l10n) {
    // Only the document and the finished layouts are kept. A changed profile, customer or language
    // therefore shows only after another call.
    document_ = document;
    const Paper paper{document, company, customer, columns, l10n};
    // A logo that does not decode shows the firm's name, as no logo does.
    QImage logo;
    if (document.design.showLogo && company.hasLogo()) logo = image::decodeBounded(*company.logo);
    const QColor accent = document.design.accentColor();

    const pdf::Block body = pdf::column({
        paper.layoutTop(accent),
        paper.letterhead(logo),
        pdf::spacer(34),
        paper.addressAndFacts(),
        pdf::spacer(34),
        paper.title(accent),
        pdf::spacer(18),
        paper.positions(),
        pdf::spacer(16),
        paper.totals(),
        pdf::spacer(22),
        paper.notes(),
    });
    const pdf::Block footer = paper.footerBand();

    // Measured on the fixed device instead of this widget, so that line breaks and heights depend
    // neither on the screen nor on the current width.
    pdf::detail::Env env(pdfTheme(), &measuringDevice());
    content_ = body->layout(env, contentWidth);
    footer_ = footer ? footer->layout(env, contentWidth) : nullptr;
    // The footer band's own height is kept free, so a long footer never
    // covers the notes.
    const double reserved = std::max(footerRoom, footer_ ? footer_->height() + 16 : 0.0);
    // Without a footer, a body of 900 needs 56 + 900 + 80 + 48 = 1084 and gets the minimum of
    // 1123, while a body of 1000 gets 1184. A footer 100 high reserves 116 instead of 80.
    sheetHeight_ = std::max(minimumSheetHeight, marginTop + content_->height() + reserved + marginBottom);
    // The size hint may have changed, so the parent layout has to ask again; update() alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

double DocumentPaper::scale() const { return std::clamp(width() / sheetWidth, 0.0, 1.0); }

// Works on the width asked about, not the current one, so it repeats the clamp of scale(); the two
// must stay alike or the sheet no longer fits its height. At 397 the scale is 0.5, and 561.5 is
// rounded up to 562 so that the lower edge is not cut.
int DocumentPaper::heightForWidth(int width) const {
    const double s = std::clamp(width / sheetWidth, 0.0, 1.0);
    return int(std::ceil(sheetHeight_ * s));
}

QSize DocumentPaper::sizeHint() const { return {int(sheetWidth), int(std::ceil(sheetHeight_))}; }

void DocumentPaper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = scale();
    if (s <= 0) return;
    // Done before scaling, so the offset is in widget pixels: 103 at a width of 1000, and 0 below
    // 794, where the sheet fills the width.
    painter.translate((width() - sheetWidth * s) / 2, 0);
    painter.scale(s, s);

    const QRectF sheet(0, 0, sheetWidth, sheetHeight_);
    // A soft shadow 6 below the sheet, fading over 24.
    for (int i = 0; i < 8; ++i) {
        // Eight shapes with spreads from 3 to 24 lie on top of each other, each reaching half its
        // spread beyond the sheet. Close to the sheet they all add up, further out fewer do, which
        // makes the fade. 0x1A / 8 is an integer division, so each layer has an alpha of 3.
        const double spread = 24.0 * (i + 1) / 8;
        QPainterPath shadow;
        shadow.addRoundedRect(sheet.translated(0, 6).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                              4 + spread / 2, 4 + spread / 2);
        painter.fillPath(shadow, QColor(0x0B, 0x12, 0x20, 0x1A / 8));
    }
    QPainterPath paper;
    paper.addRoundedRect(sheet, 4, 4);
    painter.fillPath(paper, Qt::white);

    pdf::detail::Canvas canvas(painter, 1.0);
    if (content_) content_->paint(canvas, QPointF(marginLeft, marginTop));
    // Placed upwards from the bottom margin, so a short document still has its footer at the foot
    // of the sheet. As setContent reserved at least the footer's height plus 16, that much stays
    // free below the body.
    if (footer_) footer_->paint(canvas, QPointF(marginLeft, sheetHeight_ - marginBottom - footer_->height()));
}
