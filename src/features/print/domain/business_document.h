#pragma once

#include "features/print/domain/document_design.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A quote or an invoice in printable form: every text already in the
// reader's language, every amount already computed. The PDF and the
// on-screen paper only lay it out and format the numbers.

// A label/value pair beside the recipient ("Rechnungsdatum" / "05.03.2027").
struct DocumentFact {
    QString label;
    QString value;  // already formatted

    bool operator==(const DocumentFact&) const = default;
};

// One row of the positions table.
struct DocumentLine {
    QString description;  // may hold line breaks
    double quantity = 0;
    QString unit;
    double unitPrice = 0;            // euros
    std::optional<double> vatRate;   // percent; none prints no rate
    double amount = 0;               // euros, rounded to cents by the builder

    bool operator==(const DocumentLine&) const = default;
};

// One row of the totals block.
struct DocumentTotal {
    QString label;  // complete, the rate included where there is one
    double amount = 0;  // negative for a discount
    bool emphasis = false;  // only the grand total

    bool operator==(const DocumentTotal&) const = default;
};

// The headings of the positions table.
struct DocumentColumns {
    QString number;
    QString description;
    QString quantity;
    QString unitPrice;
    QString vat;
    QString amount;

    bool operator==(const DocumentColumns&) const = default;
};

struct BusinessDocument {
    QString title;  // the kind of document and its number
    DocumentDesign design;
    QString intro;  // blank: none
    QList<DocumentFact> facts;
    QList<DocumentLine> lines;
    QList<DocumentTotal> totals;
    QStringList notes;  // paragraphs under the totals
    bool showVat = false;  // the positions table has a VAT column
    QString recipientFallback;  // the recipient when no customer record is given

    bool operator==(const BusinessDocument&) const = default;
};
