/*
 * Checks the sums, filters and status colours of the invoice book on plain data, then drives the
 * book and detail pages as a user would. The page tests share one fixture, which puts an in-memory
 * repository, hand-fed customer and company streams and a router of blank pages behind a provider
 * container. A test saves invoices, shows a page and waits for it to catch up before it looks at
 * texts, routes or recorded requests. Actions that open a sheet are started, answered and then
 * awaited, since the task stays open until the sheet is closed.
 */
#include "features/invoices/presentation/invoice_detail_screen.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/invoices_screen.h"

#include "core/l10n/providers.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/period_picker.h"
#include "features/auth/data/my_identity.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/local_invoices_repository.h"
#include "features/invoices/data/providers.h"
#include "platform/backend/client_fixture.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/controls.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::FakeReply;
using testing_support::waitUntil;

namespace invoice_book_test {
namespace {

// A single line without VAT: the gross is the amount given.
Invoice invoice(const QString& id, double gross, InvoiceStatus status, QDate date = QDate::currentDate(),
                const QString& customer = u"Bau Berg"_s) {
    // Number and reference both derive from the id, so a search can aim at one invoice: id 5 gives
    // RE-5 and PO-5.
    return Invoice{.id = id, .number = u"RE-"_s + id, .customerName = customer, .status = status, .date = date,
                   .positions = {InvoicePosition{.id = id + u"p"_s, .quantity = 1, .unitPrice = gross, .vatRate = 0}},
                   .reference = u"PO-"_s + id};
}

TEST(InvoiceBook, SumsFollowStatusFilterAndSearch) {
    // A fixed day keeps the month's edges still: the draft falls on 7 December and stays in the
    // month, while invoice 5 falls on 17 November and drops out, which leaves four.
    const QDate today(2026, 12, 17);
    const QList<Invoice> all{invoice(u"1"_s, 1200, InvoiceStatus::sent, today),
                             invoice(u"2"_s, 500, InvoiceStatus::paid, today.addDays(-3), u"Hausverwaltung"_s),
                             invoice(u"3"_s, 300, InvoiceStatus::cancelled, today),
                             invoice(u"4"_s, 100, InvoiceStatus::draft, today.addDays(-10)),
                             invoice(u"5"_s, 999, InvoiceStatus::sent, today.addMonths(-1))};
    const InvoiceBook month = InvoiceBook::of(all, Period::thisMonth, std::nullopt, {}, today);
    EXPECT_EQ(month.invoices.size(), 4);
    EXPECT_EQ(month.invoices.first().id, u"1") << "newest first";
    EXPECT_EQ(month.invoices.last().id, u"4");
    // Open counts the sent invoice alone; the draft of 100 is not owed yet.
    EXPECT_DOUBLE_EQ(month.open, 1200);
    EXPECT_DOUBLE_EQ(month.paid, 500);
    // 1200 sent + 500 paid + 100 draft = 1800. The cancelled 300 is still listed but adds nothing
    // to the total.
    EXPECT_DOUBLE_EQ(month.total, 1800);

    // The sums are taken after the filter, so with paid invoices alone nothing is open and the
    // total equals the paid sum.
    const InvoiceBook paid = InvoiceBook::of(all, Period::thisMonth, InvoiceStatus::paid, {}, today);
    EXPECT_DOUBLE_EQ(paid.open, 0);
    EXPECT_DOUBLE_EQ(paid.total, paid.paid);

    // The query is trimmed and compared without regard to case, so it finds the customer
    // Hausverwaltung and its 500.
    EXPECT_DOUBLE_EQ(InvoiceBook::of(all, Period::thisMonth, std::nullopt, u"  HAUSVER "_s, today).total, 500);
    // Needs Period::all, because invoice 5 lies in November and the month would hide it before the
    // search.
    EXPECT_EQ(InvoiceBook::of(all, Period::all, std::nullopt, u"po-5"_s, today).invoices.size(), 1) << "by reference";
}

TEST(InvoiceBook, StatusTones) {
    // Tones depend on the moment passed in: on 17 December the invoice of 1 November is 46 days
    // old and past due, the one of 10 December only 7 days old and still within its term.
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
    Invoice overdue = invoice(u"1"_s, 10, InvoiceStatus::sent, QDate(2026, 11, 1));
    EXPECT_EQ(InvoiceStatusPill::toneOf(overdue, now), PillTone::danger);
    EXPECT_EQ(InvoiceStatusPill::toneOf(invoice(u"2"_s, 10, InvoiceStatus::sent, QDate(2026, 12, 10)), now),
              PillTone::accent);
    // Paid wins over a passed due date: the same old invoice turns from danger to success once its
    // status changes.
    EXPECT_EQ(InvoiceStatusPill::toneOf(overdue.copyWith({.status = InvoiceStatus::paid}), now), PillTone::success);
    EXPECT_EQ(InvoiceStatusPill::toneOf(invoice(u"3"_s, 10, InvoiceStatus::draft), now), PillTone::neutral);
}

// Fixture for the page tests. The page under test stands in its own window beside the router's
// view, so a navigation changes the router's current route while the page stays alive and can be
// clicked again.
class InvoicePagesTest : public ClientTest {
protected:
    void SetUp() override {
        // The base class goes first: makeContainer hands its client to the providers.
        ClientTest::SetUp();
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        // Blank pages are enough, as the tests read the name and parameters of the route reached
        // and not what it shows.
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/invoices"_s, .name = u"invoiceMonths"_s, .screen = page,
                          .children = {{.path = u"new"_s, .name = u"invoiceNew"_s, .screen = page},
                                       {.path = u":invoiceId/edit"_s, .name = u"invoiceEdit"_s, .screen = page},
                                       {.path = u":invoiceId"_s, .name = u"invoiceDetail"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        makeContainer(AppL10nDe(), false);
    }
    // Builds a fresh set of streams and providers for one language, with the PDF preview on or
    // off. The page, the subscriptions and the old container go first, in that order, because the
    // page holds a reference to the container and the container's providers read from the
    // controllers replaced below.
    void makeContainer(const AppL10n& l10n, bool pdf) {
        screen.reset();
        keep.clear();
        c.reset();
        customers = std::make_unique<async::StreamController<QList<Customer>>>();
        companies = std::make_unique<async::StreamController<Company>>();
        // The overrides keep these raw pointers, so the controllers have to outlive the container.
        // Both the resets above and the order of the members see to that.
        auto* cu = customers.get();
        auto* co = companies.get();
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {invoicesRepositoryProvider.overrideWithValue(std::shared_ptr<InvoicesRepository>(repo)),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{u"Ana Berg"_s}),
                          customersProvider.overrideWith([cu](state::Ref&) { return cu->stream(); }),
                          companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); }),
                          supabaseClientProvider.overrideWithValue(client),
                          documentMailLeavesProvider.overrideWithValue(true),
                          appL10nProvider.overrideWithValue(l10n),
                          pdfPreviewEnabledProvider.overrideWithValue(pdf),
                          goRouterProvider.overrideWithValue(router)}});
        // Listening from the start gives both streams a subscriber before a page exists, so a test
        // may add the company before it opens the page.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
    }
    // Snack bars are hidden while their page still exists, the page goes before the container it
    // refers to, and the drain at the end runs the events still pending.
    void TearDown() override {
        if (screen) ui::hideSnackBars(screen.get());
        screen.reset();
        keep.clear();
        c.reset();
        routerView.reset();
        drainEvents();
    }
    // Takes ownership of the page and deletes the one shown before, so pointers from an earlier
    // call are dead afterwards. The concrete type is returned to spare the tests a cast.
    template <typename S>
    S* show(S* s, int width = 1000) {
        screen.reset(s);
        s->resize(width, 900);
        s->show();
        drainEvents();
        return s;
    }
    // Gives an empty text when no snack bar is showing, so a comparison with an expected message
    // fails instead of crashing.
    QString lastMessage() {
        const auto bars = ui::snackBarsOf(screen.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    // Reads past the page straight from the repository: it subscribes, waits for the first list
    // and picks the invoice by id. An unknown id and a list that does not arrive in time both give
    // nullopt.
    std::optional<Invoice> stored(const QString& id) {
        std::optional<Invoice> out;
        std::optional<QList<Invoice>> all;
        auto sub = repo->watchAll().listen([&](const QList<Invoice>& v) { all = v; });
        (void)waitUntil([&] { return all.has_value(); });
        for (const Invoice& i : all.value_or(QList<Invoice>{}))
            if (i.id == id) out = i;
        return out;
    }

    // Lives as long as the test and not just as long as one container, so invoices saved once are
    // still there after makeContainer runs again.
    std::shared_ptr<LocalInvoicesRepository> repo = std::make_shared<LocalInvoicesRepository>(QDate::currentDate());
    std::unique_ptr<async::StreamController<QList<Customer>>> customers;
    std::unique_ptr<async::StreamController<Company>> companies;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<QWidget> screen;
};

TEST_F(InvoicePagesTest, TheBookListsSumsAndFiltersTheMonth) {
    for (const Invoice& inv : {invoice(u"a"_s, 1200, InvoiceStatus::sent), invoice(u"b"_s, 500, InvoiceStatus::paid),
                               invoice(u"c"_s, 300, InvoiceStatus::cancelled, QDate::currentDate(), QString())})
        await(repo->save(inv));
    auto* book = show(new InvoicesScreen(*c));
    // At least three and not exactly three, because the repository may bring invoices of its own
    // besides those saved here.
    ASSERT_TRUE(waitUntil([&] { return book->rows().size() >= 3; }));
    const int seeded = int(book->rows().size()) - 3;
    Q_UNUSED(seeded);
    bool sawNoCustomer = false;
    // Without a customer name the row falls back to the general word for customers instead of an
    // empty line.
    for (auto* row : book->rows()) sawNoCustomer |= row->customerText() == u"Kunden";
    EXPECT_TRUE(sawNoCustomer) << "an invoice without customer";

    // The number RE-a matches in lower case too. One sent invoice is left, so the sums read 1200
    // open, 0 paid and 1200 in total, with a no-break space before the euro sign.
    book->searchField()->setText(u"re-a"_s);
    ASSERT_EQ(book->rows().size(), 1);
    EXPECT_EQ(book->sums(), (QStringList{u"1.200,00\u00A0€"_s, u"0,00\u00A0€"_s, u"1.200,00\u00A0€"_s}));
    book->searchField()->setText(u"nichts davon"_s);
    EXPECT_EQ(book->emptyMessage(), u"Nichts gefunden. Filter anpassen.");

    // The search has to go first, or its text would still hide every row from the status filter.
    book->searchField()->clear();
    // Emits the signal directly, as if the user had picked the entry; the box itself does not
    // open.
    book->statusFilter()->activated(3);  // paid
    for (auto* row : book->rows()) EXPECT_EQ(row->invoice().status, InvoiceStatus::paid);

    // An empty list would pass the loop above unnoticed. value(0) gives a null pointer then, and
    // the check below stops the test.
    auto* first = book->rows().value(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first->card(), Qt::LeftButton);
    EXPECT_EQ(router->current().name, u"invoiceDetail");
    QTest::mouseClick(book->newButton(), Qt::LeftButton);
    EXPECT_EQ(router->current().name, u"invoiceNew");

    // Just below the width from which the filters share one row. This deletes the first book, so
    // its pointer must not be used any more.
    show(new InvoicesScreen(*c), InvoicesScreen::oneRowFrom - 100);
    EXPECT_FALSE(static_cast<InvoicesScreen*>(screen.get())->filterInOneRow());
}

TEST_F(InvoicePagesTest, TheDetailWaitsForTheListAndFollowsStatusChanges) {
    await(repo->save(invoice(u"p"_s, 500, InvoiceStatus::paid)));
    auto* page = show(new InvoiceDetailScreen(*c, u"p"_s));
    companies->add(Company{.name = u"Malerbetrieb"_s});
    ASSERT_TRUE(waitUntil([&] { return page->showsInvoice(); }));
    EXPECT_EQ(page->titleText(), u"Rechnung RE-p");
    EXPECT_EQ(page->statusText(), u"Bezahlt");
    // isVisibleTo asks whether the button itself is hidden within the page, whatever the state of
    // the window.
    EXPECT_FALSE(page->markPaidButton()->isVisibleTo(page));

    await(page->setStatus(InvoiceStatus::sent));
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == u"Gesendet"; }));
    EXPECT_TRUE(page->markPaidButton()->isVisibleTo(page));
    QTest::mouseClick(page->markPaidButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == u"Bezahlt"; }));
    // Marking as paid must store a payment date as well as the new status.
    EXPECT_TRUE(stored(u"p"_s)->paidAt.has_value());

    // An id that is not in the list leaves the page without an invoice, even though the list and
    // the company have arrived.
    auto* missing = show(new InvoiceDetailScreen(*c, u"nope"_s));
    drainEvents();
    EXPECT_FALSE(missing->showsInvoice());
}

TEST_F(InvoicePagesTest, DuplicateOpensTheEditorOfANewDraft) {
    // The old date matters: the copy must take a number of the current year and not one of 2024.
    await(repo->save(invoice(u"d"_s, 80, InvoiceStatus::sent, QDate(2024, 5, 2))));
    companies->add(Company{.name = u"Malerbetrieb"_s});
    auto* page = show(new InvoiceDetailScreen(*c, u"d"_s));
    ASSERT_TRUE(waitUntil([&] { return page->showsInvoice(); }));
    await(page->duplicate());
    EXPECT_EQ(router->current().name, u"invoiceEdit");
    // The copy gets an id of its own, known here only through the route the editor was opened
    // with.
    const QString copyId = router->current().pathParams.value(u"invoiceId"_s);
    const auto copy = stored(copyId);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->status, InvoiceStatus::draft);
    EXPECT_TRUE(copy->number.contains(QString::number(QDate::currentDate().year()))) << copy->number.toStdString();
}

TEST_F(InvoicePagesTest, MailingAsksWithThePdfThenSends) {
    // The mail address is looked up through the customer's id, which the helper leaves unset.
    await(repo->save(invoice(u"m"_s, 120, InvoiceStatus::draft).copyWith({.customerId = u"c1"_s})));
    Company firm{.name = u"Malerbetrieb"_s};
    companies->add(firm);
    auto* page = show(new InvoiceDetailScreen(*c, u"m"_s));
    ASSERT_TRUE(waitUntil([&] { return page->showsInvoice(); }));

    // No address: a message and no sheet.
    customers->add({Customer{.id = u"c1"_s, .firstName = u"Eva"_s}});
    drainEvents();
    await(page->mail());
    EXPECT_EQ(lastMessage(), u"Für diesen Kunden ist keine E-Mail hinterlegt.");

    // An address with spaces around it still counts as one: the sheet opens this time.
    customers->add({Customer{.id = u"c1"_s, .firstName = u"Eva"_s, .email = u" eva@bau.demo "_s}});
    drainEvents();
    // The reply is ready before the cancelled attempt, so the empty request list below comes from
    // the cancelling and not from a backend that could not answer.
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    // Cancelled: nothing goes out.
    auto cancelled = page->mail();
    ui::ModalSheet* sheet = nullptr;
    // The sheet may be found a moment before it is open, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return (sheet = screen->findChild<ui::ModalSheet*>()) && sheet->isOpen(); }));
    ASSERT_TRUE(sheet->findChild<InvoicePdfPreview*>());
    sheet->reject();
    await(std::move(cancelled));
    EXPECT_TRUE(service.requests("POST", "/functions/v1/send-invoice").isEmpty());

    auto sending = page->mail();
    ASSERT_TRUE(waitUntil([&] { return (sheet = screen->findChild<ui::ModalSheet*>()) && sheet->isOpen(); }));
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"sendNow"_s), Qt::LeftButton);
    await(std::move(sending));
    // Requests add up over the test, so exactly one also shows that the cancelled attempt sent
    // nothing later.
    ASSERT_EQ(service.requests("POST", "/functions/v1/send-invoice").size(), 1);
    EXPECT_EQ(lastMessage(), u"Rechnung gesendet");
    // A draft becomes sent once its mail has gone out; the page learns of it through the list,
    // hence the wait.
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == u"Gesendet"; }));

    // The same path now fails with status 500, and the user must get the general error message.
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"error"_s, u"smtp"_s}}, 500));
    auto failing = page->mail();
    ASSERT_TRUE(waitUntil([&] { return (sheet = screen->findChild<ui::ModalSheet*>()) && sheet->isOpen(); }));
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"sendNow"_s), Qt::LeftButton);
    await(std::move(failing));
    EXPECT_TRUE(lastMessage().startsWith(u"Etwas ist schiefgelaufen"_s)) << lastMessage().toStdString();
}

// The book and an invoice's page in both themes, German and Albanian, wide
// and narrow: VELTRANO_GALLERY_DIR=/tmp/g ... --gtest_filter='*PagesScreenshots*'
TEST_F(InvoicePagesTest, PagesScreenshots) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    await(repo->save(invoice(u"a"_s, 1200, InvoiceStatus::sent)));
    await(repo->save(invoice(u"b"_s, 500, InvoiceStatus::paid, QDate::currentDate(), u"Hausverwaltung Venmoor"_s)));
    for (auto brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        ui::Theme::apply(AppTheme::forBrightness(brightness));
        for (const AppL10n& l10n : {AppL10n(AppL10nDe()), AppL10n(AppL10nSq())}) {
            const QString tag = l10n.localeName() + (brightness == ui::Brightness::light ? u"-light"_s : u"-dark"_s);
            // Two themes, two languages and two widths make eight rounds with two pictures each.
            for (int width : {1280, 600}) {
                // A new container per round, since language and PDF preview are fixed when it is
                // built. The streams are new as well and have to be fed again.
                makeContainer(l10n, true);
                companies->add(Company{.name = u"Malerbetrieb Krasniqi"_s});
                customers->add({});
                auto* book = show(new InvoicesScreen(*c), width);
                (void)waitUntil([&] { return book->rows().size() >= 2; });
                // Keeps the event loop running, so late layout and painting land before the
                // picture is taken.
                QTest::qWait(100);
                EXPECT_TRUE(book->grab().save(u"%1/invoice-book-%2-%3.png"_s.arg(dir, tag).arg(width)));
                auto* page = show(new InvoiceDetailScreen(*c, u"a"_s), width);
                (void)waitUntil([&] { return page->showsInvoice(); });
                QTest::qWait(600);
                EXPECT_TRUE(page->grab().save(u"%1/invoice-page-%2-%3.png"_s.arg(dir, tag).arg(width)));
            }
        }
    }
    // The theme is shared by the whole process, so it is put back for whatever runs next.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
}  // namespace invoice_book_test
