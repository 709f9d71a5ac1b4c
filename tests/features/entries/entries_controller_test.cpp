/*
 * Checks that the entries controller duplicates and removes rows and signs a copy with the right
 * name. Each test builds its own provider container with a fixed identity and holds a listener on
 * the controller while its calls run. The calls are coroutines waited for on the spot; what
 * reached the store is read from a recorder on the repository's stream.
 */
#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/entries/presentation/entries_controller.h"

#include "support/stream_recorder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(EntriesControllerTest, DuplicateStoresACopyOnTheDay) {
    state::ProviderContainer c{state::ContainerOptions{.overrides = {myIdentityProvider.overrideWithValue(DeviceIdentity{})}}};
    auto keep = c.listen(entriesControllerProvider, [](const GuardedController::Status&) {});
    auto repo = c.read(entriesRepositoryProvider);
    testing_support::StreamRecorder<QList<WorkEntry>> rows(repo->watchAll());
    ASSERT_TRUE(rows.waitFor(1));
    const WorkEntry source = rows.last()[0];

    const auto copy = QCoro::waitFor(c.read(entriesControllerProvider.notifier()).duplicate(source, QDate(2027, 3, 14)));
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(copy->id, source.id);
    EXPECT_EQ(copy->date, QDate(2027, 3, 14));
    EXPECT_FALSE(copy->updatedAt.has_value()) << "the copy as built, not as stored";
    ASSERT_TRUE(rows.waitFor(2));
    // The two demo rows and the copy, which is stored last.
    ASSERT_EQ(rows.last().size(), 3);
    EXPECT_EQ(rows.last()[2].id, copy->id);
    EXPECT_TRUE(rows.last()[2].updatedAt.has_value());

    EXPECT_TRUE(QCoro::waitFor(c.read(entriesControllerProvider.notifier()).remove(source.id)));
    // Each change sends one more list: the first on listening, the second for the copy, the third
    // for the removal.
    ASSERT_TRUE(rows.waitFor(3));
    EXPECT_EQ(rows.last().size(), 2);
}

TEST(EntriesControllerTest, ACopyIsSignedWithTheIdentityNameElseTheAccountName) {
    struct Case {
        QString identity;
        std::optional<AppUser> me;
        QString author;
    };
    const AppUser orvena{.id = u"u1"_s, .fullName = u"Orvena Kelmadi"_s};
    // The trimmed identity name wins over the account. An identity of spaces counts as none, so
    // the account's name is taken. With neither, the author stays empty and the source's author is
    // not carried over.
    const Case cases[] = {{u" Bo Ravin "_s, orvena, u"Bo Ravin"_s},
                          {u"  "_s, orvena, u"Orvena Kelmadi"_s},
                          {QString(), std::nullopt, QString()}};
    for (const auto& c : cases) {
        state::ProviderContainer container{state::ContainerOptions{
            .overrides = {currentUserProvider.overrideWithValue(c.me),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{c.identity})}}};
        auto keep = container.listen(entriesControllerProvider, [](const GuardedController::Status&) {});
        // The source has an author of its own so that a name copied from it would show.
        const WorkEntry source{.id = u"e"_s, .siteId = u"s"_s, .date = QDate(2027, 3, 1), .createdByName = u"Telo"_s};
        const auto copy = QCoro::waitFor(container.read(entriesControllerProvider.notifier()).duplicate(source, QDate(2027, 3, 2)));
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(copy->createdByName, c.author);
    }
}
