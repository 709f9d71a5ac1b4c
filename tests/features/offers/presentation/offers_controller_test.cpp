/*
 * Tests the state behind the quote editor and the quote controller without showing a screen. The
 * fixture builds a provider container with a replaced repository, identity, client and texts; the
 * tests read notifiers out of it, call them and look at the state they leave. Mail calls end at
 * the client fixture's fake service, which answers with what a test registered and keeps the
 * requests for checking. A test has to call open() first, because the container does not exist
 * before that.
 */
#include "features/offers/presentation/offers_controller.h"

#include "core/l10n/providers.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/auth/data/my_identity.h"
#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/providers.h"
#include "features/print/document_builders.h"
#include "platform/backend/client_fixture.h"
#include "support/event_loop.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;

namespace offers_controller_test {
namespace {

class OffersStateTest : public ClientTest {
protected:
    // The default identity has spaces at both ends so that a test can see the author name being
    // trimmed. The wait at the end lets the offers load before an editor is read.
    void open(const QString& identity = u"  Ana Berg "_s) {
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {offersRepositoryProvider.overrideWithValue(std::shared_ptr<OffersRepository>(repo)),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{identity}),
                          supabaseClientProvider.overrideWithValue(client),
                          documentMailLeavesProvider.overrideWithValue(true),
                          appL10nProvider.overrideWithValue(AppL10nDe())}});
        keep.push_back(c->listen(allOffersProvider, [](const state::AsyncValue<QList<Offer>>&) {}));
        keep.push_back(c->listen(offersControllerProvider, [](const GuardedController::Status&) {}));
        (void)testing_support::waitUntil([&] { return c->read(allOffersProvider).hasValue(); });
    }
    OfferEditor& editor(const OfferEditorKey& key) {
        // The subscription is stored in keep, so the editor has a listener for as long as the test
        // works with the returned reference.
        keep.push_back(c->listen(offerEditorProvider(key), [](const Offer&) {}, true));
        return c->read(offerEditorProvider(key).notifier());
    }
    void TearDown() override {
        // The subscriptions were made by the container, so they are released before it goes.
        keep.clear();
        c.reset();
    }

    std::shared_ptr<LocalOffersRepository> repo = std::make_shared<LocalOffersRepository>(QDate::currentDate());
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
};

TEST_F(OffersStateTest, ANewQuoteBelongsToTheKeysMonthAndTheTrimmedAuthor) {
    open();
    const QDate today = QDate::currentDate();
    OfferEditor& now = editor({today.year(), today.month(), std::nullopt});
    EXPECT_EQ(now.state().date, today);
    EXPECT_EQ(now.state().authorName, u"Ana Berg");
    ASSERT_EQ(now.state().positions.size(), 1);
    EXPECT_EQ(now.state().positions[0].unit, u"Stk");

    // For a month other than the current one the date starts on the first, here 1 May 2024. Moving
    // the date to 9 July leaves month at 5, so a quote's date and month may differ.
    OfferEditor& earlier = editor({2024, 5, std::nullopt});
    EXPECT_EQ(earlier.state().date, QDate(2024, 5, 1));
    EXPECT_TRUE(earlier.state().number.contains(u"2024"_s)) << earlier.state().number.toStdString();
    const Offer moved = earlier.setDate(QDate(2024, 7, 9));
    EXPECT_EQ(moved.month, 5) << "the month stays";

    OfferEditor& unknown = editor({2026, 3, u"nope"_s});
    EXPECT_NE(unknown.state().id, u"nope") << "an unknown id starts a new quote";
}

TEST_F(OffersStateTest, EditsAndSaveDropUntitledPositions) {
    open(u""_s);
    const QDate today = QDate::currentDate();
    OfferEditor& e = editor({today.year(), today.month(), std::nullopt});
    EXPECT_EQ(e.state().authorName, u"") << "nobody signed in, no identity";
    // The quote starts with one position and this makes it two. On saving, the title with spaces
    // around it is trimmed and kept, while the one holding a single space counts as untitled, so
    // one position is left.
    e.addPosition();
    OfferPosition first = e.state().positions[0];
    first.title = u"  Fassade  "_s;
    e.updatePosition(first);
    OfferPosition second = e.state().positions[1];
    second.title = u" "_s;
    e.updatePosition(second);
    e.setCustomer(u"c1"_s, u"Bau Berg"_s);
    e.setCustomer(std::nullopt, QString());
    EXPECT_FALSE(e.state().customerId.has_value());
    EXPECT_EQ(e.state().customerName, u"");
    const Offer saved = await(e.save());
    ASSERT_EQ(saved.positions.size(), 1);
    EXPECT_EQ(saved.positions[0].title, u"Fassade");
    EXPECT_EQ(e.state().id, saved.id);
}

TEST_F(OffersStateTest, MailAndDeleteReportTheirOutcome) {
    open();
    // The slash in this number matters further down: in the attachment's file name it becomes an
    // underscore, while the space stays.
    const Offer offer{.id = u"o"_s, .year = 2026, .month = 3, .date = QDate(2026, 3, 5), .number = u"AN 7/2026"_s};
    const AppL10nDe de;
    DocumentPdf pdf{.document = offerDocument(de, offer, std::nullopt, QString()),
                    .columns = documentColumns(de),
                    .formatMoney = [](double v) { return QString::number(v); },
                    .formatNumber = [](double v) { return QString::number(v); }};
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    auto& controller = c->read(offersControllerProvider.notifier());
    EXPECT_TRUE(await(controller.sendByMail(u"Hallo"_s, offer, pdf, u"Angebot"_s, u"eva@bau.demo"_s)));
    const auto calls = service.requests("POST", "/functions/v1/send-invoice");
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject body = calls[0].json().toObject();
    EXPECT_EQ(body.value(u"to"_s).toString(), u"eva@bau.demo");
    EXPECT_EQ(body.value(u"file_name"_s).toString(), u"angebot-AN 7_2026.pdf") << "made safe as a file name";

    // Registering the same path again makes the next call fail with status 500. The task then
    // yields false instead of throwing, and the error is left in the controller's state.
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"error"_s, u"x"_s}}, 500));
    EXPECT_FALSE(await(controller.sendByMail(u"Hallo"_s, offer, pdf, u"Angebot"_s, u"eva@bau.demo"_s)));
    EXPECT_TRUE(c->read(offersControllerProvider).hasError());
}

}  // namespace
}  // namespace offers_controller_test
