// Writes the administration page and its dialogs to PNG files in both
// themes, German and Albanian, at 1280 and 600 pixels, for people to look
// at. Runs only when VELTRANO_GALLERY_DIR names a folder.
#include "admin_fixture.h"

#include "features/admin/presentation/accounts_panel.h"
#include "features/admin/presentation/admin_screen.h"
#include "features/admin/presentation/company_panel.h"
#include "features/auth/presentation/auth_field.h"

#include <QDir>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace admin_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// Uses the fixture unchanged; the class exists to give the pictures a test suite name of their
// own.
class Screenshots : public AdminTest {};

TEST_F(Screenshots, AdministrationPage) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // GTEST_SKIP leaves the test at once, so an ordinary run signs nobody in and writes no file.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    signInAdmin();
    // A pending account and one with a long name and address put less common rows into the
    // pictures.
    await(auth->inner->setStatus(u"user-telo"_s, MembershipStatus::pending));
    await(auth->inner->createAccount(u"arben.krasniqi-berisha@malerei-beispiel.ch"_s, u"Arben Krasniqi-Berisha"_s,
                                     u"secret1"_s, UserRole::worker));
    int i = 0;
    // Gives the ids c0 to c2; the third column is the number column, the other two hold text.
    for (const QString& label : {u"Material"_s, u"Gerüst und Absperrung"_s, u"Kilometer"_s}) {
        await(columns->inner.save(CustomColumn{
            .id = u"c%1"_s.arg(i), .label = label, .type = i == 2 ? CustomColumnType::number : CustomColumnType::text,
            .sortIndex = i}));
        ++i;
    }
    Company company;
    company.name = u"Malerei Kovač & Söhne"_s;
    company.notificationEmail = u"buero@kovac.at"_s;
    company.notificationsEnabled = false;
    company.setupDone = true;

    // Two themes, two languages and two widths make eight passes, each with a picture of the page
    // and one of the dialog. Theme and language are set before the screen is built.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // The tag makes the file names unique, for example admin-dark-sq-600.png.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                auto* screen = show(new AdminScreen(*container), width, 2100);
                deliver(company);
                // Four rows are the three accounts the fixture brings and the one created above.
                waitUntil([&] { return screen->accountsPanel()->rows().size() == 4; });
                QTest::qWait(250);
                screen->grab().save(dir + u"/admin-"_s + tag + u".png"_s);

                QTest::mouseClick(screen->accountsPanel()->addButton(), Qt::LeftButton);
                if (auto* dialog = openDialog<AccountDialog>()) {
                    // Save is pressed on the untouched form, so the picture shows how the dialog
                    // answers missing entries.
                    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
                    drainEvents();
                    QTest::qWait(100);
                    dialog->grab().save(dir + u"/admin-account-dialog-"_s + tag + u".png"_s);
                    // Closes the dialog so that the next pass does not find this one.
                    dialog->reject();
                    drainEvents();
                }
            }
        }
    }
    // The notice for everybody else.
    ui::Theme::apply(AppTheme::light());
    // The loop ended in dark and Albanian, so theme and language are both set back for the last
    // picture.
    setLanguage(QLocale::German);
    await(auth->signOut());
    // A foreman is not an administrator, so the same screen shows the notice in place of the
    // panels.
    signInForeman();
    auto* screen = show(new AdminScreen(*container), 1280, 600);
    QTest::qWait(200);
    screen->grab().save(dir + u"/admin-notice-light-de-1280.png"_s);
}

}  // namespace
