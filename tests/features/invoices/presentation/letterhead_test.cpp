/*
 * Checks that the invoice letterhead offers its logo and profile buttons only to an administrator
 * or the company owner. A helper builds the widget for a fixed account, pushes one firm through a
 * stream and reads both buttons once the event loop has run; a table of accounts, nobody signed in
 * included, then compares the result.
 */
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/invoices/presentation/invoice_editor_parts.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using testing_support::drainEvents;

namespace letterhead_test {
namespace {

// The invoice editor's letterhead for one signed-in account over a loaded
// firm profile.
struct Shown {
    bool logoButton;
    bool profileButton;
};

Shown letterheadFor(const std::optional<AppUser>& me) {
    ui::Theme::apply(AppTheme::light());
    // Declared before the container because the override captures it by reference: locals go in
    // reverse order, so the window with its letterhead goes first, then the container, then this
    // stream.
    async::StreamController<Company> companies;
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {companyStreamProvider.overrideWith([&companies](state::Ref&) { return companies.stream(); }),
                      currentUserProvider.overrideWithValue(me), appL10nProvider.overrideWithValue(AppL10nDe())}});
    QWidget window;
    auto* letterhead = new invoice_editor::Letterhead(c, &window);
    Company firm;
    firm.name = u"Malerbetrieb Krasniqi"_s;
    companies.add(firm);
    // isVisible() is false under a window that was never shown, so without this step the buttons
    // would read as hidden for an administrator too.
    window.show();
    drainEvents();
    EXPECT_TRUE(letterhead->isVisible()) << "the profile arrived";
    return {letterhead->logoButton()->isVisible(), letterhead->profileButton()->isVisible()};
}

TEST(Letterhead, LogoAndProfileActionsOnlyForTheOwnerAndAdministrators) {
    struct Case {
        const char* who;
        std::optional<AppUser> me;
        bool offered;
    };
    const Case cases[] = {
        {"administrator", AppUser{.id = u"a"_s, .role = UserRole::admin}, true},
        {"owner who is a foreman", AppUser{.id = u"o"_s, .role = UserRole::foreman, .isCompanyOwner = true}, true},
        {"foreman", AppUser{.id = u"f"_s, .role = UserRole::foreman}, false},
        {"worker", AppUser{.id = u"w"_s, .role = UserRole::worker}, false},
        {"nobody signed in", std::nullopt, false},
    };
    for (const Case& tc : cases) {
        const Shown shown = letterheadFor(tc.me);
        EXPECT_EQ(shown.logoButton, tc.offered) << tc.who;
        EXPECT_EQ(shown.profileButton, tc.offered) << tc.who;
    }
}

}  // namespace
}  // namespace letterhead_test
