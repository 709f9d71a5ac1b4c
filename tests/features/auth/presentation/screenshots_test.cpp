// Writes the account pages to PNG files in both themes, German and Albanian,
// at 800 and 1300 pixels, for people to look at. Runs only when
// VELTRANO_GALLERY_DIR names a folder.
#include "screen_fixture.h"

#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/sign_up_screen.h"
#include "ui/controls.h"

#include <QDir>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace auth_screens;

namespace {

class Screenshots : public ScreenTest {};

TEST_F(Screenshots, AccountPages) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // An unset variable and an empty one both read as an empty string, so either skips the test.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {800, 1300}) {
                // The first arg call fills %1 and %2 together and the second fills %3. The light
                // theme in German at 800 pixels gives "light-de-800", so the first picture is
                // sign-in-light-de-800.png.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                // Captures width and tag by reference, so it is usable only within this pass of
                // the loop. The extra 300 ms keep the event loop running after the resize, which
                // lets timed changes move on before the grab.
                auto shoot = [&](QWidget* w, const QString& name) {
                    w->resize(width, 860);
                    pump();
                    QTest::qWait(300);
                    w->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };
                auto* in = show(new SignInScreen(*container), width);
                shoot(in, u"sign-in"_s);
                QTest::mouseClick(in->methodSelector()->segment(1), Qt::LeftButton);
                shoot(in, u"sign-in-code-mode"_s);
                typeInto(in->emailField()->edit(), u"telo@veltrano.demo"_s);
                QTest::mouseClick(in->primaryButton(), Qt::LeftButton);
                // The code step exists only once the request has been answered, so the picture has
                // to wait for it.
                settle([&] { return in->codeStep() != nullptr; });
                shoot(in, u"sign-in-code-step"_s);

                auto* up = show(new SignUpScreen(*container, u"ana@firm.de"_s), width);
                shoot(up, u"sign-up-0"_s);
                up->next();
                shoot(up, u"sign-up-1"_s);
                // The trade and team size steps may be left without a choice, so two calls reach
                // step 3. The third is refused because the full name is blank, and that puts the
                // error into the picture.
                up->next();
                up->next();
                up->next();
                shoot(up, u"sign-up-3-error"_s);

                auto* pending = show(new PendingApprovalScreen(*container), width);
                shoot(pending, u"pending"_s);
            }
        }
    }
}

}  // namespace
