/*
 * Tests the platform console with its tabs for firms, accounts and broadcasts, along with the
 * dialogs opened from it. A test platform repository stands between the console and the demo data:
 * it can replace answers, fail on demand, hold firm writes at a gate and record the writes that
 * got through. Tests set these switches, some before open() because the console loads on being
 * shown, then act on rows and dialogs. They check three things against each other: what the
 * console shows, what the recorder holds and where the router went.
 */
#include "features/platform/presentation/platform_console.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/stat_strip.h"
#include "features/invoices/data/providers.h"
#include "features/platform/data/local_platform_repository.h"
#include "features/platform/data/providers.h"
#include "features/platform/presentation/broadcast_panel.h"
#include "features/platform/presentation/company_dialogs.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/controls.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace platform_console_test {
namespace {

// A write that waits until the test lets it go.
class Gate {
public:
    Gate() { promise_->start(); }
    QCoro::Task<void> wait() {
        // The coroutine holds its own share of the promise, so the wait stays valid even if the
        // gate itself is dropped in the meantime.
        auto promise = promise_;
        auto future = promise->future();
        co_await future;
    }
    // A second call does nothing. Once open, the gate stays open, and later waits pass straight
    // through because the future has already finished.
    void open() {
        if (!promise_->future().isFinished()) promise_->finish();
    }

private:
    std::shared_ptr<QPromise<void>> promise_ = std::make_shared<QPromise<void>>();
};

// The demo platform, with its answers and failures in the test's hands.
class TestPlatform final : public PlatformRepository {
public:
    LocalPlatformRepository demo;
    // When set, this list replaces the demo's firms; when unset, the demo answers.
    std::optional<QList<PlatformCompany>> firms;
    // Given as the answer for whatever id is asked. While unset, the answer is an empty optional,
    // which the detail dialog has to cope with.
    std::optional<PlatformCompanyDetail> detail;
    std::optional<BroadcastResult> broadcastAnswer;
    // Looked at after the gate, so a write held there fails or succeeds by the value this has when
    // the gate opens.
    bool failWrites = false;
    bool failBroadcast = false;
    // Makes the firm and account lists throw, while the overview figures keep coming from the
    // demo.
    bool failLists = false;
    std::shared_ptr<Gate> gate;  // when set, firm writes wait for it
    // Holds the writes and broadcasts that got past their failure check, in order. A failed
    // attempt leaves no entry, so tests can tell one success from a failure followed by a success.
    QStringList calls;

    QCoro::Task<PlatformOverview> overview() override { return demo.overview(); }
    QCoro::Task<QList<PlatformCompany>> companies() override {
        if (failLists) throw std::runtime_error("offline");
        if (firms) {
            const QList<PlatformCompany> list = *firms;
            co_return list;
        }
        auto listing = demo.companies();
        co_return co_await std::move(listing);
    }
    QCoro::Task<QList<PlatformPerson>> people() override {
        if (failLists) throw std::runtime_error("offline");
        auto listing = demo.people();
        co_return co_await std::move(listing);
    }
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString) override {
        const std::optional<PlatformCompanyDetail> d = detail;
        co_return d;
    }
    QCoro::Task<std::optional<QString>> viewingCompany() override { return demo.viewingCompany(); }
    // Recorded without telling the demo, so viewingCompany() does not change through this call.
    QCoro::Task<void> openCompany(QString id) override { return write(u"open "_s + id); }
    QCoro::Task<void> closeCompany() override { return demo.closeCompany(); }
    QCoro::Task<void> setCompanyActive(QString id, bool active) override {
        // The local copy keeps the gate alive during the wait, even if the test replaces the
        // member meanwhile.
        if (auto g = gate) {
            auto waiting = g->wait();
            co_await std::move(waiting);
        }
        if (failWrites) throw std::runtime_error("keine Rechte");
        calls << u"active "_s + id;
        // Unlike the other recorded firm writes, this one is passed on to the demo, so a reload
        // afterwards shows the firm's new state.
        auto setting = demo.setCompanyActive(id, active);
        co_await std::move(setting);
    }
    QCoro::Task<void> setPersonStatus(QString id, QString status) override {
        return write(u"status "_s + id + u" "_s + status);
    }
    QCoro::Task<void> deleteCompany(QString id) override {
        if (auto g = gate) {
            auto waiting = g->wait();
            co_await std::move(waiting);
        }
        // Waits at the gate first and checks for failure inside write(). The demo is not told, so
        // a firm deleted here is still listed after a reload.
        auto writing = write(u"delete "_s + id);
        co_await std::move(writing);
    }
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override {
        if (failBroadcast) throw std::runtime_error("offline");
        // The call with five arguments fills the markers in one pass, so a marker such as %1
        // inside the subject or body would stay as text. An owners mail without subject reads:
        // broadcast owners email [] [text] send.
        calls << u"broadcast %1 %2 [%3] [%4] %5"_s.arg(segment(audience), channelName(channel), subject, body,
                                                         test ? u"test"_s : u"send"_s);
        // A prepared answer is returned after the call was recorded. With failBroadcast set this
        // point is not reached, so the exception wins over a prepared answer.
        if (broadcastAnswer) {
            const BroadcastResult r = *broadcastAnswer;
            co_return r;
        }
        auto sending = demo.broadcast(audience, body, channel, subject, test);
        co_return co_await std::move(sending);
    }

private:
    // Shared end of the simple writes: fail or record. The text is taken by value, so the
    // coroutine owns it whatever happens to the caller's string.
    QCoro::Task<void> write(QString call) {
        if (failWrites) throw std::runtime_error("keine Rechte");
        calls << call;
        co_return;
    }
};

// Fixture that keeps the test platform in its own hands as well as in the container, so switches
// can be changed while the console is open.
class PlatformConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/admin"_s, .name = u"admin"_s, .screen = page}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        // The router starts on the admin page so that a later change to home can be noticed.
        router->go(u"/admin"_s);
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {platformRepositoryProvider.overrideWithValue(std::shared_ptr<PlatformRepository>(platform)),
                          appL10nProvider.overrideWithValue(AppL10nDe()),
                          goRouterProvider.overrideWithValue(router)}});
    }
    void TearDown() override {
        // Same order as construction in reverse: bars while their console exists, then the
        // console, then the container it was built on.
        if (console) ui::hideSnackBars(console.get());
        console.reset();
        c.reset();
        routerView.reset();
        drainEvents();
    }
    // Returns when rows or a message have appeared, so it also works for a console that has
    // nothing to list. Replacement firms have to be set before this call if the first load is to
    // show them.
    PlatformConsole* open() {
        console = std::make_unique<PlatformConsole>(*c);
        console->resize(1000, 900);
        console->show();
        EXPECT_TRUE(waitUntil([&] { return !console->firmRows().isEmpty() || !console->listMessage().isEmpty(); }));
        return console.get();
    }
    // Reads the titles from the rows currently listed, so the result reflects both the order and
    // the search.
    static QStringList titles(PlatformConsole* p) {
        QStringList out;
        for (auto* row : p->firmRows()) out << row->titleText();
        return out;
    }
    static QStringList names(PlatformConsole* p) {
        QStringList out;
        for (auto* row : p->personRows()) out << row->nameText();
        return out;
    }
    // Waits for a visible dialog of the given type below the console. A function that returns a
    // value cannot use ASSERT, so callers check the pointer themselves before using it.
    template <typename D>
    D* dialog() {
        D* d = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (d = console->findChild<D*>()) != nullptr && d->isVisible(); }));
        return d;
    }

    std::shared_ptr<TestPlatform> platform = std::make_shared<TestPlatform>();
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::unique_ptr<PlatformConsole> console;
};

TEST_F(PlatformConsoleTest, FiguresTabsAndOneSearchForBothLists) {
    PlatformConsole* p = open();
    // value(0) gives an empty tile while the figures are still loading, where an index would read
    // past the end. After this wait the other tiles can be indexed.
    ASSERT_TRUE(waitUntil([&] { return p->stats()->tiles().value(0).value == u"2/3"; }));
    EXPECT_EQ(p->stats()->tiles()[1].value, u"9");
    EXPECT_EQ(p->stats()->tiles()[2].value, u"6.348,00\u00A0€");
    EXPECT_EQ(titles(p), (QStringList{u"Tarvik Malerei"_s, u"Bau Quarnet"_s, u"Elektro Kordel"_s}));
    EXPECT_EQ(p->firmRows()[0]->metrics(), (QStringList{u"5"_s, u"2"_s, u"12"_s, u"1"_s, u"1.6.2026"_s}));

    // Typed with leading spaces and in capitals, the search still finds the firm. Its title does
    // not contain the word, so the match comes from another of its details.
    QTest::keyClicks(p->searchField(), u"  GRAZ"_s);
    EXPECT_EQ(titles(p), QStringList{u"Bau Quarnet"_s});
    p->searchField()->setText(u"nichts"_s);
    EXPECT_EQ(p->listMessage(), u"Noch keine Betriebe.");

    p->searchField()->setText(u"quarnet"_s);
    QTest::mouseClick(p->tabs()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !p->personRows().isEmpty(); }));
    // The second name does not contain the search text either, so accounts too are matched by more
    // than their name.
    EXPECT_EQ(names(p), (QStringList{u"Telo Quarnet"_s, u"Orvena Kelmadi"_s})) << "the firm tab's search still filters";
    EXPECT_EQ(p->personRows()[1]->statusText(), u"Wartet");
    // The button is offered as a more general type, hence the cast to read its text. The waiting
    // account is offered its release, the other one its block.
    EXPECT_EQ(static_cast<QPushButton*>(p->personRows()[1]->actionButton())->text(), u"Freischalten");
    EXPECT_EQ(static_cast<QPushButton*>(p->personRows()[0]->actionButton())->text(), u"Sperren");

    QTest::mouseClick(p->tabs()->segment(2), Qt::LeftButton);
    EXPECT_NE(p->broadcastPanel(), nullptr);
    EXPECT_FALSE(p->searchField()->isVisible());
}

TEST_F(PlatformConsoleTest, FirmRowsShowBlankNamesAndMissingFactsPlainly) {
    // The first firm has a blank name and no facts at all, the second a name that looks like
    // markup. Its facts line joins the owner's address and the city in that order.
    platform->firms = QList<PlatformCompany>{{.id = u"x"_s, .name = u"  "_s, .isActive = false},
                                             {.id = u"y"_s, .name = u"<b>Bau</b>"_s, .city = u"Graz"_s,
                                              .ownerEmailAddress = u"o@bau.demo"_s}};
    PlatformConsole* p = open();
    EXPECT_EQ(p->firmRows()[0]->titleText(), u"—");
    EXPECT_EQ(p->firmRows()[0]->factsText(), u"");
    EXPECT_EQ(p->firmRows()[0]->metrics().size(), 4) << "no creation date, four figures";
    EXPECT_EQ(static_cast<QPushButton*>(p->firmRows()[0]->activeButton())->text(), u"Aktivieren");
    EXPECT_EQ(p->firmRows()[1]->titleText(), u"<b>Bau</b>") << "shown as the text it is";
    EXPECT_EQ(p->firmRows()[1]->factsText(), u"o@bau.demo · Graz");
}

TEST_F(PlatformConsoleTest, ActivatingRefreshesAndAFailureSaysWhy) {
    PlatformConsole* p = open();
    QTest::mouseClick(p->firmRows()[2]->activeButton(), Qt::LeftButton);
    // The rows are fetched anew on each try, because the refresh after the write may change the
    // list while the test waits.
    ASSERT_TRUE(waitUntil([&] {
        return p->firmRows().size() == 3 &&
               static_cast<QPushButton*>(p->firmRows()[2]->activeButton())->text() == u"Deaktivieren";
    }));
    EXPECT_EQ(platform->calls, QStringList{u"active company-3"_s});

    platform->failWrites = true;
    // The task is awaited directly, so the row's state and the message can be checked without
    // polling. The failure text comes through as thrown, with nothing put in front of it.
    auto* row = p->firmRows()[0];
    await(row->setActive(false));
    EXPECT_FALSE(row->busy()) << "usable again";
    ASSERT_FALSE(ui::snackBarsOf(row).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(row).last()->message(), u"keine Rechte");
}

TEST_F(PlatformConsoleTest, OpeningAFirmReloadsTheFirmsDataAndGoesHome) {
    PlatformConsole* p = open();
    // Declared before the subscription whose callback refers to it, so it outlives that callback.
    int invoiceNotices = 0;
    auto sub = c->listen(allInvoicesProvider, [&](const state::AsyncValue<QList<Invoice>>&) { ++invoiceNotices; });
    drainEvents();
    // The first load brings notices of its own. They are drained and the count is set back, so
    // whatever is counted from here on was caused by opening the firm.
    invoiceNotices = 0;
    await(p->firmRows()[1]->openFirm());
    drainEvents();
    EXPECT_EQ(platform->calls, QStringList{u"open company-2"_s});
    EXPECT_GT(invoiceNotices, 0) << "firm-scoped lists fetched again";
    EXPECT_EQ(router->current().name, u"home");
}

TEST_F(PlatformConsoleTest, AccountStatusChangesAndTheirFailure) {
    PlatformConsole* p = open();
    QTest::mouseClick(p->tabs()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return p->personRows().size() == 3; }));
    await(p->personRows()[2]->changeStatus());
    EXPECT_EQ(platform->calls.last(), u"status person-3 active");
    platform->failWrites = true;
    // The account row puts the general sentence in front of the reason, whereas a firm row shows
    // the reason alone.
    await(p->personRows()[1]->changeStatus());
    ASSERT_FALSE(ui::snackBarsOf(p).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(p).last()->message(), u"Etwas ist schiefgelaufen — keine Rechte");
}

TEST_F(PlatformConsoleTest, DeletingNeedsTheTypedNameAndTellsTheConsole) {
    platform->firms = QList<PlatformCompany>{{.id = u"f"_s, .name = u"Bau Quarnet"_s, .people = 3}};
    PlatformConsole* p = open();
    // The task runs on until the dialog is done, so it is kept and awaited at the end. In between
    // the test works with the dialog itself.
    auto deleting = p->firmRows()[0]->deleteFirm();
    auto* d = dialog<DeleteCompanyDialog>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), u"Bau Quarnet löschen?");
    EXPECT_FALSE(d->deleteButton()->isEnabled());
    // The typed name is compared without regard to case or outer spaces, but the inner space
    // counts: bauquarnet is refused, while BAU QUARNET with spaces around it is accepted below.
    QTest::keyClicks(d->nameField(), u"bauquarnet"_s);
    EXPECT_FALSE(d->deleteButton()->isEnabled()) << "inner spaces count";
    QTest::keyClick(d->nameField(), Qt::Key_Return);
    EXPECT_TRUE(platform->calls.isEmpty()) << "Enter with a wrong name does nothing";
    d->nameField()->setText(u"  BAU QUARNET "_s);
    EXPECT_TRUE(d->deleteButton()->isEnabled());

    // The first attempt fails on purpose. The dialog keeps the typed name, so a second click is
    // enough once writes work again, and just that second attempt appears among the calls.
    platform->failWrites = true;
    await(d->remove());
    EXPECT_EQ(d->errorText(), u"keine Rechte");
    EXPECT_TRUE(d->isVisible()) << "stays open with the name typed";
    platform->failWrites = false;
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    await(std::move(deleting));
    EXPECT_EQ(platform->calls, QStringList{u"delete f"_s});
    ASSERT_FALSE(ui::snackBarsOf(p).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(p).last()->message(), u"Firma gelöscht");
}

TEST_F(PlatformConsoleTest, ANamelessFirmIsConfirmedByTypingItsId) {
    // With a blank name there would be nothing to type, and an empty field would already match it.
    // The id takes the name's place in the title, the hint and the comparison.
    platform->firms = QList<PlatformCompany>{{.id = u"f-7"_s, .name = u"  "_s}};
    PlatformConsole* p = open();
    auto deleting = p->firmRows()[0]->deleteFirm();
    auto* d = dialog<DeleteCompanyDialog>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), u"f-7 löschen?");
    EXPECT_EQ(d->nameField()->placeholderText(), u"f-7");
    bool idShown = false;
    // The placeholder disappears as soon as something is typed, so the id also has to stand in a
    // text that is visible. Hidden texts are skipped.
    for (auto* text : d->findChildren<ui::Text*>()) idShown |= text->isVisible() && text->sourceText().contains(u"f-7");
    EXPECT_TRUE(idShown);
    EXPECT_FALSE(d->deleteButton()->isEnabled()) << "nothing typed is no confirmation";
    // The guarded pointer turns null if the dialog is deleted, so the check after Enter can tell a
    // closed dialog from an open one without touching freed memory.
    QPointer<DeleteCompanyDialog> shown = d;
    QTest::keyClick(d->nameField(), Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(platform->calls.isEmpty()) << "Enter alone deletes nothing";
    ASSERT_TRUE(shown && shown->isVisible());
    QTest::keyClicks(d->nameField(), u"   "_s);
    EXPECT_FALSE(d->deleteButton()->isEnabled()) << "spaces are nothing typed";
    d->nameField()->setText(u" F-7 "_s);
    EXPECT_TRUE(d->deleteButton()->isEnabled());
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    await(std::move(deleting));
    EXPECT_EQ(platform->calls, QStringList{u"delete f-7"_s});
    ASSERT_FALSE(ui::snackBarsOf(p).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(p).last()->message(), u"Firma gelöscht");
}

TEST_F(PlatformConsoleTest, EscapeWhileDeletingDoesNotHideTheOutcome) {
    platform->firms = QList<PlatformCompany>{{.id = u"f"_s, .name = u"Bau Quarnet"_s}};
    PlatformConsole* p = open();
    auto deleting = p->firmRows()[0]->deleteFirm();
    auto* d = dialog<DeleteCompanyDialog>();
    ASSERT_TRUE(d);
    d->nameField()->setText(u"Bau Quarnet"_s);
    // The gate is set before the click, so the deletion starts, stops there and leaves the dialog
    // busy for as long as the test needs.
    platform->gate = std::make_shared<Gate>();
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(d->busy());
    QPointer<DeleteCompanyDialog> shown = d;
    // Two ways of closing are tried, the Escape key and close(). The pointer is checked in
    // between, since the first could already have removed the dialog.
    QTest::keyClick(d, Qt::Key_Escape);
    if (shown) shown->close();
    drainEvents();
    EXPECT_TRUE(shown && shown->isVisible()) << "the running deletion keeps the dialog";
    // With the gate open the deletion finishes, the dialog can end and the console reports the
    // result.
    platform->gate->open();
    await(std::move(deleting));
    EXPECT_EQ(platform->calls, QStringList{u"delete f"_s});
    ASSERT_FALSE(ui::snackBarsOf(p).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(p).last()->message(), u"Firma gelöscht");
}

TEST_F(PlatformConsoleTest, ARunningActionStaysBusyThroughSearchAndRefreshAndItsFailureIsShown) {
    PlatformConsole* p = open();
    ASSERT_EQ(p->firmRows().size(), 3);
    // Gate and failure together make an action that hangs first and fails on release, so the busy
    // state can be watched before the error arrives.
    platform->gate = std::make_shared<Gate>();
    platform->failWrites = true;
    QTest::mouseClick(p->firmRows()[0]->activeButton(), Qt::LeftButton);
    ASSERT_TRUE(p->firmRows()[0]->busy());
    // Remembered as a pointer: finding the same object after the search proves that the row was
    // kept and not built again.
    auto* kept = p->firmRows()[1];

    QTest::keyClicks(p->searchField(), u"a"_s);
    drainEvents();
    ASSERT_EQ(p->firmRows().size(), 3) << "every firm matches";
    EXPECT_EQ(p->firmRows()[1], kept) << "rows are kept per firm";
    EXPECT_TRUE(p->firmRows()[0]->busy());
    EXPECT_FALSE(p->firmRows()[0]->activeButton()->isEnabled());
    EXPECT_FALSE(p->firmRows()[0]->openButton()->isEnabled());

    // This search leaves one firm, so the busy row drops out of the list and comes back when the
    // field is cleared. The reload follows on top, and the row has to stay busy through both.
    p->searchField()->setText(u"graz"_s);
    drainEvents();
    p->searchField()->clear();
    drainEvents();
    p->refresh();
    drainEvents();
    ASSERT_EQ(p->firmRows().size(), 3);
    EXPECT_TRUE(p->firmRows()[0]->busy()) << "hidden by the search and refreshed, still running";
    EXPECT_FALSE(p->firmRows()[0]->deleteButton()->isEnabled());
    EXPECT_TRUE(p->firmRows()[1]->activeButton()->isEnabled()) << "only that firm is busy";

    // The busy row is hidden again before the gate opens, so its failure arrives while it is not
    // listed. The message is therefore looked up on the console.
    p->searchField()->setText(u"graz"_s);
    drainEvents();
    platform->gate->open();
    ASSERT_TRUE(waitUntil([&] { return !ui::snackBarsOf(p).isEmpty(); })) << "the failure is shown all the same";
    EXPECT_EQ(ui::snackBarsOf(p).last()->message(), u"keine Rechte");
    p->searchField()->clear();
    drainEvents();
    EXPECT_FALSE(p->firmRows()[0]->busy());
    EXPECT_TRUE(p->firmRows()[0]->activeButton()->isEnabled());
}

TEST_F(PlatformConsoleTest, AccountRowsAreKeptWhileTheirAccountIsUnchanged) {
    PlatformConsole* p = open();
    QTest::mouseClick(p->tabs()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return p->personRows().size() == 3; }));
    // The list holds pointers to the rows, so equal lists mean the same row objects in the same
    // order and not merely rows with the same text.
    const auto before = p->personRows();
    p->refresh();
    drainEvents();
    EXPECT_EQ(p->personRows(), before);
    // This search matches all three accounts, so nothing should be rebuilt or left out.
    QTest::keyClicks(p->searchField(), u"demo"_s);
    drainEvents();
    EXPECT_EQ(p->personRows(), before);
}

TEST_F(PlatformConsoleTest, AFailedRefreshIsShownAboveTheListItKeeps) {
    // Looks for the failure text among the visible texts. A text that exists but is hidden does
    // not count, which matters once the lists are current again.
    const auto failureShown = [](PlatformConsole* p) {
        for (auto* text : p->findChildren<ui::Text*>())
            if (text->isVisible() && text->sourceText() == u"Etwas ist schiefgelaufen — offline") return true;
        return false;
    };
    PlatformConsole* p = open();
    EXPECT_FALSE(failureShown(p));
    platform->failLists = true;
    p->refresh();
    ASSERT_TRUE(waitUntil([&] { return failureShown(p); })) << "firms";
    EXPECT_EQ(p->firmRows().size(), 3) << "the list before stays";
    // The accounts tab is opened for the first time while its list fails, yet shows three rows.
    // They must stem from a load made before the failure was switched on.
    QTest::mouseClick(p->tabs()->segment(1), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(failureShown(p)) << "accounts";
    EXPECT_EQ(p->personRows().size(), 3);

    // The accounts tab is still the one shown, so the wait below is for the failure text to leave
    // that tab.
    platform->failLists = false;
    p->refresh();
    ASSERT_TRUE(waitUntil([&] { return !failureShown(p); })) << "current again";
    EXPECT_EQ(p->personRows().size(), 3);
}

TEST_F(PlatformConsoleTest, ChoosingTheTabShownChangesNothing) {
    PlatformConsole* p = open();
    QTest::mouseClick(p->tabs()->segment(2), Qt::LeftButton);
    BroadcastPanel* b = p->broadcastPanel();
    ASSERT_TRUE(b);
    // The typed text exists nowhere but in the panel, so a panel built anew on the second click
    // would lose it. The pointer check covers the same from the other side.
    b->messageField()->setPlainText(u"Neue Version ab Montag"_s);
    QTest::mouseClick(p->tabs()->segment(2), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(p->broadcastPanel(), b);
    EXPECT_EQ(b->messageField()->toPlainText(), u"Neue Version ab Montag");

    QTest::mouseClick(p->tabs()->segment(0), Qt::LeftButton);
    // The same rule for the firms tab: clicking it again must neither clear the search nor bring
    // back the firms it filters out.
    QTest::keyClicks(p->searchField(), u"graz"_s);
    QTest::mouseClick(p->tabs()->segment(0), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(titles(p), QStringList{u"Bau Quarnet"_s});
}

TEST_F(PlatformConsoleTest, TheDetailShowsFiguresPeopleAndSitesOrTheGenericText) {
    PlatformConsole* p = open();
    // No detail is prepared yet, so the answer is empty and the dialog shows the general sentence.
    // The task ends when the dialog is rejected.
    auto opening = showCompanyDetail(p, *c, u"company-1"_s);
    auto* d = dialog<CompanyDetailDialog>();
    ASSERT_TRUE(d);
    ASSERT_TRUE(waitUntil([&] { return !d->message().isEmpty(); }));
    EXPECT_EQ(d->message(), u"Etwas ist schiefgelaufen") << "the demo knows no detail";
    d->reject();
    await(std::move(opening));

    // The data picks out the edge cases: a person without a name, who is listed by address
    // instead, a site with one entry for the singular and one with none for the plural. 90 minutes
    // have to read as 1 hour 30 minutes.
    platform->detail = PlatformCompanyDetail{
        .id = u"f"_s, .name = u"Bau Quarnet"_s, .city = u"Graz"_s, .isActive = false, .minutes = 90,
        .crew = {{.name = u""_s, .email = u"a@b.demo"_s, .role = u"foreman"_s, .minutes = 60}},
        .siteList = {{.name = u"Süd"_s, .year = 2026, .month = 3, .entries = 1, .minutes = 30},
                     {.name = u"Nord"_s, .year = 2026, .month = 4, .entries = 0}}};
    auto again = showCompanyDetail(p, *c, u"f"_s);
    // Waits for the title and not just for a dialog, since the first one may still be a child of
    // the console and the second needs time to load.
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = p->findChild<CompanyDetailDialog*>();
        return shown && shown->title() == u"Bau Quarnet";
    }));
    d = p->findChild<CompanyDetailDialog*>();
    EXPECT_EQ(d->pills(), QStringList{u"Inaktiv"_s});
    // value(5) gives an empty string if there are fewer than six figures, so a missing figure
    // fails the check instead of reading past the end.
    EXPECT_EQ(d->figures().value(5), u"ERFASST|1 Std. 30 Min."_s) << d->figures().join(u", ").toStdString();
    EXPECT_EQ(d->sectionTitles(), (QStringList{u"Personen"_s, u"Baustellen"_s}));
    // One person and two sites, listed in one sequence with the person first.
    ASSERT_EQ(d->rows().size(), 3);
    EXPECT_TRUE(d->rows()[0].startsWith(u"a@b.demo|foreman · a@b.demo|"_s)) << d->rows()[0].toStdString();
    EXPECT_TRUE(d->rows()[1].startsWith(u"Süd|März 2026 · 1 Eintrag|"_s)) << d->rows()[1].toStdString();
    EXPECT_TRUE(d->rows()[2].startsWith(u"Nord|April 2026 · 0 Einträge|"_s));
    d->reject();
    await(std::move(again));
    // The number of columns follows from the width alone, so it can be checked without a dialog:
    // four at 688, two at 280.
    EXPECT_EQ(CompanyDetailDialog::columnsFor(688), 4);
    EXPECT_EQ(CompanyDetailDialog::columnsFor(280), 2);
}

TEST_F(PlatformConsoleTest, BroadcastCountsSendsAndNamesMissingSettings) {
    PlatformConsole* p = open();
    QTest::mouseClick(p->tabs()->segment(2), Qt::LeftButton);
    BroadcastPanel* b = p->broadcastPanel();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->audienceChoice()->currentText(), u"Inhaber");
    EXPECT_FALSE(b->sendButton()->isEnabled());
    EXPECT_TRUE(b->countButton()->isEnabled());
    b->messageField()->setPlainText(u"   "_s);
    EXPECT_FALSE(b->sendButton()->isEnabled()) << "only spaces";

    b->audienceChoice()->setCurrentIndex(0);
    // Called with true, send() makes a test run that counts recipients. It works with a message of
    // spaces alone, whereas the send button stays disabled for one.
    await(b->send(true));
    EXPECT_EQ(b->resultText(), u"9 Empfänger");
    EXPECT_FALSE(b->resultIsError());

    b->audienceChoice()->setCurrentIndex(1);
    // The outer spaces are cut before sending and the line break inside is kept, as the recorded
    // call shows. The field itself keeps the text as typed.
    b->messageField()->setPlainText(u"  Neue Version\nab Montag  "_s);
    ASSERT_TRUE(b->sendButton()->isEnabled());
    await(b->send(false));
    EXPECT_EQ(b->resultText(), u"An 3 gesendet.");
    EXPECT_EQ(platform->calls.last(), u"broadcast owners email [] [Neue Version\nab Montag] send");

    QTest::mouseClick(b->channelChoice()->segment(1), Qt::LeftButton);
    // Here the repository answers normally but with an error code. A code the panel knows gets a
    // sentence of its own; the unknown one further down is put behind the general sentence.
    platform->broadcastAnswer = BroadcastResult{.error = u"push_not_configured"_s};
    await(b->send(false));
    EXPECT_TRUE(b->resultIsError());
    EXPECT_EQ(b->resultText(), u"Push ist noch nicht eingerichtet (FCM_SERVER_KEY fehlt).");
    platform->broadcastAnswer = BroadcastResult{.error = u"no_answer"_s};
    await(b->send(true));
    EXPECT_EQ(b->resultText(), u"Etwas ist schiefgelaufen — no_answer");
    // The prepared answer is still set, but the failure is checked first and throws. The panel has
    // to turn the exception into text just as it does for an error code.
    platform->failBroadcast = true;
    await(b->send(true));
    EXPECT_EQ(b->resultText(), u"Etwas ist schiefgelaufen — offline");
    EXPECT_EQ(b->messageField()->toPlainText(), u"  Neue Version\nab Montag  ") << "kept for another try";
}

// Unknown values fall back to a label instead of showing the raw word: chef is labelled Punëtor,
// and odd is labelled Aktiv.
TEST(PlatformLabels, RolesAndStatuses) {
    const AppL10nSq sq;
    EXPECT_EQ(roleLabel(sq, u"admin"_s), u"Administrator");
    EXPECT_EQ(roleLabel(sq, u"foreman"_s), u"Kryepunëtor");
    EXPECT_EQ(roleLabel(sq, u"chef"_s), u"Punëtor");
    EXPECT_EQ(statusLabel(sq, u"pending"_s), u"Në pritje");
    EXPECT_EQ(statusLabel(sq, u"blocked"_s), u"Bllokuar");
    EXPECT_EQ(statusLabel(sq, u"odd"_s), u"Aktiv");
}

}  // namespace
}  // namespace platform_console_test
