/*
 * Checks the user model, the sign-in code and the auth exception as plain values, without a
 * window, a container or a clock. Raw JSON rows go through AppUser::fromRow, and the tests pin
 * down what it makes of missing, null and mistyped fields. Rights are then checked on users built
 * by hand, and expiry on times passed in by the test.
 */
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/auth_failure.h"

#include <gtest/gtest.h>

#include <QJsonObject>

// Names match by exact case, and the fallbacks go in different directions. An unknown role becomes
// worker, so "Admin" gives no administrator rights, while an unknown status such as "paused" or
// "Pending" becomes active.
TEST(AppUserTest, RoleAndStatusReadByExactNameWithFallbacks) {
    struct Case {
        QJsonValue stored;
        UserRole role;
    };
    const Case roles[] = {
        {"admin", UserRole::admin}, {"foreman", UserRole::foreman}, {"worker", UserRole::worker},
        {"Admin", UserRole::worker}, {"", UserRole::worker},         {QJsonValue::Null, UserRole::worker},
    };
    for (const auto& c : roles) {
        // Adds the stored text to a failure message, since all cases share one EXPECT line.
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(AppUser::fromRow({{"id", "u"}, {"role", c.stored}}).role, c.role);
    }
    struct StatusCase {
        QJsonValue stored;
        MembershipStatus status;
    };
    const StatusCase statuses[] = {
        {"pending", MembershipStatus::pending}, {"blocked", MembershipStatus::blocked},
        {"active", MembershipStatus::active},   {"", MembershipStatus::active},
        {QJsonValue::Null, MembershipStatus::active}, {"paused", MembershipStatus::active},
        {"Pending", MembershipStatus::active},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(AppUser::fromRow({{"id", "u"}, {"status", c.stored}}).status, c.status);
    }
    // The written and the read name of a role must stay in step, or a saved role would come back
    // as worker.
    for (UserRole r : {UserRole::admin, UserRole::foreman, UserRole::worker}) EXPECT_EQ(roleFromName(roleName(r)), r);
}

TEST(AppUserTest, ReadsAProfilesRow) {
    // Mixes a null, a wrongly typed and several absent fields in one row: the null name becomes
    // empty text, the string "true" does not count as a flag, and absent flags are false.
    const AppUser u = AppUser::fromRow({{"id", "u1"},
                                        {"full_name", QJsonValue::Null},
                                        {"email", "a@b.c"},
                                        {"is_platform", "true"},
                                        {"foreman_id", "f1"},
                                        {"company_id", "c1"}});
    EXPECT_EQ(u.id, "u1");
    EXPECT_EQ(u.fullName, "");
    EXPECT_EQ(u.email, "a@b.c");
    EXPECT_FALSE(u.isPlatform) << "only exactly true counts";
    EXPECT_FALSE(u.isCompanyOwner);
    EXPECT_EQ(u.foremanId, "f1");
    EXPECT_FALSE(u.foremanDisplayName.has_value());
    EXPECT_TRUE(AppUser::fromRow({{"id", "u"}, {"is_platform", true}}).isPlatform);
    // A null foreman gives an empty optional, so has_value() can be used to ask whether one is
    // assigned.
    EXPECT_FALSE(AppUser::fromRow({{"id", "u"}, {"foreman_id", QJsonValue::Null}}).foremanId.has_value());
    // The id is the one field with no fallback here: a row without it throws.
    EXPECT_THROW(AppUser::fromRow({{"full_name", "x"}}), std::invalid_argument);
}

TEST(AppUserTest, ManagingTheTeamDependsOnTheRoleAndManagingRolesAlsoOnOwnership) {
    // Ownership and role are separate: an owner who is a worker may change roles but not run the
    // team, and a foreman who owns nothing has it the other way round.
    const AppUser ownerWorker{.id = "w", .role = UserRole::worker, .isCompanyOwner = true};
    EXPECT_FALSE(ownerWorker.canManageTeam());
    EXPECT_TRUE(ownerWorker.canManageRoles());
    const AppUser foreman{.id = "f", .role = UserRole::foreman};
    EXPECT_TRUE(foreman.canManageTeam());
    EXPECT_FALSE(foreman.canManageRoles());
    EXPECT_TRUE(AppUser{.role = UserRole::admin}.canManageRoles());

    // Fields not named in the argument keep their value, so just the status changes, and pending
    // does not count as active.
    const AppUser copy = foreman.copyWith({.status = MembershipStatus::pending});
    EXPECT_EQ(copy.role, UserRole::foreman);
    EXPECT_EQ(copy.id, "f");
    EXPECT_FALSE(copy.isActive());
}

TEST(AuthFailureTest, ExceptionTextNamesTheFailure) {
    EXPECT_EQ(AuthException(AuthFailure::emailAlreadyUsed).toString(), "AuthException(emailAlreadyUsed)");
    // what() returns a char pointer, so the texts are compared with STREQ; EXPECT_EQ would compare
    // addresses.
    EXPECT_STREQ(AuthException(AuthFailure::offline).what(), "AuthException(offline)");
}

TEST(SignInCodeTest, ValidUpToAndIncludingTheLastSecond) {
    const QDateTime requested(QDate(2026, 3, 2), QTime(8, 0));
    // The code runs out at 08:05:00. That instant is still valid, and one millisecond later, at
    // 300001 ms, it is not, so the comparison has to be strict.
    const SignInCode code{"123456", requested.addSecs(300)};
    EXPECT_FALSE(code.isExpired(requested.addSecs(299)));
    EXPECT_FALSE(code.isExpired(requested.addSecs(300)));
    EXPECT_TRUE(code.isExpired(requested.addMSecs(300001)));
}
