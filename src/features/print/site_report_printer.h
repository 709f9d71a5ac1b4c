#pragma once

#include "core/l10n/app_l10n.h"
#include "features/columns/domain/custom_column.h"
#include "features/company/domain/company.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "pdf/print_service.h"
#include "state/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QWidget;

// The printed month of one building site: a landscape work log with the
// firm and the site on top of every page, one table row per entry (every
// person's times, the description, the firm's custom columns) and the
// month's total worked time. Stateless; it changes no data.
class SiteReportPrinter {
public:
    // What one work log is made of; `languageCode` names the locale of the
    // dates, weekday and month names.
    struct Input {
        QList<CustomColumn> columns;  // in the order to print
        Company company;
        QList<WorkEntry> entries;     // in the order to print
        AppL10n l10n;
        QString languageCode;
        Site site;
    };

    // The work log laid out for `format` turned to landscape. Throws
    // pdf::FontLoadError when the fonts cannot be loaded.
    pdf::Document layout(const Input& input, const pdf::PageFormat& format) const;

    // The work log as PDF bytes, written off the UI thread.
    QCoro::Task<QByteArray> build(const QList<CustomColumn>& columns, const Company& company,
                                  const QList<WorkEntry>& entries, const pdf::PageFormat& format,
                                  const AppL10n& l10n, const QString& languageCode, const Site& site) const;

    // Opens the print dialog for a document named the site's name + ".pdf"
    // and prints the work log laid out for the paper the user chose.
    // Answers whether it was printed; throws what laying out or printing throws.
    QCoro::Task<bool> printSiteReport(const QList<CustomColumn>& columns, const Company& company,
                                      const QList<WorkEntry>& entries, const AppL10n& l10n,
                                      const QString& languageCode, const Site& site, QWidget* parent,
                                      pdf::PrintDialog& dialog) const;
    QCoro::Task<bool> printSiteReport(const QList<CustomColumn>& columns, const Company& company,
                                      const QList<WorkEntry>& entries, const AppL10n& l10n,
                                      const QString& languageCode, const Site& site,
                                      QWidget* parent = nullptr) const;

    // The document's name for printing and sharing.
    static QString documentName(const Site& site);
};

// The app's one work log printer; kept for the whole run.
extern const state::Provider<SiteReportPrinter> siteReportPrinterProvider;
