/*
 * Supplies the parts the printed reports have in common: the logo, the page header, the footer and
 * an empty table in the shared style. A report builds its header from the logo, passes it to
 * applyTemplate() and fills the rows of the table itself. Header and footer are stored in the
 * document as functions that are called with the page's information.
 */
#include "features/print/report_page.h"

#include "core/utils/date_format.h"
#include "image/decode.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace report_page {

namespace {
constexpr double cellPadding = 5;
}

// The check comes first because the logo is dereferenced below it. Callers need no error path,
// since header() accepts a null image.
QImage logoOf(const Company& company) {
    if (!company.hasLogo()) return {};
    // Bounded as photos are: a picture that declares too many pixels prints no logo.
    return image::decodeBounded(*company.logo);
}

pdf::Block header(const Company& company, const QImage& logo, const QString& title, const QString& rightTitle,
                  const QString& rightSubtitle) {
    std::vector<pdf::RowItem> items;
    // Without a logo the gap is left out too, so the firm's name starts at the left margin.
    if (!logo.isNull()) {
        items.push_back(pdf::fixed(34, pdf::image(logo, {34, 34})));
        items.push_back(pdf::fixed(12, pdf::spacer(0)));
    }
    // The flexible column takes the width left over, which pushes the report's two lines to the
    // right edge.
    items.push_back(pdf::flex(1, pdf::column({pdf::text(company.name, {.size = 14, .bold = true}),
                                              pdf::text(title, {.size = 9, .color = labelGrey})})));
    items.push_back(pdf::content(
        pdf::column({pdf::text(rightTitle, {.size = 12, .bold = true}, pdf::Align::right),
                     pdf::text(rightSubtitle, {.size = 9, .color = labelGrey}, pdf::Align::right)})));
    return pdf::column({pdf::row(std::move(items), pdf::VAlign::center), pdf::spacer(8), pdf::bar(1, lineGrey),
                        pdf::spacer(14)});
}

void applyTemplate(pdf::Document& document, pdf::Block header, const AppL10n& l10n, const QString& languageCode) {
    // The function owns the block and hands out a copy, so it can be called once per page.
    document.header = [header = std::move(header)](const pdf::PageInfo&) { return header; };
    // The date is fixed here and not in the footer function, so the pages of one document agree
    // even when midnight passes during printing.
    const QString printed = l10n.pick(u"Gedruckt am "_s, u"Printed on "_s, u"Printuar më "_s) +
                            formatShortDateFor(languageCode, QDate::currentDate());
    // Page number and count are known only when the pages are made, so this part is formatted on
    // each call: page 2 of 5 gives "2 / 5".
    document.footer = [printed](const pdf::PageInfo& page) {
        const pdf::TextStyle small{.size = 8, .color = footerGrey};
        return pdf::row({pdf::flex(1, pdf::text(printed, small)),
                         pdf::content(pdf::text(u"%1 / %2"_s.arg(page.number).arg(page.count), small,
                                                pdf::Align::right))});
    };
}

// Returns the table without rows. Headings and widths must match in number and order, and the
// caller adds its cells in the same order.
pdf::Table table(std::vector<pdf::Width> columns, const QStringList& headings) {
    pdf::Table t{.columns = std::move(columns),
                 .lines = pdf::Table::Lines::grid,
                 .lineWidth = 0.5,
                 .lineColor = lineGrey,
                 .cellPadding = {cellPadding, cellPadding, cellPadding, cellPadding},
                 .headingPadding = {cellPadding, cellPadding, cellPadding, cellPadding},
                 .headingBackground = headingGrey,
                 .cellAlign = pdf::VAlign::top,
                 .headingAlign = pdf::VAlign::center,
                 .repeatHeading = true};
    for (const QString& heading : headings)
        t.heading.push_back(pdf::text(heading, {.size = 9, .bold = true}, pdf::Align::center));
    return t;
}

}  // namespace report_page
