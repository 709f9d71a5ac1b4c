/*
 * Carries out the writes behind the invoice screens and builds what they need: new drafts, the PDF
 * and the mail body. The controller's methods wrap their work in a guarded task and hand its
 * outcome back as a bool or an optional invoice. Saving checks the number, stores the invoice and
 * then remembers its materials; duplicating makes a fresh draft and takes the same path. Mailing
 * builds the PDF, calls the hosted function and writes the new status last, so a failure on the
 * way leaves a draft a draft.
 */
#include "features/invoices/presentation/invoices_controller.h"

#include "backend/errors.h"
#include "backend/supabase_client.h"
#include "core/data/backend.h"
#include "core/l10n/providers.h"
#include "core/utils/document_number.h"
#include "core/utils/money_format.h"
#include "core/utils/new_id.h"
#include "core/utils/number_format.h"
#include "features/auth/data/my_identity.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/print/document_builders.h"

#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

namespace {

// Refuses a number that another stored invoice of the firm carries (ignoring
// case and surrounding spaces) when the invoice is new or its number
// changed; a number it was stored with before stays its own.
QCoro::Task<void> requireFreeNumber(std::shared_ptr<InvoicesRepository> repo, Invoice invoice, QString prefix) {
    const QString wanted = invoice.number.trimmed();
    // A blank number is not checked, so it never collides with another blank one.
    if (wanted.isEmpty()) co_return;
    auto reading = repo->numbersInUse();
    const QList<StoredInvoiceNumber> numbers = co_await std::move(reading);
    bool taken = false;
    bool keptOwn = false;
    QStringList all;
    for (const StoredInvoiceNumber& stored : numbers) {
        all.append(stored.number);
        const bool same = stored.number.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
        // The invoice's own entry sets keptOwn and never counts as taken. With "R-7" stored for
        // invoice a and "r-7 " for invoice b, saving a as "R-7" passes because it kept its number,
        // while a new invoice c asking for "R-7" is refused.
        if (stored.invoiceId == invoice.id) keptOwn = same;
        else if (same) taken = true;
    }
    if (!taken || keptOwn) co_return;
    // The stored twin may differ in case or spaces, so the trimmed number joins the list before
    // the next free one is worked out from it.
    all.append(wanted);
    throw InvoiceNumberTakenError(wanted, nextDocumentNumber(all, prefix, QDate::currentDate().year()));
}

// Stores the invoice (with the author when it has none) and remembers its
// materials one after another; answers what was stored.
QCoro::Task<Invoice> storeWithMaterials(std::shared_ptr<InvoicesRepository> repo, Invoice invoice, QString author,
                                        QString prefix, std::optional<Invoice> loaded) {
    // Comes before the write: a taken number throws here and nothing has been stored yet.
    auto checking = requireFreeNumber(repo, invoice, prefix);
    co_await std::move(checking);
    // An author already on the invoice stays, also when somebody else edits it later.
    if (invoice.authorName.isEmpty() && !author.isEmpty()) invoice.authorName = author;
    auto save = loaded ? repo->saveEdited(invoice, *loaded) : repo->save(invoice);
    Invoice saved = co_await std::move(save);
    // Reached once the invoice is stored. Each write ends before the next begins, so of two lines
    // with the same description the later one is written last.
    for (const InvoicePosition& position : invoice.positions) {
        auto remember = repo->rememberMaterial(position.description, position.unit, position.unitPrice);
        co_await std::move(remember);
    }
    co_return saved;
}

}  // namespace

// The base class gets a fixed English text for what(); the words for the user come from
// invoiceNumberTakenText, which needs the two numbers kept here.
InvoiceNumberTakenError::InvoiceNumberTakenError(QString number, QString nextFree)
    : std::runtime_error("another invoice already has this number"), number_(std::move(number)),
      nextFree_(std::move(nextFree)) {}

// An exception_ptr can't be inspected directly, so the error is thrown again and caught by type.
// The result is a copy and doesn't depend on the pointer staying alive.
std::optional<InvoiceNumberTakenError> invoiceNumberTaken(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so this check has to come first.
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const InvoiceNumberTakenError& taken) {
        return taken;
    } catch (...) {
        return std::nullopt;
    }
}

// The text says that the next free number has been filled in, so it fits where the caller puts
// taken.nextFree() into the number field.
QString invoiceNumberTakenText(const AppL10n& l10n, const InvoiceNumberTakenError& taken) {
    return AppL10n::fill(l10n.pick(u"Die Rechnungsnummer {number} ist schon vergeben. Die nächste freie Nummer "
                                   u"{next} ist eingetragen."_s,
                                   u"Invoice number {number} is already taken. The next free number, {next}, "
                                   u"has been filled in."_s,
                                   u"Numri i faturës {number} është i zënë. U plotësua numri i lirë i radhës, "
                                   u"{next}."_s),
                         {{u"number", taken.number()}, {u"next", taken.nextFree()}});
}

QCoro::Task<std::optional<Invoice>> InvoicesController::save(Invoice invoice, std::optional<Invoice> loaded) {
    const QString author = ref().read(myIdentityProvider).name.trimmed();
    QString prefix;
    if (const auto company = ref().read(companyStreamProvider).valueOrNull()) prefix = company->invoicePrefix.trimmed();
    // Reached when the profile has not loaded or has a blank prefix. The prefix shapes the
    // suggested next number only; the invoice's own number is left as typed.
    if (prefix.isEmpty()) prefix = u"RE-"_s;
    // The guarded task returns nothing, so the saved invoice travels through this shared slot,
    // which the lambda and this coroutine both own.
    auto result = std::make_shared<std::optional<Invoice>>();
    auto task = guard([this, invoice, author, prefix, loaded, result]() -> QCoro::Task<void> {
        auto repo = ref().read(invoicesRepositoryProvider);
        auto store = storeWithMaterials(repo, invoice, author, prefix, loaded);
        *result = co_await std::move(store);
    });
    const bool ok = co_await std::move(task);
    const std::optional<Invoice> saved = ok ? *result : std::nullopt;
    co_return saved;
}

QCoro::Task<bool> InvoicesController::updateStatus(Invoice invoice, InvoiceStatus status) {
    const std::optional<QDate> paidAt =
        status == InvoiceStatus::paid ? std::optional<QDate>(QDate::currentDate()) : std::nullopt;
    // Just the id is taken along, so outdated fields in the caller's copy can't reach the store.
    const QString id = invoice.id;
    auto task = guard([this, id, status, paidAt]() -> QCoro::Task<void> {
        auto repo = ref().read(invoicesRepositoryProvider);
        auto write = repo->saveStatus(id, status, paidAt);
        co_await std::move(write);
    });
    co_return co_await std::move(task);
}

// Goes through save(), so the new number is checked like that of a new invoice, and a taken one
// gives no result.
QCoro::Task<std::optional<Invoice>> InvoicesController::duplicate(Invoice invoice, QString number) {
    // Has no authorName, so save() stamps the current author and not the one of the source
    // invoice.
    Invoice copy{
        .id = newId(),
        .number = number,
        .customerId = invoice.customerId,
        .customerName = invoice.customerName,
        .status = InvoiceStatus::draft,
        .date = QDate::currentDate(),
        .isSmallBusiness = invoice.isSmallBusiness,
        .headerText = invoice.headerText,
        .footerText = invoice.footerText,
        .reference = invoice.reference,
        .paymentDays = invoice.paymentDays,
        .discountPercent = invoice.discountPercent,
        .design = DocumentDesign::defaults(),
    };
    for (const InvoicePosition& position : invoice.positions) {
        InvoicePosition line = position;
        // Without new ids the lines of both invoices would share theirs.
        line.id = newId();
        copy.positions.append(line);
    }
    auto task = save(copy);
    const std::optional<Invoice> saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<bool> InvoicesController::sendByEmail(Invoice invoice, QString message, DocumentPdf pdf, QString subject) {
    const std::optional<Customer> customer = ref().read(customerByIdProvider(invoice.customerId));
    const QString to = customer ? customer->email.trimmed() : QString();
    if (to.isEmpty()) co_return false;
    if (!ref().read(companyStreamProvider).hasValue()) co_return false;
    // Read before the first await, so a later error text keeps the language in which sending
    // began.
    const AppL10n l10n = ref().read(appL10nProvider);

    auto task = guard([this, invoice, message, pdf, subject, to, l10n]() -> QCoro::Task<void> {
        // The in-memory backend mails nothing, like its invitations: the
        // document is made and the invoice counts as sent.
        const bool hosted = ref().read(documentMailLeavesProvider);
        // A null client is what skips the mailing below; the PDF and status steps run either way.
        auto client = hosted ? ref().read(supabaseClientProvider) : nullptr;
        auto repo = ref().read(invoicesRepositoryProvider);
        auto build = pdf.build(pdf::PageFormat::a4());
        const QByteArray bytes = co_await std::move(build);

        if (client) {
            const QJsonObject body = sendDocumentBody(to, subject, message, invoiceFileName(invoice), bytes);
            try {
                auto send = client->invoke(u"send-invoice"_s, body);
                co_await std::move(send);
            } catch (const backend::FunctionsError& error) {
                // A status of 400 or more, such as 422, becomes the fixed "send failed"; a lower
                // one is rethrown with its own type and text.
                if (error.status() >= 400) throw std::runtime_error("send failed");
                throw;
            }
        }

        // Mailing a paid invoice again leaves it paid; ending here counts as success.
        if (invoice.status != InvoiceStatus::draft) co_return;
        bool statusSaved = true;
        try {
            auto save = repo->saveStatus(invoice.id, InvoiceStatus::sent, std::nullopt);
            co_await std::move(save);
        } catch (...) {
            // The write's own error is dropped for the text below, which tells that the mail went
            // out.
            statusSaved = false;
        }
        // Said plainly, so nobody mails the invoice a second time.
        if (!statusSaved)
            throw std::runtime_error(l10n.pick(u"Die Rechnung wurde versendet, ihr Status konnte aber nicht "
                                               u"gespeichert werden."_s,
                                               u"The invoice was sent, but its status could not be saved."_s,
                                               u"Fatura u dërgua, por statusi i saj nuk mund të ruhej."_s)
                                         .toStdString());
    });
    co_return co_await std::move(task);
}

Invoice emptyInvoice(const QString& footerText, bool isSmallBusiness, int month, const QString& number, int year,
                     QDate today) {
    // With today 17 May 2025, month 5 of 2025 gives 17 May, due 31 May; month 3 gives 1 March, due
    // 15 March. The month must be 1 to 12, or both dates are invalid.
    const QDate date = (today.year() == year && today.month() == month) ? today : QDate(year, month, 1);
    return Invoice{
        .id = newId(),
        .number = number,
        .status = InvoiceStatus::draft,
        .date = date,
        // Calendar days: across the end of summer time still the 14th day.
        .dueDate = date.addDays(14),
        .isSmallBusiness = isSmallBusiness,
        .footerText = footerText,
        .positions = {InvoicePosition{.id = newId()}},
        .paymentDays = 14,
        .discountPercent = 0,
        .design = DocumentDesign::defaults(),
    };
}

QString invoiceFileName(const Invoice& invoice) {
    return pdf::sanitizeFileName(u"rechnung-"_s + invoice.number + u".pdf"_s, u"rechnung"_s);
}

DocumentPdf invoicePdf(const AppL10n& l10n, const Company& company, const std::optional<Customer>& customer,
                       const Invoice& invoice) {
    // The formatters hold their own copy of l10n, so they work after the caller's object is gone.
    return DocumentPdf{
        .document = invoiceDocument(l10n, invoice, customer),
        .company = company,
        .customer = customer,
        .columns = documentColumns(l10n),
        .fileName = invoiceFileName(invoice),
        .formatMoney = [l10n](double amount) { return formatPrice(l10n, amount); },
        .formatNumber = [l10n](double value) { return formatDecimal(l10n, value); },
    };
}

// The keys are the contract with the hosted function and have to change together with it. Base64
// is plain ASCII, so fromLatin1 loses nothing; it makes the PDF a third larger, 3 MB becoming 4
// MB.
QJsonObject sendDocumentBody(const QString& to, const QString& subject, const QString& message,
                             const QString& fileName, const QByteArray& pdf) {
    return QJsonObject{
        {u"to"_s, to},
        {u"subject"_s, subject},
        {u"message"_s, message},
        {u"file_name"_s, fileName},
        {u"pdf_base64"_s, QString::fromLatin1(pdf.toBase64())},
    };
}

const state::NotifierProvider<InvoicesController> invoicesControllerProvider =
    state::notifierProvider<InvoicesController>("invoicesControllerProvider");

// Watches the backend, so the answer follows a change of it; sendByEmail reads it anew for each
// mailing.
const state::Provider<bool> documentMailLeavesProvider = state::provider<bool>(
    "documentMailLeavesProvider", [](state::Ref& ref) { return isHosted(ref.watch(backendProvider)); });
