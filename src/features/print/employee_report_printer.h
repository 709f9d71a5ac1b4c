#pragma once

#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/employees/domain/worked_days.h"
#include "pdf/print_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QWidget;

// The printed hour report of one employee: a portrait page flow with the
// firm and the employee on top of every page, one table row per worked
// shift and a total line. Stateless; it changes no data.
class EmployeeReportPrinter {
public:
    struct Input {
        Company company;
        QList<WorkedDay> days;  // in the order to print
        QString fullName;
        AppL10n l10n;
        QString languageCode;   // the locale of dates and weekday names
        QString periodLabel;
        int totalMinutes = 0;   // printed as given
    };

    // The report laid out for `format` as it is (normally portrait). Throws
    // pdf::FontLoadError when the fonts cannot be loaded.
    pdf::Document layout(const Input& input, const pdf::PageFormat& format) const;
    // The report as PDF bytes, written off the UI thread.
    QCoro::Task<QByteArray> build(const Input& input, const pdf::PageFormat& format) const;

    // Opens the print dialog for a document named the full name + ".pdf"
    // and prints the report laid out for the paper the user chose. Answers
    // whether it was printed (false when cancelled).
    QCoro::Task<bool> printReport(const Company& company, const QList<WorkedDay>& days, const QString& fullName,
                                  const AppL10n& l10n, const QString& languageCode, const QString& periodLabel,
                                  int totalMinutes, QWidget* parent, pdf::PrintDialog& dialog) const;

    static QString documentName(const QString& fullName);
};
