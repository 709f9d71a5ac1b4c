#pragma once

#include "features/company/domain/company.h"
#include "features/customers/domain/customer.h"
#include "features/print/domain/business_document.h"
#include "pdf/document.h"
#include "pdf/print_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// A quote or invoice laid out as PDF pages: letterhead (logo or firm name)
// with the firm's address, the sender line and the recipient beside the
// facts, the title and intro, the positions table (breaking between rows),
// the totals, the notes, and the firm's footer on every page. Holds nothing
// beyond its fields and writes only PDF bytes.
struct DocumentPdf {
    using Format = std::function<QString(double)>;

    BusinessDocument document;
    Company company;
    std::optional<Customer> customer;  // none: the document's recipientFallback
    DocumentColumns columns;
    QString fileName;    // "rechnung-<number>.pdf" / "angebot-<number>.pdf", made by the caller
    Format formatMoney;  // formatPrice in the reader's language
    Format formatNumber;  // the language's plain decimals (grouped, at most three decimals)

    // The pages for `format`'s paper size; the margins are always 46 (top),
    // 44 (bottom) and 52 (left and right). Throws pdf::FontLoadError when the
    // fonts cannot be loaded.
    pdf::Document layout(const pdf::PageFormat& format) const;

    // The PDF bytes, written off the UI thread.
    QCoro::Task<QByteArray> build(pdf::PageFormat format) const;

    // Opens the print dialog for a job named by the (sanitised) file name and
    // prints on the paper chosen. Answers whether it was printed; throws what
    // laying out or printing throws.
    QCoro::Task<bool> printIt(QWidget* parent, pdf::PrintDialog& dialog) const;
    QCoro::Task<bool> printIt(QWidget* parent = nullptr) const;

    // The fixed tones of the page besides the design's accent.
    static const QColor ink;
    static const QColor muted;
    static const QColor ruleTone;
};

// "{name} · {address line} · ..." of the firm: its trimmed name and address
// lines, empty parts left out.
QString senderLine(const Company& company);

// The four footer columns: name and address; phone, e-mail, website; bank,
// "IBAN: ...", "BIC: ..."; "UID: ...", "StNr.: ...", the invoice footer.
// Every value trimmed, empty ones left out (a column may be empty), each cut
// with "…" after footerPrintedChars.
QList<QStringList> footerColumns(const Company& company);
