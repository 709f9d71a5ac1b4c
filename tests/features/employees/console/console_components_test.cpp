/*
 * Checks two building blocks of the employee console: a card summing up the crew of a site, and a
 * row for one account with its status button. Both are handed plain values and show what they were
 * last given. The card's test compares its texts and where a click leads, while the row's tests
 * also follow a click into the account store and read the result back through the container.
 */
#include "console_fixture.h"

#include "core/utils/date_format.h"
#include "features/employees/presentation/crew_card.h"
#include "features/employees/presentation/member_row.h"

#include <QPushButton>

using namespace console_testing;
using testing_support::waitUntil;

namespace {

class CrewCardTest : public ConsoleTest {};
class MemberRowTest : public ConsoleTest {};


// Looks in the account stream and not in the row, so it proves that a click reached the store. A
// stream still loading or failed counts as empty, and the empty result equals no status, so a
// surrounding wait simply goes on.
std::optional<MembershipStatus> accountStatus(state::ProviderContainer& c, const QString& id) {
    for (const AppUser& a : c.read(accountsStreamProvider).valueOr({}))
        if (a.id == id) return a.status;
    return std::nullopt;
}

}  // namespace

TEST_F(CrewCardTest, ShowsTheCrewAndOpensTheSiteOfTheCurrentMonth) {
    makeContainer();
    const QDate day(2026, 5, 12);
    // The 510 minutes must read as 8 hours 30 minutes. Two workers and a single entry cover one
    // plural and one singular.
    SiteCrew crew{.site = site(u"s1"_s, u"Altbau Süd"_s, day),
                  .workers = {u"Ana"_s, u"Mira"_s},
                  .totalMinutes = 8 * 60 + 30,
                  .entryCount = 1,
                  .lastWorked = day};
    auto* card = show(new CrewCard(*container, crew));
    EXPECT_EQ(card->siteName(), u"Altbau Süd"_s);
    EXPECT_EQ(card->workersLine(), u"Ana · Mira"_s);
    EXPECT_EQ(card->pillLabels(), (QStringList{u"8 Std. 30 Min."_s, u"2 Personen"_s, u"1 Eintrag"_s,
                                               u"Zuletzt "_s + formatShortDateFor(u"de"_s, day)}));

    // Nobody and nothing yet: a dash, zero counts in the plural, no last day.
    card->setCrew(SiteCrew{.site = crew.site});
    // Without a last day there is no fourth pill at all, so the list compared below has three.
    EXPECT_EQ(card->workersLine(), u"—"_s);
    EXPECT_EQ(card->pillLabels(), (QStringList{u"0 Std."_s, u"0 Personen"_s, u"0 Einträge"_s}));
    setLanguage(QLocale::English);
    // mid(1) leaves out the hours, so that just the counted words are compared.
    EXPECT_EQ(card->pillLabels().mid(1), (QStringList{u"0 people"_s, u"0 entries"_s}));
    card->setCrew(SiteCrew{.site = crew.site, .workers = {u"Ana"_s}, .entryCount = 1, .lastWorked = day});
    EXPECT_EQ(card->pillLabels().mid(1, 2), (QStringList{u"1 person"_s, u"1 entry"_s}));
    EXPECT_TRUE(card->pillLabels().last().startsWith(u"Last "_s));

    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(location(), u"/plan/site/s1"_s) << "no year or month: the site log shows the current month";
}

TEST_F(MemberRowTest, ShowsTheStatusAndItsAction) {
    makeContainer();
    // The button names the step that leads out of each status. An active account has no pill,
    // which the empty string stands for.
    const struct {
        MembershipStatus status;
        QString pill;
        QString button;
    } cases[] = {{MembershipStatus::pending, u"Wartet"_s, u"Freigeben"_s},
                 {MembershipStatus::blocked, u"Zugang gesperrt"_s, u"Entsperren"_s},
                 {MembershipStatus::active, {}, u"Sperren"_s}};
    // One row is reused for all cases, so setUser() has to replace the pill and the button text
    // completely each time.
    auto* row = show(new MemberRow(*container, AppUser{.id = u"x"_s, .fullName = u"ömer Kaya"_s}));
    EXPECT_EQ(row->initial(), u"Ö"_s);
    for (const auto& c : cases) {
        row->setUser(AppUser{.id = u"x"_s, .fullName = u"ömer Kaya"_s, .email = u"o@k.de"_s, .status = c.status});
        EXPECT_EQ(row->statusText(), c.pill);
        EXPECT_EQ(row->actionButton()->text(), c.button);
        // Asks the size hint and not the actual height, so the result does not hang on the
        // window's layout.
        EXPECT_GE(row->actionButton()->sizeHint().height(), 40);
    }
    row->setUser(AppUser{.id = u"x"_s});
    EXPECT_EQ(row->initial(), u"?"_s);
}

TEST_F(MemberRowTest, ApprovesBlocksAndUnblocks) {
    signInForeman();
    // Signing in comes first because it also builds the container that accountStatus() reads.
    const AppUser mira = addWorker(u"Mira Lang"_s, u"mira@lang.de"_s, MembershipStatus::pending);
    ASSERT_TRUE(waitUntil([&] { return accountStatus(*container, mira.id) == MembershipStatus::pending; }));
    auto* row = show(new MemberRow(*container, mira));
    // The same button takes the account from pending to active, then to blocked and back to
    // active. Each wait makes sure the store has the step before the row is given the matching
    // account.
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return accountStatus(*container, mira.id) == MembershipStatus::active; }));
    // The row shows the new status only when its owner passes the new account in.
    row->setUser(mira.copyWith({.status = MembershipStatus::active}));
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return accountStatus(*container, mira.id) == MembershipStatus::blocked; }));
    row->setUser(mira.copyWith({.status = MembershipStatus::blocked}));
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return accountStatus(*container, mira.id) == MembershipStatus::active; }));
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(MemberRowTest, AFailedChangeShowsTheGenericErrorText) {
    signInForeman();
    // The store holds no account with this id, so the approval fails there while the row itself
    // looks like any pending one.
    auto* row = show(new MemberRow(*container, AppUser{.id = u"no-such-account"_s, .fullName = u"Gone"_s,
                                                       .status = MembershipStatus::pending}));
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(row->actionButton()->isEnabled()) << "the button works again after the failure";
}
