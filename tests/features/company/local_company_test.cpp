/*
 * Covers the company data from the in-memory store through the account-bound stream provider to
 * the guarded controller. Store tests check that each save publishes its result. Provider tests
 * switch the signed-in user and record the states that follow, since one account must not see the
 * firm of another. Controller tests use a deliberately slow store to look at the state while a
 * write is running. Much of this arrives through the event loop, so tests drain it before they
 * look.
 */
#include "features/auth/data/providers.h"
#include "features/company/data/local_company_repository.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_controller.h"
#include "support/event_loop.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

using testing_support::drainEvents;
using testing_support::await;

TEST(LocalCompanyRepositoryTest, SavesPublishTheirResult) {
    LocalCompanyRepository repo;
    std::vector<Company> seen;
    // The subscription is held in a variable so that it lasts for the whole test.
    auto sub = repo.watchCompany().listen([&](const Company& c) { seen.push_back(c); });
    // The first company is delivered through the event loop, not inside listen.
    drainEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "Tarvik Malerei");
    EXPECT_TRUE(seen[0].setupDone);
    EXPECT_FALSE(seen[0].hasLogo());

    await(repo.saveOnboarding("painting", "   ", "2-5"));
    EXPECT_EQ(repo.current().name, "Tarvik Malerei") << "a blank name keeps the stored one";
    EXPECT_EQ(repo.current().industry, "painting");
    EXPECT_EQ(repo.current().teamSize, "2-5");
    EXPECT_TRUE(repo.current().setupDone);

    // A name that is not blank is trimmed and replaces the stored one.
    await(repo.saveOnboarding("x", "  New Name ", "1"));
    EXPECT_EQ(repo.current().name, "New Name");
    await(repo.saveName("  Other  "));
    EXPECT_EQ(repo.current().name, "Other");
    // A blank address is stored as empty, which clears it; a blank name in saveOnboarding is
    // ignored instead.
    await(repo.saveNotifications("  ", false));
    EXPECT_EQ(repo.current().notificationEmail, "");
    EXPECT_FALSE(repo.current().notificationsEnabled);
    await(repo.saveLogo(QByteArray("jpeg")));
    EXPECT_TRUE(repo.current().hasLogo());
    await(repo.saveLogo(std::nullopt));
    EXPECT_FALSE(repo.current().hasLogo());
    await(repo.saveProfile(Company{.name = "Whole"}));
    EXPECT_EQ(repo.current().name, "Whole");

    drainEvents();
    // One company from the start plus seven saves: two of the onboarding, one name, one of the
    // notifications, two logos and one profile.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.back().name, "Whole");
    repo.dispose();
}

// The logo is stored on its own: a profile saved from a copy made before the
// logo changed (the set-up wizard's working copy) keeps the stored logo.
TEST(LocalCompanyRepositoryTest, SavingAProfileKeepsTheStoredLogo) {
    LocalCompanyRepository repo;
    // Taken before there is a logo, so the copy has none. Saving it must not wipe the logo stored
    // in between.
    const Company copy = repo.current();
    await(repo.saveLogo(QByteArray("logo-jpeg")));
    await(repo.saveProfile(copy.copyWith({.name = "Neu", .setupDone = true})));
    EXPECT_EQ(repo.current().name, "Neu");
    EXPECT_EQ(repo.current().logo, QByteArray("logo-jpeg"));

    await(repo.saveLogo(std::nullopt));
    // The reverse case: the profile carries logo bytes, but saveProfile leaves the logo to
    // saveLogo and ignores them.
    await(repo.saveProfile(copy.copyWith({.logo = QByteArray("stale")})));
    EXPECT_FALSE(repo.current().hasLogo()) << "a removed logo does not come back with an old copy";
    repo.dispose();
}

namespace {

// A signed-in user the test controls, over the in-memory company store.
struct CompanyFixture {
    async::StreamController<std::optional<AppUser>> users{async::StreamOptions{.broadcast = true}};
    state::ProviderContainer container{state::ContainerOptions{
        .overrides = {authStateChangesProvider.overrideWith([this](state::Ref&) { return users.stream(); })}}};
    std::vector<state::AsyncValue<Company>> seen;
    async::Subscription sub = container.listen(
        companyStreamProvider, [this](const state::AsyncValue<Company>& v) { seen.push_back(v); }, true);

    // Drains the event loop so that the provider has reacted to the new user when this returns.
    void signIn(std::optional<AppUser> user) {
        users.add(std::move(user));
        drainEvents();
    }
};

}  // namespace

TEST(CompanyStreamProviderTest, BlankWhileSignedOutThenTheFirmOfTheAccount) {
    CompanyFixture f;
    // Being signed out is a finished state with a blank company, not a loading one.
    f.signIn(std::nullopt);
    auto now = f.container.read(companyStreamProvider);
    ASSERT_TRUE(now.hasValue());
    EXPECT_EQ(now.valueOrNull()->name, "");
    EXPECT_FALSE(now.valueOrNull()->setupDone);

    // Cleared so that the front entry is the first state after the sign-in. The final state alone
    // would not show a blank company appearing for a moment.
    f.seen.clear();
    f.signIn(AppUser{.id = "user-vorarbeiter"});
    ASSERT_FALSE(f.seen.empty());
    EXPECT_TRUE(f.seen.front().isLoading());
    EXPECT_FALSE(f.seen.front().hasValue()) << "the blank company must not stand in for the firm";
    EXPECT_EQ(f.container.read(companyStreamProvider).valueOrNull()->name, "Tarvik Malerei");
}

TEST(CompanyStreamProviderTest, AnotherAccountStartsWithoutValueTheSameAccountKeepsIt) {
    CompanyFixture f;
    f.signIn(AppUser{.id = "a"});
    ASSERT_TRUE(f.container.read(companyStreamProvider).hasValue());

    f.seen.clear();
    // The user object differs but the id is the same. Going by the whole object would drop the
    // firm and make the screen flicker on a mere rename.
    f.signIn(AppUser{.id = "a", .fullName = "renamed"});
    ASSERT_FALSE(f.seen.empty());
    for (const auto& v : f.seen) EXPECT_TRUE(v.hasValue()) << "a new value of the same account keeps the firm";

    f.seen.clear();
    // A new id must drop the value of account a at once; the firm of b follows after loading.
    f.signIn(AppUser{.id = "b"});
    ASSERT_FALSE(f.seen.empty());
    EXPECT_FALSE(f.seen.front().hasValue());
    EXPECT_TRUE(f.container.read(companyStreamProvider).hasValue());

    f.seen.clear();
    f.signIn(std::nullopt);
    ASSERT_FALSE(f.seen.empty());
    EXPECT_FALSE(f.seen.front().hasValue()) << "the signed-out company starts afresh too";
}

namespace {

// Writes that take a turn of the event loop; the name "bad" fails.
struct SlowStore final : CompanyRepository {
    async::Stream<Company> watchCompany() override { return async::StreamController<Company>().stream(); }
    QCoro::Task<void> saveProfile(Company) override { co_return; }
    QCoro::Task<void> saveOnboarding(QString, QString, QString) override { co_return; }
    QCoro::Task<void> saveName(QString name) override {
        // The pause leaves the write unfinished when the call returns, so a test can look at the
        // loading state or drop the controller meanwhile.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Thrown after the pause, so the failure arrives later through the task and not at the
        // call.
        if (name == "bad") throw std::runtime_error("write failed");
        saved = name;
    }
    QCoro::Task<void> saveNotifications(QString, bool) override { co_return; }
    QCoro::Task<void> saveLogo(std::optional<QByteArray>) override { co_return; }
    void dispose() override {}
    QString saved;
};

state::ProviderContainer containerWith(const std::shared_ptr<SlowStore>& store) {
    return state::ProviderContainer(state::ContainerOptions{
        .overrides = {companyRepositoryProvider.overrideWithValue(std::static_pointer_cast<CompanyRepository>(store))}});
}

}  // namespace

TEST(CompanyControllerTest, GuardedRunsReportLoadingDoneAndErrors) {
    auto store = std::make_shared<SlowStore>();
    auto container = containerWith(store);
    std::vector<GuardedController::Status> states;
    // This subscription also keeps the controller alive for as long as the test uses it.
    auto sub = container.listen(companyControllerProvider,
                                [&](const GuardedController::Status& s) { states.push_back(s); }, true);
    auto& controller = container.read(companyControllerProvider.notifier());

    EXPECT_FALSE(await(controller.saveName("bad")));
    EXPECT_TRUE(container.read(companyControllerProvider).hasError());

    states.clear();
    // Not awaited yet: the call has already run up to the pause, so the loading state is there to
    // be checked.
    auto second = controller.saveName("good");
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.front().isLoading());
    // A state can be loading and hold an error at once, so hasError by itself does not mean that
    // the run has ended.
    EXPECT_TRUE(states.front().hasError()) << "loading keeps the previous error";
    EXPECT_TRUE(await(std::move(second)));
    EXPECT_FALSE(container.read(companyControllerProvider).hasError());
    EXPECT_FALSE(container.read(companyControllerProvider).isLoading());
}

// The listener is cancelled while the write is pending. The write must finish and report success
// without touching the state of a controller that no longer exists.
TEST(CompanyControllerTest, NoResultIsStoredAfterTheControllerIsGone) {
    auto store = std::make_shared<SlowStore>();
    auto container = containerWith(store);
    std::vector<GuardedController::Status> states;
    auto sub = container.listen(companyControllerProvider,
                                [&](const GuardedController::Status& s) { states.push_back(s); }, true);
    auto task = container.read(companyControllerProvider.notifier()).saveName("  Renamed ");
    sub.cancel();
    drainEvents();  // the controller is disposed
    // Removes the states recorded at the start of the write, so that anything found later came
    // after the disposal.
    states.clear();
    EXPECT_TRUE(await(std::move(task))) << "the write still completes";
    // The controller passes the name on with its spaces; trimming is left to the store.
    EXPECT_EQ(store->saved, "  Renamed ");
    EXPECT_TRUE(states.empty()) << "nothing is stored or notified once the controller is gone";
    // Reading the provider again creates a new controller, which knows nothing of the earlier run.
    EXPECT_FALSE(container.read(companyControllerProvider).isLoading()) << "a fresh controller starts done";
}
