#pragma once

#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "pdf/block.h"
#include "pdf/document.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// The page template shared by the printed work log and hour report: the
// firm (logo, name, the report's title) at the left of every page's header
// and two lines about the report at its right, a grey rule under it; the
// print date and "n / N" in every page's footer; and the grey-ruled table
// with its heading repeated on every page.
namespace report_page {

inline const QColor labelGrey{0xFF616161};
inline const QColor footerGrey{0xFF757575};
inline const QColor lineGrey{0xFFBDBDBD};
inline const QColor headingGrey{0xFFEEEEEE};

// The firm's logo when it has one that can be read, else a null image.
QImage logoOf(const Company& company);

// The header: [logo 34 x 34, 12 space] firm name (14 bold) over `title`
// (9 grey) | `rightTitle` (12 bold) over `rightSubtitle` (9 grey), right
// aligned; then 8 space, a 1 grey line and 14 space.
pdf::Block header(const Company& company, const QImage& logo, const QString& title, const QString& rightTitle,
                  const QString& rightSubtitle);

// Sets the document's header and its footer: "Gedruckt am <today>" left,
// "n / N" right, both 8 grey.
void applyTemplate(pdf::Document& document, pdf::Block header, const AppL10n& l10n, const QString& languageCode);

// A table in the reports' style: a 0.5 grey grid, 5 inside every cell, the
// heading (9 bold, centred) on grey and repeated on every page, body cells
// aligned top left.
pdf::Table table(std::vector<pdf::Width> columns, const QStringList& headings);

}  // namespace report_page
