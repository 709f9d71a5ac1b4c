/*
 * Checks the waiting page against a real in-memory account service. A test signs in, changes the
 * account's status through the service and waits until the providers have caught up, then compares
 * texts and icon or clicks the buttons. The page is expected to follow later status and language
 * changes without being built again.
 */
#include "screen_fixture.h"

#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "support/await.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace auth_screens;

namespace {

class Pending : public ScreenTest {
protected:
    // Signs in the demo worker (whose foreman is known) and gives the account `status`.
    void signInWorker(MembershipStatus status) {
        // The password comes from the same environment lookup that the demo settings offer, so an
        // override there does not break the sign-in.
        testing_support::await(auth->signIn(QString::fromLatin1(demo_accounts::workerEmail),
                                            demo_accounts::Passwords::fromEnvironment().worker));
        testing_support::await(auth->setStatus(u"user-telo"_s, status));
        // The awaited call can finish before the change reaches the providers; a page built too
        // early could still show the old status.
        settle([&] { return currentUser() && currentUser()->status == status; });
    }
};

TEST_F(Pending, TitleMessageAndIconFollowTheStatus) {
    signInWorker(MembershipStatus::pending);
    // No language has been set yet, so the German texts are expected.
    auto* s = show(new PendingApprovalScreen(*container));
    EXPECT_EQ(s->scaffold()->titleText()->sourceText(), u"Warten auf Freigabe"_s);
    EXPECT_EQ(s->scaffold()->subtitleText()->sourceText(),
              u"Jorin Vorarbeiter muss Ihr Konto noch freigeben. Sobald das passiert ist, können Sie loslegen."_s);
    EXPECT_EQ(s->statusIcon()->name(), u"hourglass_top"_s);

    // Blocked wins over a known foreman, and the page changes in place.
    testing_support::await(auth->setStatus(u"user-telo"_s, MembershipStatus::blocked));
    // Waits on the title of the same page object, which proves that it updates itself.
    ASSERT_TRUE(settle([&] { return s->scaffold()->titleText()->sourceText() == u"Zugang gesperrt"_s; }));
    EXPECT_EQ(s->scaffold()->subtitleText()->sourceText(),
              u"Ihr Zugang wurde gesperrt. Bitte wenden Sie sich an Ihren Vorarbeiter."_s);
    EXPECT_EQ(s->statusIcon()->name(), u"block"_s);
    EXPECT_EQ(s->statusIcon()->color(), ui::Theme::of().colorScheme.error);

    // Both the blocked title and the button labels must change on the page that is already open.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(s->scaffold()->titleText()->sourceText(), u"Qasja e bllokuar"_s);
    EXPECT_EQ(s->retryButton()->text(), u"Provo sërish"_s);
    EXPECT_EQ(s->signOutButton()->text(), u"Dil"_s);
}

// The foreman has nobody above him to name, so the message stays general.
TEST_F(Pending, WithoutAForemanTheGeneralMessageShows) {
    testing_support::await(auth->signIn(QString::fromLatin1(demo_accounts::foremanEmail),
                                        demo_accounts::Passwords::fromEnvironment().foreman));
    testing_support::await(auth->setStatus(u"user-vorarbeiter"_s, MembershipStatus::pending));
    ASSERT_TRUE(settle([&] { return currentUser() && currentUser()->status == MembershipStatus::pending; }));
    setLanguage(QLocale::English);
    auto* s = show(new PendingApprovalScreen(*container));
    EXPECT_EQ(s->scaffold()->titleText()->sourceText(), u"Waiting for approval"_s);
    EXPECT_EQ(s->scaffold()->subtitleText()->sourceText(), u"Your account still has to be approved."_s);
}

TEST_F(Pending, RetryReadsTheAccountAgainAndSignOutEndsTheSession) {
    signInWorker(MembershipStatus::pending);
    auto* s = show(new PendingApprovalScreen(*container));
    // Counting starts after the page is shown. Waiting for a delivery as well as for the end of
    // loading keeps the check below from passing on the value held before the click.
    int deliveries = 0;
    auto sub = container->listen(authStateChangesProvider, [&](const auto&) { ++deliveries; });
    QTest::mouseClick(s->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return deliveries > 0 && !container->read(authStateChangesProvider).isLoading(); }));
    ASSERT_TRUE(currentUser().has_value());
    EXPECT_EQ(currentUser()->id, u"user-telo"_s);

    QTest::mouseClick(s->signOutButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !currentUser().has_value(); }));
    // The page remains open here, so its buttons must not stay disabled once the action is over.
    EXPECT_TRUE(s->retryButton()->isEnabled());
    EXPECT_TRUE(s->signOutButton()->isEnabled());
}

}  // namespace
