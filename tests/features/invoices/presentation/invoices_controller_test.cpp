/*
 * Tests the invoices controller from the call down to what reaches the store and the mail
 * endpoint, along with the helpers that build an empty invoice and the PDF description. The
 * repository wraps the in-memory store and records each accepted write before passing it on, so a
 * test can tell a full save from a status write and can make both fail. The fixture's open()
 * builds the container with that repository, a fake backend client and streams for customers and
 * company, and has to run before the controller is used. Results are checked in three places: the
 * returned value, the controller's status and the recorded writes or requests.
 */
#include "features/invoices/presentation/invoices_controller.h"

#include "core/data/backend.h"
#include "core/l10n/providers.h"
#include "features/auth/data/my_identity.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;

namespace {

// The in-memory store whose saves can be made to fail.
class TestInvoices final : public InvoicesRepository {
public:
    // Tests seed invoices through this member directly, which leaves the two records of writes
    // untouched and bypasses the controller's checks.
    LocalInvoicesRepository inner{QDate(2026, 12, 17)};
    // Applies to save, saveEdited and saveStatus. They throw before recording, so a failed write
    // appears in neither list.
    bool failSaves = false;
    // Holds full writes from both save and saveEdited. Status changes go to statusWrites instead,
    // so an empty list here proves that no whole invoice was written.
    QList<Invoice> saved;

    async::Stream<QList<Invoice>> watchAll() override { return inner.watchAll(); }
    QCoro::Task<Invoice> save(Invoice invoice) override {
        // Inside a coroutine the exception is stored in the task and reaches the caller when the
        // task is awaited.
        if (failSaves) throw std::runtime_error("offline");
        saved.append(invoice);
        auto task = inner.save(invoice);
        co_return co_await std::move(task);
    }
    // Still answers while failSaves is set, so a number check is not what fails in those tests.
    QCoro::Task<QList<StoredInvoiceNumber>> numbersInUse() override { return inner.numbersInUse(); }
    // The arguments exactly as the controller passed them. An empty paidAt means that no payment
    // date was handed over.
    struct StatusWrite {
        QString id;
        InvoiceStatus status;
        std::optional<QDate> paidAt;
    };
    QList<StatusWrite> statusWrites;
    QCoro::Task<Invoice> saveEdited(Invoice invoice, Invoice loaded) override {
        if (failSaves) throw std::runtime_error("offline");
        saved.append(invoice);
        auto task = inner.saveEdited(invoice, loaded);
        co_return co_await std::move(task);
    }
    QCoro::Task<void> saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) override {
        if (failSaves) throw std::runtime_error("offline");
        statusWrites.append({id, status, paidAt});
        auto task = inner.saveStatus(id, status, paidAt);
        co_await std::move(task);
    }
    async::Stream<QList<MaterialItem>> watchMaterials() override { return inner.watchMaterials(); }
    // Does not look at failSaves: when a failed save remembers no material, that is because the
    // controller did not ask for it.
    QCoro::Task<void> rememberMaterial(QString name, QString unit, double unitPrice) override {
        return inner.rememberMaterial(name, unit, unitPrice);
    }
    void dispose() override { inner.dispose(); }
};

// Fills fields that a plain draft would leave alone, such as the reference, the service date, the
// discount and the "band" layout, so that a lost or wrongly copied value is noticed. The customer
// id "c1" matches the record that provide() adds.
Invoice sample(InvoiceStatus status = InvoiceStatus::draft) {
    return Invoice{.id = u"i1"_s,
                   .number = u"RE-2026-004"_s,
                   .customerId = u"c1"_s,
                   .customerName = u"Bau Berg"_s,
                   .status = status,
                   .date = QDate(2026, 3, 5),
                   .positions = {InvoicePosition{.id = u"p1"_s, .description = u"Spachteln"_s, .quantity = 2,
                                                 .unit = u"m²"_s, .unitPrice = 12.5}},
                   .reference = u"PO-7"_s,
                   .serviceFrom = QDate(2026, 2, 1),
                   .paymentDays = 30,
                   .discountPercent = 2.5,
                   .design = DocumentDesign{.layout = u"band"_s}};
}

class InvoicesControllerTest : public ClientTest {
protected:
    // Shared with the container through the override, so the test can inspect the same object that
    // the controller writes to.
    std::shared_ptr<TestInvoices> repo = std::make_shared<TestInvoices>();
    async::StreamController<QList<Customer>> customers;
    async::StreamController<Company> companies;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;

    // The identity is the name stamped as author. With mailLeaves false, mailing takes the path
    // that sends no request.
    void open(const QString& identity = u"Ana Berg"_s, bool mailLeaves = true) {
        auto* cu = &customers;
        auto* co = &companies;
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {
                invoicesRepositoryProvider.overrideWithValue(std::shared_ptr<InvoicesRepository>(repo)),
                myIdentityProvider.overrideWithValue(DeviceIdentity{identity}),
                customersProvider.overrideWith([cu](state::Ref&) { return cu->stream(); }),
                companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); }),
                supabaseClientProvider.overrideWithValue(client),
                documentMailLeavesProvider.overrideWithValue(mailLeaves),
                appL10nProvider.overrideWithValue(AppL10nDe()),
            }});
        // The subscriptions to the controller and both streams are held until TearDown, so a
        // status can still be read after the call that set it.
        keep.push_back(c->listen(invoicesControllerProvider, [](const GuardedController::Status&) {}));
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
    }
    void TearDown() override {
        // Subscriptions are released before the container they belong to.
        keep.clear();
        c.reset();
    }
    InvoicesController& controller() { return c->read(invoicesControllerProvider.notifier()); }
    GuardedController::Status status() { return c->read(invoicesControllerProvider); }
    // An exception_ptr cannot be read directly, so it is rethrown to reach what(). The result is
    // an empty string when the status holds no error.
    QString errorText() {
        const auto s = status();
        if (!s.hasError()) return {};
        try {
            std::rethrow_exception(s.error());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // Returns once both providers hold a value, so a mail sent afterwards finds the address and
    // the profile. A failed ASSERT ends only this helper, not the test that called it.
    void provide(const QString& email) {
        customers.add({Customer{.id = u"c1"_s, .firmName = u"Bau Berg"_s, .email = email}});
        companies.add(Company{.name = u"Malerbetrieb Krasniqi"_s});
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return c->read(customersProvider).hasValue() && c->read(companyStreamProvider).hasValue();
        }));
    }
    // Uses EXPECT because ASSERT needs a function returning void. The empty list covers the case
    // in which nothing arrived.
    QList<MaterialItem> materials() {
        testing_support::StreamRecorder<QList<MaterialItem>> r(repo->watchMaterials());
        EXPECT_TRUE(r.waitFor(1));
        return r.values.isEmpty() ? QList<MaterialItem>() : r.last();
    }
    DocumentPdf pdfOf(const Invoice& invoice) {
        return invoicePdf(AppL10nDe(), Company{.name = u"Malerbetrieb Krasniqi"_s}, std::nullopt, invoice);
    }
};

}  // namespace

// The saved invoice is compared with the input plus the author, so a field changed on the way
// would fail the test. The second save shows that an author already present is kept.
TEST_F(InvoicesControllerTest, SaveStampsTheAuthorOnceAndRemembersMaterials) {
    open();
    const std::optional<Invoice> saved = run(controller().save(sample()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->authorName, u"Ana Berg"_s);
    ASSERT_EQ(repo->saved.size(), 1);
    const Invoice& stored = repo->saved[0];
    EXPECT_EQ(stored.authorName, u"Ana Berg"_s);
    Invoice expected = sample();  // every other field as given
    expected.authorName = u"Ana Berg"_s;
    // The row and the lines are compared separately, so that both parts of the invoice are
    // covered.
    EXPECT_EQ(stored.toRow(), expected.toRow());
    EXPECT_EQ(stored.positions, expected.positions);
    EXPECT_TRUE(status().hasValue());
    bool remembered = false;
    for (const MaterialItem& m : materials())
        remembered = remembered || (m.name == u"Spachteln"_s && m.unit == u"m²"_s && m.unitPrice == 12.5);
    EXPECT_TRUE(remembered);

    Invoice authored = sample();
    authored.authorName = u"Besnik"_s;
    EXPECT_EQ(run(controller().save(authored))->authorName, u"Besnik"_s);
}

TEST_F(InvoicesControllerTest, SaveWithoutAnyNameKeepsTheAuthorEmptyAndFailuresRememberNothing) {
    // An identity made only of spaces counts as no name, so no blanks end up in the author field.
    open(u"   "_s);
    EXPECT_EQ(run(controller().save(sample()))->authorName, u""_s);

    repo->failSaves = true;
    Invoice other = sample();
    // A description of its own is needed here, because the first save has already remembered
    // "Spachteln".
    other.positions[0].description = u"Neu"_s;
    EXPECT_FALSE(run(controller().save(other)).has_value());
    EXPECT_EQ(errorText(), u"offline"_s);
    for (const MaterialItem& m : materials()) EXPECT_NE(m.name, u"Neu"_s);
}

TEST_F(InvoicesControllerTest, PaidSetsTodayAndLaterStatusesKeepIt) {
    open();
    // Stored behind the controller's back, so that the record of full saves stays empty for the
    // check below.
    run(repo->inner.save(sample(InvoiceStatus::sent)));
    // The invoice handed over may be older than the stored one: only the
    // status is written, never its other fields or lines.
    Invoice older = sample(InvoiceStatus::sent).copyWith({.reference = u"alt"_s});
    // Without lines and with another reference, this copy would visibly damage the stored invoice
    // if the controller wrote it as a whole.
    older.positions.clear();
    ASSERT_TRUE(run(controller().updateStatus(older, InvoiceStatus::paid)));
    EXPECT_TRUE(repo->saved.isEmpty());
    ASSERT_EQ(repo->statusWrites.size(), 1);
    EXPECT_EQ(repo->statusWrites[0].id, u"i1"_s);
    EXPECT_EQ(repo->statusWrites[0].status, InvoiceStatus::paid);
    EXPECT_EQ(repo->statusWrites[0].paidAt, QDate::currentDate());

    // The caller's copy was never given the payment date, so none is passed on. The store then
    // keeps the date it has: an empty paidAt leaves the old one in place and does not clear it.
    ASSERT_TRUE(run(controller().updateStatus(older, InvoiceStatus::sent)));
    EXPECT_EQ(repo->statusWrites[1].status, InvoiceStatus::sent);
    EXPECT_EQ(repo->statusWrites[1].paidAt, std::nullopt);
    testing_support::StreamRecorder<QList<Invoice>> all(repo->watchAll());
    ASSERT_TRUE(all.waitFor(1));
    const Invoice stored = all.last().last();
    EXPECT_EQ(stored.status, InvoiceStatus::sent);
    EXPECT_EQ(stored.paidAt, QDate::currentDate());
    EXPECT_EQ(stored.reference, u"PO-7"_s);
    EXPECT_EQ(stored.positions.size(), 1);

    repo->failSaves = true;
    EXPECT_FALSE(run(controller().updateStatus(sample(), InvoiceStatus::cancelled)));
}

TEST_F(InvoicesControllerTest, DuplicateIsAFreshDraftWithTheSameLines) {
    open();
    // Together with the service start from sample(), this fills all four dates that the copy must
    // leave empty.
    Invoice paid = sample(InvoiceStatus::paid).copyWith(
        {.dueDate = QDate(2026, 4, 1), .paidAt = QDate(2026, 3, 20), .serviceTo = QDate(2026, 2, 28)});
    paid.note = u"intern"_s;
    paid.authorName = u"Besnik"_s;
    const std::optional<Invoice> copy = run(controller().duplicate(paid, u"RE-2026-010"_s));
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(copy->id, paid.id);
    EXPECT_EQ(copy->number, u"RE-2026-010"_s);
    EXPECT_EQ(copy->status, InvoiceStatus::draft);
    EXPECT_EQ(copy->date, QDate::currentDate());
    // A single expression covers the due date, both service dates and the payment date: one that
    // is set makes it true.
    EXPECT_FALSE(copy->dueDate || copy->serviceFrom || copy->serviceTo || copy->paidAt);
    EXPECT_EQ(copy->design, DocumentDesign::defaults());
    EXPECT_EQ(copy->note, u""_s);
    // The copy is stamped with the current user, not with the author of the source.
    EXPECT_EQ(copy->authorName, u"Ana Berg"_s);
    EXPECT_EQ(copy->customerId, paid.customerId);
    EXPECT_EQ(copy->reference, u"PO-7"_s);
    EXPECT_EQ(copy->paymentDays, 30);
    EXPECT_EQ(copy->discountPercent, 2.5);
    ASSERT_EQ(copy->positions.size(), 1);
    EXPECT_NE(copy->positions[0].id, u"p1"_s);
    // The text form of a UUID without braces has 32 hex digits and 4 hyphens, 36 characters in
    // all.
    EXPECT_EQ(copy->positions[0].id.size(), 36);
    EXPECT_EQ(copy->positions[0].copyWith({}).lineNet(), paid.positions[0].lineNet());
    EXPECT_EQ(copy->gross(), paid.gross());
}

TEST_F(InvoicesControllerTest, MailingWithoutAddressOrProfileMakesNoRequest) {
    open();
    // An address made of spaces is treated like a missing one.
    customers.add({Customer{.id = u"c1"_s, .email = u"   "_s}});
    ASSERT_TRUE(testing_support::waitUntil([&] { return c->read(customersProvider).hasValue(); }));
    EXPECT_FALSE(run(controller().sendByEmail(sample(), u"Hallo"_s, pdfOf(sample()), u"Rechnung"_s)));
    // With the customer cleared, there is no record in which to look for an address.
    EXPECT_FALSE(run(controller().sendByEmail(sample().copyWith({.clearCustomer = true}), u"Hallo"_s,
                                              pdfOf(sample()), u"Rechnung"_s)));
    // An address but no firm profile yet.
    customers.add({Customer{.id = u"c1"_s, .email = u"eva@berg.test"_s}});
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return c->read(customerByIdProvider(std::optional<QString>(u"c1"_s))).has_value(); }));
    EXPECT_FALSE(run(controller().sendByEmail(sample(), u"Hallo"_s, pdfOf(sample()), u"Rechnung"_s)));
    // Covers all three attempts. They return false but leave the status without an error, so a
    // missing address or profile is not reported as a failure.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(status().hasValue());
    EXPECT_FALSE(status().isLoading());
}

TEST_F(InvoicesControllerTest, MailingSendsThePdfAndMarksADraftSent) {
    open();
    // The blanks around the address must be gone in the request's "to" field.
    provide(u" eva@berg.test "_s);
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    // The slashes test the attachment name: RE/2026/004 becomes rechnung-RE_2026_004.pdf, while
    // the subject keeps them.
    const Invoice draft = sample().copyWith({.number = u"RE/2026/004"_s});
    run(repo->inner.save(draft));
    ASSERT_TRUE(run(controller().sendByEmail(draft, u"Guten Tag,\nanbei die Rechnung."_s, pdfOf(draft),
                                             u"Rechnung RE/2026/004"_s)));
    const auto calls = service.requests("POST", "/functions/v1/send-invoice");
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject body = calls[0].json().toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also rules out extra fields.
    EXPECT_EQ(body.keys(), (QStringList{u"file_name"_s, u"message"_s, u"pdf_base64"_s, u"subject"_s, u"to"_s}));
    EXPECT_EQ(body[u"to"_s], u"eva@berg.test"_s);
    EXPECT_EQ(body[u"subject"_s], u"Rechnung RE/2026/004"_s);
    EXPECT_EQ(body[u"message"_s], u"Guten Tag,\nanbei die Rechnung."_s);
    EXPECT_EQ(body[u"file_name"_s], u"rechnung-RE_2026_004.pdf"_s);
    // With this option malformed input decodes to an empty array, so the check for the PDF header
    // would fail. Encoding the bytes again and comparing proves that the text is plain, padded
    // Base64.
    const QByteArray pdf = QByteArray::fromBase64(body[u"pdf_base64"_s].toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(body[u"pdf_base64"_s].toString(), QString::fromLatin1(pdf.toBase64()));
    // Only the status is written.
    EXPECT_TRUE(repo->saved.isEmpty());
    ASSERT_EQ(repo->statusWrites.size(), 1);
    EXPECT_EQ(repo->statusWrites[0].id, u"i1"_s);
    EXPECT_EQ(repo->statusWrites[0].status, InvoiceStatus::sent);
    EXPECT_EQ(repo->statusWrites[0].paidAt, std::nullopt);

    // A paid invoice stays paid.
    ASSERT_TRUE(run(controller().sendByEmail(sample(InvoiceStatus::paid), u"m"_s, pdfOf(sample()), u"s"_s)));
    EXPECT_EQ(repo->statusWrites.size(), 1);
}

TEST_F(InvoicesControllerTest, OnTheInMemoryBackendMailingSendsNothingAndMarksADraftSent) {
    // No reply is registered for the mail endpoint, as no request is expected. The call still
    // succeeds and the draft is still marked sent.
    open(u"Ana Berg"_s, false);
    provide(u"eva@berg.test"_s);
    run(repo->inner.save(sample()));
    ASSERT_TRUE(run(controller().sendByEmail(sample(), u"m"_s, pdfOf(sample()), u"s"_s)));
    EXPECT_TRUE(service.requests().isEmpty()) << "nothing leaves the machine";
    EXPECT_TRUE(repo->saved.isEmpty()) << "only the status is written";
    ASSERT_EQ(repo->statusWrites.size(), 1);
    EXPECT_EQ(repo->statusWrites[0].status, InvoiceStatus::sent);
    EXPECT_FALSE(status().hasError());
}

TEST_F(InvoicesControllerTest, RefusedMailOrUnsavedStatusEndInTheErrorState) {
    open();
    provide(u"eva@berg.test"_s);
    // A 500 and a 422 with different bodies end in the same text, so the server's own error word
    // does not reach the user.
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"error"_s, u"smtp"_s}}, 500));
    EXPECT_FALSE(run(controller().sendByEmail(sample(), u"m"_s, pdfOf(sample()), u"s"_s)));
    EXPECT_EQ(errorText(), u"send failed"_s);
    // The status is written only after the mail was accepted, so a refused mail leaves the draft
    // as it was.
    EXPECT_TRUE(repo->saved.isEmpty());
    EXPECT_TRUE(repo->statusWrites.isEmpty());

    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"error"_s, u"bad"_s}}, 422));
    EXPECT_FALSE(run(controller().sendByEmail(sample(), u"m"_s, pdfOf(sample()), u"s"_s)));
    EXPECT_EQ(errorText(), u"send failed"_s);

    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    // The mail is accepted and only the status write fails. The result is false, but the message
    // says that the invoice has gone out, which sets it apart from a mail that failed.
    repo->failSaves = true;
    EXPECT_FALSE(run(controller().sendByEmail(sample(), u"m"_s, pdfOf(sample()), u"s"_s)));
    EXPECT_EQ(errorText(), u"Die Rechnung wurde versendet, ihr Status konnte aber nicht gespeichert werden."_s);
}

TEST(EmptyInvoice, DatedTodayInTheCurrentMonthElseTheFirst) {
    const QDate today(2026, 10, 20);
    // Month 10 and year 2026 match the given day, so the invoice is dated that day and not the
    // first of the month.
    const Invoice now = emptyInvoice(u"Zahlbar sofort"_s, true, 10, u"RE-2026-011"_s, 2026, today);
    EXPECT_EQ(now.date, today);
    EXPECT_EQ(now.dueDate, QDate(2026, 11, 3));  // 14 calendar days, across the end of summer time
    EXPECT_EQ(now.number, u"RE-2026-011"_s);
    EXPECT_EQ(now.status, InvoiceStatus::draft);
    EXPECT_TRUE(now.isSmallBusiness);
    EXPECT_EQ(now.footerText, u"Zahlbar sofort"_s);
    EXPECT_EQ(now.paymentDays, 14);
    EXPECT_FALSE(now.customerId.has_value());
    EXPECT_EQ(now.id.size(), 36);
    ASSERT_EQ(now.positions.size(), 1);
    // Apart from its generated id, the single line must equal a default position.
    EXPECT_EQ(now.positions[0], (InvoicePosition{.id = now.positions[0].id}));
    EXPECT_EQ(now.positions[0].id.size(), 36);

    // July is not the current month, so the date is the first. The next line has the right month
    // but the wrong year, which shows that both are compared.
    EXPECT_EQ(emptyInvoice(u""_s, false, 7, u"x"_s, 2026, today).date, QDate(2026, 7, 1));
    EXPECT_EQ(emptyInvoice(u""_s, false, 10, u"x"_s, 2025, today).date, QDate(2025, 10, 1));
}

TEST(InvoicePdfRenderer, NamesTheFileAfterTheNumberAndSpeaksTheLanguage) {
    Invoice invoice = sample();
    invoice.number = u"RE-2026-004"_s;
    const DocumentPdf pdf = invoicePdf(AppL10nEn(), Company{}, std::nullopt, invoice);
    // The file name keeps its German prefix in English too, while the title and column names are
    // translated. Hyphens in the number stay, unlike slashes.
    EXPECT_EQ(pdf.fileName, u"rechnung-RE-2026-004.pdf"_s);
    EXPECT_EQ(pdf.document.title, u"Invoice RE-2026-004"_s);
    EXPECT_EQ(pdf.columns.vat, u"VAT"_s);
    // Money is padded to two decimals, a plain number is not: 1234.5 gives 1,234.50 and 1,234.5.
    // The German 2,125 below is a decimal comma with three places kept.
    EXPECT_EQ(pdf.formatMoney(1234.5), u"€1,234.50"_s);
    EXPECT_EQ(pdf.formatNumber(1234.5), u"1,234.5"_s);
    EXPECT_EQ(invoicePdf(AppL10nDe(), Company{}, std::nullopt, invoice).formatNumber(2.125), u"2,125"_s);
}

TEST_F(InvoicesControllerTest, ANumberAnotherInvoiceHasIsRefusedWithTheNextFreeOne) {
    open();
    // The prefix has blanks on both sides, yet the suggested number below starts with a clean
    // "MK-".
    companies.add(Company{.name = u"Malerbetrieb Krasniqi"_s, .invoicePrefix = u" MK- "_s});
    ASSERT_TRUE(testing_support::waitUntil([&] { return c->read(companyStreamProvider).hasValue(); }));
    // Taken from the clock, because the suggested numbers carry the current year.
    const QString year = QString::number(QDate::currentDate().year());
    Invoice stored = sample();
    stored.number = u"MK-"_s + year + u"-007"_s;
    Invoice legacy = sample();
    legacy.id = u"i2"_s;
    legacy.number = stored.number;  // a twin from before numbers were checked
    // Written straight to the store, which accepts the same number twice; the controller would
    // refuse the second.
    await(repo->inner.save(stored));
    await(repo->inner.save(legacy));

    // The id "new" belongs to no stored invoice at first, so the number is checked as that of a
    // new one.
    auto fresh = [](const QString& number) {
        Invoice invoice = sample();
        invoice.id = u"new"_s;
        invoice.number = number;
        return invoice;
    };
    // The order matters, because all cases share one store. The refused case expects 008 as the
    // next free number, and the last case then stores exactly that number.
    const struct {
        const char* what;
        Invoice invoice;
        bool refused;
    } cases[] = {
        {"a new invoice with that number in other letters and spaces", fresh(u" mk-"_s + year + u"-007 "_s), true},
        {"the stored invoice saved again with its number", stored, false},
        {"a stored invoice keeping its number, though a twin has it", legacy, false},
        {"a blank number", fresh(u"  "_s), false},
        {"a free number", fresh(u"MK-"_s + year + u"-008"_s), false},
    };
    for (const auto& k : cases) {
        // Cleared for each case, so that the list shows whether this one save reached the store.
        repo->saved.clear();
        const std::optional<Invoice> saved = run(controller().save(k.invoice));
        EXPECT_EQ(saved.has_value(), !k.refused) << k.what;
        EXPECT_EQ(repo->saved.isEmpty(), k.refused) << k.what;
        if (!k.refused) continue;
        const auto taken = invoiceNumberTaken(status().error());
        ASSERT_TRUE(taken.has_value()) << k.what;
        // Only the outer blanks are removed for the message; the small letters stay as typed,
        // although the comparison ignores case.
        EXPECT_EQ(taken->number(), k.invoice.number.trimmed());
        EXPECT_EQ(taken->nextFree(), u"MK-"_s + year + u"-008"_s);
        EXPECT_EQ(invoiceNumberTakenText(AppL10nDe(), *taken),
                  u"Die Rechnungsnummer "_s + taken->number() + u" ist schon vergeben. Die nächste freie Nummer MK-"_s +
                      year + u"-008 ist eingetragen."_s);
    }

    // Changing a stored invoice's number onto another's is refused; the next
    // free number counts the one just stored.
    Invoice other = sample();
    // The store now holds 007 twice and 008 from the last case, so 009 is free.
    other.id = u"i3"_s;
    other.number = u"MK-"_s + year + u"-009"_s;
    ASSERT_TRUE(run(controller().save(other)).has_value());
    repo->saved.clear();
    // The id is known, but the number differs from the one stored under it, so the check applies.
    // With 009 as the highest number taken, the suggestion is 010.
    EXPECT_FALSE(run(controller().save(other.copyWith({.number = stored.number}))).has_value());
    EXPECT_TRUE(repo->saved.isEmpty());
    const auto taken = invoiceNumberTaken(status().error());
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->nextFree(), u"MK-"_s + year + u"-010"_s);
    // An error of another kind gives no value, so callers can tell a taken number from a failed
    // save.
    EXPECT_FALSE(invoiceNumberTaken(std::make_exception_ptr(std::runtime_error("offline"))).has_value());
}
