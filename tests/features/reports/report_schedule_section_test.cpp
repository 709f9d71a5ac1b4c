/*
 * Tests the settings card on which a firm owner plans the monthly and weekly report mails. Start
 * builds a container with a signed-in owner and the chosen backend, shows the card and waits for
 * its first load. The tests then work the real widgets and check the visible texts, the edited
 * schedule and the rows posted to a fake service. Answers that should shape the first load must be
 * registered before start, since the card reads its data at once.
 */
#include "backend/supabase_client.h"
#include "core/data/backend.h"
#include "core/preferences/shared_preferences.h"
#include "features/auth/data/providers.h"
#include "features/platform/presentation/reload_company_scoped_data.h"
#include "features/reports/presentation/report_schedule_section.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "ui/controls.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using testing_support::drainEvents;
using testing_support::FakeHostedService;
using testing_support::FakeReply;
using testing_support::RecordedRequest;
using testing_support::waitUntil;

namespace {

// A report-schedule card for a signed-in firm owner, on the in-memory
// backend or on the fake hosted service.
class ReportScheduleSectionTest : public ::testing::Test {
protected:
    // The common ground for the tests: one firm c1, no stored schedule and writes that succeed.
    // Tests replace single answers by registering them again.
    void SetUp() override {
        service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "c1"}}}));
        answerRows(QJsonArray{});
        service.on("POST", "/rest/v1/report_schedules", FakeReply::empty(201));
    }

    // The card reads the same table in two ways: it asks for weekly_enabled alone to find out
    // whether the weekly columns exist, and it reads the schedule itself. With weeklyColumns false
    // the first question gets error 42703, the Postgres code for an undefined column, while the
    // schedule is still answered.
    void answerRows(const QJsonArray& rows, bool weeklyColumns = true) {
        // The rows are captured by value because the handler runs long after this function has
        // returned.
        service.on("GET", "/rest/v1/report_schedules", [rows, weeklyColumns](const RecordedRequest& r) {
            if (r.param(u"select"_s) == u"weekly_enabled"_s)
                return weeklyColumns ? FakeReply::json(QJsonArray{})
                                     : FakeReply::error(400, u"42703"_s, u"column does not exist"_s);
            return FakeReply::json(rows);
        });
    }

    // May be called again within a test to act as a restart. The section goes before the container
    // because it was built on a reference to it. The preferences file stays the same, so anything
    // saved there would show up after the second start.
    void start(Backend backend) {
        section.reset();
        container.reset();
        auto prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        // The email matters: it is the recipient the card suggests when the firm has no stored
        // schedule.
        const AppUser me{.id = u"u1"_s, .fullName = u"Jana Kovač"_s, .email = u"jana@bau.at"_s,
                         .role = UserRole::foreman, .isCompanyOwner = true};
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {
                sharedPreferencesProvider.overrideWithValue(prefs),
                backendProvider.overrideWithValue(backend),
                supabaseClientProvider.overrideWithValue(
                    backend::SupabaseClient::create(service.url(), service.key(), {})),
                authStateChangesProvider.overrideWith([me](state::Ref&) {
                    async::StreamController<std::optional<AppUser>> c;
                    c.add(me);
                    return c.stream();
                }),
            }});
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, false);
        // Lets the signed-in user arrive before the card is built, so that the suggested recipient
        // is known when the form is filled.
        drainEvents();
        section = std::make_unique<ReportScheduleSection>(*container);
        section->resize(640, 700);
        // The section has to be shown, because isVisible is false for a widget as long as one of
        // its parents is hidden.
        section->show();
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on with a
        // card that is still loading.
        ASSERT_TRUE(waitUntil([&] { return !section->isLoading(); }));
    }

    // Waits until the save has ended. When the form refuses the input no save is running, so the
    // wait ends at once and the tests can look at the error.
    void save() {
        QTest::mouseClick(section->saveButton(), Qt::LeftButton);
        waitUntil([&] { return !section->isSaving(); });
        drainEvents();
    }

    QStringList snacks() const {
        QStringList texts;
        for (auto* s : ui::snackBarsOf(section.get())) texts << s->message();
        return texts;
    }

    // The posted rows from oldest to newest, so the size tells how many saves reached the service.
    QList<QJsonObject> writes() const {
        QList<QJsonObject> rows;
        for (const auto& r : service.requests("POST", "/rest/v1/report_schedules")) rows << r.json().toObject();
        return rows;
    }

    // Members are destroyed from the bottom up: the section first, then the subscription and the
    // container, and only then the service and the directory they used. Keep this order when
    // adding members.
    QTemporaryDir dir;
    FakeHostedService service;
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription userSub;
    std::unique_ptr<ReportScheduleSection> section;
};

}  // namespace

TEST_F(ReportScheduleSectionTest, AFirmWithoutAStoredRowShowsTheDefaults) {
    start(Backend::supabase);
    EXPECT_TRUE(section->form()->isVisible());
    EXPECT_FALSE(section->retryButton()->isVisible());
    // Everything but the recipient must equal a default schedule, with both mails off.
    EXPECT_EQ(section->edited(), (ReportSchedule{.recipient = u"jana@bau.at"_s}));
    EXPECT_EQ(section->dayField()->currentText(), u"1."_s);
    EXPECT_EQ(section->hourField()->currentText(), u"08:00"_s);
    EXPECT_TRUE(section->weeklyPart()->isVisible());
    EXPECT_EQ(section->weekdayField()->currentText(), u"Montag"_s);
    EXPECT_FALSE(section->weekdayField()->isVisible()) << "the weekday shows only while the weekly mail is on";
    EXPECT_TRUE(section->foremenSwitch()->isVisible());
    // Days stop at 28 because every month has that many, so no month is skipped.
    EXPECT_EQ(section->dayField()->count(), 28);
    EXPECT_EQ(section->hourField()->itemText(23), u"23:00"_s);
}

TEST_F(ReportScheduleSectionTest, AStoredRowIsShownWithNearestChoices) {
    answerRows(QJsonArray{QJsonObject{{"company_id", "c1"}, {"enabled", true}, {"send_day", 30}, {"send_hour", 6},
                                      {"recipient", "chef@bau.at"}, {"weekly_enabled", true},
                                      {"weekly_day", QJsonValue::Null}, {"to_foremen", true}}});
    start(Backend::supabase);
    // Values the form cannot offer move to the nearest choice: day 30 becomes 28, and the missing
    // weekday becomes 1, Monday.
    EXPECT_EQ(section->edited(), (ReportSchedule{.enabled = true, .sendDay = 28, .sendHour = 6,
                                                 .recipient = u"chef@bau.at"_s, .weeklyEnabled = true,
                                                 .weeklyDay = 1, .toForemen = true}));
    EXPECT_EQ(section->dayField()->currentText(), u"28."_s);
    EXPECT_TRUE(section->weekdayField()->isVisible());
    EXPECT_EQ(section->weekdayField()->currentText(), u"Montag"_s);
}

TEST_F(ReportScheduleSectionTest, WithoutWeeklyColumnsOnlyTheMonthlyPartShowsAndIsSaved) {
    answerRows(QJsonArray{QJsonObject{{"company_id", "c1"}, {"enabled", false}, {"send_day", 3}, {"send_hour", 9},
                                      {"recipient", ""}}},
               false);
    start(Backend::supabase);
    EXPECT_FALSE(section->weeklyPart()->isVisible());
    save();
    ASSERT_EQ(writes().size(), 1);
    // The weekly fields must be absent, not just false, because a write naming columns the table
    // lacks would be refused. The empty recipient is accepted since the monthly mail is off.
    EXPECT_EQ(writes()[0], (QJsonObject{{"company_id", "c1"}, {"enabled", false}, {"send_day", 3}, {"send_hour", 9},
                                        {"recipient", ""}, {"language", "de"}}));
    EXPECT_EQ(snacks(), QStringList{u"Versandplan gespeichert."_s});
}

TEST_F(ReportScheduleSectionTest, TheRecipientIsRequiredOnlyWhileAMailIsSent) {
    start(Backend::supabase);
    // The domain has no dot, so this does not pass as an address. Whether that matters depends on
    // the switches.
    section->recipientField()->setText(u"chef@bau"_s);
    struct Step {
        const char* name;
        bool monthly;
        bool weekly;
        bool saved;
    };
    // The steps share one card and build on each other. Only the first one saves, so the number of
    // writes stays at 1 through the two refused steps.
    const Step steps[] = {
        {"both off: stored as typed", false, false, true},
        {"monthly on", true, false, false},
        {"weekly on alone", false, true, false},
    };
    int expectedWrites = 0;
    for (const auto& step : steps) {
        section->enabledSwitch()->setChecked(step.monthly);
        section->weeklySwitch()->setChecked(step.weekly);
        save();
        expectedWrites += step.saved ? 1 : 0;
        EXPECT_EQ(writes().size(), expectedWrites) << step.name;
        EXPECT_EQ(section->recipientError()->isVisible(), !step.saved) << step.name;
        if (!step.saved) {
            EXPECT_EQ(section->recipientError()->text(), u"Pflichtfeld"_s) << step.name;
        }
    }
    // Value falls back to an empty object when there is no write, so a failure shows up as a wrong
    // text instead of an access outside the list.
    EXPECT_EQ(writes().value(0).value("recipient"_L1).toString(), u"chef@bau"_s);

    section->recipientField()->setText(u"  chef@bau.at "_s);
    EXPECT_FALSE(section->recipientError()->isVisible()) << "a fixed address clears the error at once";
    section->dayField()->setCurrentIndex(section->dayField()->findData(15));
    section->weekdayField()->setCurrentIndex(section->weekdayField()->findData(5));
    save();
    ASSERT_EQ(writes().size(), 2);
    // The last step left monthly off and weekly on, so the address is required and now passes. It
    // is sent without its spaces; day 15 and weekday 5 come from the drop-downs, and hour 8 is the
    // untouched default.
    EXPECT_EQ(writes()[1], (QJsonObject{{"company_id", "c1"}, {"enabled", false}, {"send_day", 15}, {"send_hour", 8},
                                        {"recipient", "chef@bau.at"}, {"language", "de"}, {"weekly_enabled", true},
                                        {"weekly_day", 5}, {"to_foremen", false}}));
}

TEST_F(ReportScheduleSectionTest, TheHintFollowsTheDropDowns) {
    start(Backend::local);
    section->dayField()->setCurrentIndex(section->dayField()->findData(5));
    section->hourField()->setCurrentIndex(section->hourField()->findData(7));
    // Only the start is compared, with the chosen 5 and 7 shown as "5." and "07:00". What the hint
    // says after that is left open.
    EXPECT_TRUE(section->hint()->text().startsWith(u"Zeitzone: Wien. Versand am 5. jedes Monats, ab 07:00 Uhr."_s))
        << section->hint()->text().toStdString();
}

TEST_F(ReportScheduleSectionTest, AFailedLoadOffersOnlyTheRetry) {
    // Answers both kinds of read with an error, unlike a missing weekly column, which only hides
    // the weekly part.
    service.on("GET", "/rest/v1/report_schedules", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    start(Backend::supabase);
    EXPECT_TRUE(section->loadFailed());
    EXPECT_FALSE(section->form()->isVisible());
    ASSERT_TRUE(section->retryButton()->isVisible());
    EXPECT_EQ(section->retryButton()->text(), u"Versandplan erneut laden"_s);

    answerRows(QJsonArray{QJsonObject{{"company_id", "c1"}, {"enabled", true}, {"send_day", 2}, {"send_hour", 8},
                                      {"recipient", "chef@bau.at"}}});
    QTest::mouseClick(section->retryButton(), Qt::LeftButton);
    // Both conditions are needed: right after the click the card may not be loading yet, and the
    // form appears only once a load has succeeded.
    ASSERT_TRUE(waitUntil([&] { return !section->isLoading() && section->form()->isVisible(); }));
    EXPECT_FALSE(section->retryButton()->isVisible());
    EXPECT_EQ(section->edited().sendDay, 2);
}

TEST_F(ReportScheduleSectionTest, AFailedSaveKeepsTheEditedValues) {
    service.on("POST", "/rest/v1/report_schedules", FakeReply::error(403, u"42501"_s, u"denied"_s));
    start(Backend::supabase);
    section->enabledSwitch()->setChecked(true);
    section->hourField()->setCurrentIndex(section->hourField()->findData(17));
    // Clicks directly instead of calling save, which would wait for the end. The reply needs the
    // event loop, so the locked controls can be checked while the request is still open.
    QTest::mouseClick(section->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(section->isSaving());
    EXPECT_FALSE(section->saveButton()->isEnabled());
    EXPECT_FALSE(section->enabledSwitch()->isEnabled());
    EXPECT_FALSE(section->dayField()->isEnabled());
    waitUntil([&] { return !section->isSaving(); });
    drainEvents();
    // The user sees a general message, not the service's "denied". The form opens again with hour
    // 17, so the save can be repeated without typing anything anew.
    EXPECT_EQ(snacks(), QStringList{u"Etwas ist schiefgelaufen"_s});
    EXPECT_TRUE(section->saveButton()->isEnabled());
    EXPECT_TRUE(section->enabledSwitch()->isChecked());
    EXPECT_EQ(section->edited().sendHour, 17);
}

TEST_F(ReportScheduleSectionTest, InMemorySaveReportsSuccessAndKeepsNothing) {
    start(Backend::local);
    EXPECT_FALSE(section->weeklyPart()->isVisible());
    section->enabledSwitch()->setChecked(true);
    section->dayField()->setCurrentIndex(section->dayField()->findData(20));
    save();
    EXPECT_EQ(snacks(), QStringList{u"Versandplan gespeichert."_s});
    // The in-memory backend sends neither reads nor writes, although the message reports success.
    EXPECT_TRUE(service.requests().isEmpty());

    start(Backend::local);
    // Day 20 and the switched-on mail are gone after the restart, so nothing was written to the
    // preferences file either.
    EXPECT_EQ(section->edited(), (ReportSchedule{.recipient = u"jana@bau.at"_s}));
}

TEST_F(ReportScheduleSectionTest, AFirmSwitchLoadsTheScheduleOfTheFirmNowInView) {
    // Shared with the handler below, so changing the value later changes which firm the service
    // reports.
    auto firm = std::make_shared<QString>(u"c1"_s);
    service.on("GET", "/rest/v1/companies", [firm](const RecordedRequest&) {
        return FakeReply::json(QJsonArray{QJsonObject{{"id", *firm}, {"name", *firm == u"c1" ? "Eigen" : "Fremd"}}});
    });
    service.on("GET", "/rest/v1/report_schedules", [](const RecordedRequest& r) {
        if (r.param(u"select"_s) == u"weekly_enabled"_s) return FakeReply::json(QJsonArray{});
        // The row depends on the firm the request asks for. The foreign address can therefore
        // appear only if the card really asked for c2.
        const bool other = r.param(u"company_id"_s) == u"eq.c2"_s;
        return FakeReply::json(QJsonArray{QJsonObject{
            {"company_id", other ? "c2" : "c1"}, {"enabled", true}, {"send_day", other ? 9 : 3}, {"send_hour", 7},
            {"recipient", other ? "fremd@firma.at" : "eigen@bau.at"}}});
    });
    start(Backend::supabase);
    ASSERT_EQ(section->recipientField()->text(), u"eigen@bau.at"_s);

    // The service now answers for another firm, and the app reloads what it shows.
    *firm = u"c2"_s;
    reloadCompanyScopedData(*container);
    // Waits for the new text first, because right after the reload the card may not have begun to
    // load, and checking isLoading alone could pass too early.
    ASSERT_TRUE(waitUntil([&] { return section->recipientField()->text() == u"fremd@firma.at"_s; }));
    ASSERT_TRUE(waitUntil([&] { return !section->isLoading(); }));
    EXPECT_EQ(section->dayField()->currentText(), u"9."_s);
    save();
    ASSERT_EQ(writes().size(), 1);
    // The save must go to the firm now in view. An id remembered from the first load would write
    // this schedule into c1.
    EXPECT_EQ(writes().last()[u"company_id"_s].toString(), u"c2"_s);
    EXPECT_EQ(writes().last()[u"recipient"_s].toString(), u"fremd@firma.at"_s);
}
