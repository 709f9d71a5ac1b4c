#pragma once

#include "core/l10n/app_l10n.h"
#include "core/utils/guarded_controller.h"
#include "features/company/domain/company.h"
#include "features/customers/domain/customer.h"
#include "features/invoices/domain/invoice.h"
#include "features/print/document_pdf.h"

#include <QDate>

#include <exception>
#include <optional>
#include <stdexcept>

// A new invoice (or a changed number) may not take a number another invoice
// of the firm already has.
class InvoiceNumberTakenError : public std::runtime_error {
public:
    InvoiceNumberTakenError(QString number, QString nextFree);
    // The number asked for, trimmed.
    const QString& number() const { return number_; }
    // The next free number of the current year, with the firm's prefix.
    const QString& nextFree() const { return nextFree_; }

private:
    QString number_;
    QString nextFree_;
};

// The taken number behind `error`, or none for any other failure.
std::optional<InvoiceNumberTakenError> invoiceNumberTaken(const std::exception_ptr& error);
// What the user reads about it.
QString invoiceNumberTakenText(const AppL10n& l10n, const InvoiceNumberTakenError& taken);

// The writes of the invoice screens. Each runs guarded (see
// GuardedController) and reads the store when it runs.
class InvoicesController : public GuardedController {
public:
    // Stores the invoice, stamped with the current author (the signed-in
    // name, else this device's name) when it has none yet, then remembers
    // the materials of its positions. The saved invoice, or none on failure.
    // A new invoice, or a changed number, whose number another stored
    // invoice has is refused with InvoiceNumberTakenError (read from the
    // store at that moment); an unchanged stored number is never checked.
    // With `loaded` (the stored invoice an editor started from) only the
    // editor's changes are written (InvoicesRepository::saveEdited).
    QCoro::Task<std::optional<Invoice>> save(Invoice invoice, std::optional<Invoice> loaded = std::nullopt);
    // Writes only the status; marking paid also sets the paid date to today
    // (another status keeps an earlier paid date). True when saved.
    QCoro::Task<bool> updateStatus(Invoice invoice, InvoiceStatus status);
    // Saves a new draft with the invoice's customer, texts, terms and lines
    // (new ids), dated today, under `number`, in the default design and
    // without due date, service period or paid date.
    QCoro::Task<std::optional<Invoice>> duplicate(Invoice invoice, QString number);
    // Mails the invoice's PDF (built on A4) to its customer's address through
    // the hosted service's function "send-invoice" (on the in-memory backend
    // nothing is sent, see documentMailLeavesProvider); a draft then becomes
    // sent (only its status is written). False at once, with no change of
    // state, when the customer has no
    // address or the firm's profile is not there. A refused call fails with
    // "send failed"; a failed status save after the mail went out fails with
    // a text saying so in the user's language.
    QCoro::Task<bool> sendByEmail(Invoice invoice, QString message, DocumentPdf pdf, QString subject);
};

// Whether a mailed invoice or quote leaves the machine: on the hosted
// backend only. The in-memory one makes the PDF and sends nothing, as it
// sends no invitation.
extern const state::Provider<bool> documentMailLeavesProvider;

extern const state::NotifierProvider<InvoicesController> invoicesControllerProvider;

// The draft of a new invoice numbered `number`: dated today in the current
// month (`today`), else the 1st of that month, due 14 calendar days later
// (an explicit due date), with one empty position ("Stk", 20 % VAT).
Invoice emptyInvoice(const QString& footerText, bool isSmallBusiness, int month, const QString& number, int year,
                     QDate today = QDate::currentDate());

// The invoice's PDF renderer in the reader's language, named
// "rechnung-{number}.pdf" (made safe as a file name).
DocumentPdf invoicePdf(const AppL10n& l10n, const Company& company, const std::optional<Customer>& customer,
                       const Invoice& invoice);

// "rechnung-{number}.pdf", made safe as a file name.
QString invoiceFileName(const Invoice& invoice);

// The body of the hosted function "send-invoice" that mails a document.
QJsonObject sendDocumentBody(const QString& to, const QString& subject, const QString& message,
                             const QString& fileName, const QByteArray& pdf);
