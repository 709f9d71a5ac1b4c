/*
 * Checks how the auth providers turn the signed-in user and the accounts list into a team, a
 * pending list, role flags and the current user. The tests replace the two source streams with
 * hand-fed ones, subscribe so that the providers start to listen, and drain events before reading.
 * Draining matters because stream values arrive through the event loop and not at the moment they
 * are added.
 */
#include "features/auth/data/providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

using testing_support::drainEvents;

namespace {

// Builds an active account without a foreman unless told otherwise, so a test row names only what
// matters to it.
AppUser account(QString id, QString name, UserRole role, std::optional<QString> foreman = std::nullopt,
                MembershipStatus status = MembershipStatus::active) {
    return AppUser{.id = id, .fullName = name, .role = role, .status = status, .foremanId = foreman};
}

// A container whose signed-in user and accounts list are given by the test.
struct TeamFixture {
    TeamFixture(std::optional<AppUser> me, std::optional<QList<AppUser>> accounts)
        : container(state::ContainerOptions{
              .overrides = {
                  authStateChangesProvider.overrideWith([me](state::Ref&) {
                      // The value is added before anyone listens and is delivered once the
                      // provider subscribes and events are drained.
                      async::StreamController<std::optional<AppUser>> c;
                      c.add(me);
                      return c.stream();
                  }),
                  accountsStreamProvider.overrideWith([accounts](state::Ref&) {
                      async::StreamController<QList<AppUser>> c;
                      // Without a list the stream stays open and silent, which stands for accounts
                      // that have not arrived, as opposed to an empty list.
                      if (accounts) c.add(*accounts);
                      return c.stream();
                  }),
              }}) {
        // Listening to the pending team starts the providers it depends on; the drain then brings
        // in the user and the accounts before the first read.
        sub = container.listen(pendingTeamProvider, [](const QList<AppUser>&) {}, false);
        drainEvents();
    }
    QStringList team() {
        QStringList ids;
        for (const auto& a : container.read(myTeamProvider)) ids << a.id;
        return ids;
    }
    QStringList pending() {
        QStringList ids;
        for (const auto& a : container.read(pendingTeamProvider)) ids << a.id;
        return ids;
    }
    // Members are destroyed in reverse order, so the subscription goes before the container it
    // belongs to. Keep this order.
    state::ProviderContainer container;
    async::Subscription sub;
};

// Mixes roles, foremen and statuses so that each rule leaves someone out. The lower-case "adam"
// shows the order by character code: Bert, Zora, adam, since capitals come before small letters.
const QList<AppUser> kAccounts{
    account("boss", "Jorin", UserRole::foreman),
    account("other-foreman", "Mira", UserRole::foreman),
    account("w-a", "adam", UserRole::worker, "boss", MembershipStatus::pending),
    account("w-z", "Zora", UserRole::worker, "boss"),
    account("w-b", "Bert", UserRole::worker, "other-foreman", MembershipStatus::blocked),
    account("f-under-boss", "Carl", UserRole::foreman, "boss", MembershipStatus::pending),
};

}  // namespace

TEST(AuthProvidersTest, MyTeamDependsOnRoleAndOwnership) {
    struct Case {
        const char* name;
        std::optional<AppUser> me;
        QStringList team;
        QStringList pending;
    };
    // Has the same id and role as the plain foreman further down, so the different teams can only
    // come from the ownership flag.
    AppUser owner = account("boss", "Jorin", UserRole::foreman);
    owner.isCompanyOwner = true;
    // An owner or admin gets workers of any foreman, even the blocked w-b, but not Carl, who is a
    // foreman. The plain foreman gets those whose foremanId is "boss", so Carl is in and w-b is
    // out. The pending list is the same team cut down to pending accounts, in the same order.
    const Case cases[] = {
        {"nobody signed in", std::nullopt, {}, {}},
        {"owner gets every worker of the firm, capitals first", owner, {"w-b", "w-z", "w-a"}, {"w-a"}},
        {"admin gets every worker", account("adm", "Admin", UserRole::admin), {"w-b", "w-z", "w-a"}, {"w-a"}},
        {"foreman who does not own the firm gets his own people, whatever their role",
         account("boss", "Jorin", UserRole::foreman), {"f-under-boss", "w-z", "w-a"}, {"f-under-boss", "w-a"}},
        {"a worker gets nobody", account("w-z", "Zora", UserRole::worker), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamFixture f(c.me, kAccounts);
        EXPECT_EQ(f.team(), c.team);
        EXPECT_EQ(f.pending(), c.pending);
    }
}

TEST(AuthProvidersTest, TeamIsEmptyWhileTheAccountsHaveNotArrived) {
    AppUser owner = account("boss", "Jorin", UserRole::foreman);
    owner.isCompanyOwner = true;
    // The owner would see three workers once the list is there; until then both lists must be
    // empty rather than fail.
    TeamFixture f(owner, std::nullopt);
    EXPECT_TRUE(f.team().isEmpty());
    EXPECT_TRUE(f.pending().isEmpty());
}

TEST(AuthProvidersTest, RoleFlags) {
    struct Case {
        std::optional<AppUser> me;
        bool canManage;
        bool isAdmin;
    };
    // Ownership widens a foreman's team but grants nothing here: a worker who owns the firm still
    // may not manage it.
    AppUser ownerWorker = account("w", "W", UserRole::worker);
    ownerWorker.isCompanyOwner = true;
    const Case cases[] = {
        {std::nullopt, false, false},
        {account("a", "A", UserRole::admin), true, true},
        {account("f", "F", UserRole::foreman), true, false},
        {ownerWorker, false, false},
    };
    for (const auto& c : cases) {
        // The accounts list is empty in each case, so the flags have to follow from the user
        // alone.
        TeamFixture f(c.me, QList<AppUser>{});
        EXPECT_EQ(f.container.read(canManageTeamProvider), c.canManage);
        EXPECT_EQ(f.container.read(isAdminProvider), c.isAdmin);
    }
}

TEST(AuthProvidersTest, CurrentUserFollowsTheInMemoryServiceAndKeepsTheLastUserThroughAnError) {
    // Has no overrides, so this part runs on the default service, which starts with nobody signed
    // in.
    state::ProviderContainer container;
    std::vector<std::optional<AppUser>> seen;
    auto sub = container.listen(currentUserProvider, [&](const std::optional<AppUser>& u) { seen.push_back(u); }, true);
    drainEvents();
    EXPECT_FALSE(container.read(currentUserProvider).has_value());

    // The lambda keeps a copy of this controller that feeds the same stream, so values added here
    // later still reach the provider.
    async::StreamController<std::optional<AppUser>> users;
    state::ProviderContainer failing(state::ContainerOptions{
        .overrides = {authStateChangesProvider.overrideWith([users](state::Ref&) { return users.stream(); })}});
    auto sub2 = failing.listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    EXPECT_FALSE(failing.read(currentUserProvider).has_value()) << "none before the first value";
    users.add(account("u", "U", UserRole::worker));
    drainEvents();
    EXPECT_EQ(failing.read(currentUserProvider)->id, "u");
    users.addError(std::make_exception_ptr(std::runtime_error("read failed")));
    drainEvents();
    // An error carries no user, so the last known one stays and a failed read does not look like a
    // sign-out.
    EXPECT_EQ(failing.read(currentUserProvider)->id, "u");
    // An explicit empty value is a real sign-out and does clear the user, unlike the error before
    // it.
    users.add(std::nullopt);
    drainEvents();
    EXPECT_FALSE(failing.read(currentUserProvider).has_value());
}
