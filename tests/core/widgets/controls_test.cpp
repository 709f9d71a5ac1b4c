/*
 * Drives the shared controls the way a user would, with clicks, keys and menu actions, and checks
 * what they show and what they report through their callbacks. The controls hand a choice to the
 * callback and wait for the owner to set the new state, so several tests check that a click alone
 * changes nothing. Language switches happen on living widgets, whose texts must follow. Where a
 * result arrives through a stream, a provider or a coroutine, the test turns the event loop with a
 * time limit before it looks.
 */
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/confirm_dialog.h"
#include "ui/dialog.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/error_view.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/language_menu.h"
#include "core/widgets/month_stepper.h"
#include "ui/controls.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "widget_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "async/stream.h"
#include "state/providers.h"

#include <stdexcept>

namespace {

class Components : public WidgetFixture {};

// The callbacks keep the raw list pointers, so both lists must outlive the stepper. The tests
// declare them before it, which destroys them after it.
MonthStepper::Options stepperOptions(QDate month, bool all, QList<QDate>* changes, QList<bool>* toggles) {
    return {.month = month,
            .allMonths = all,
            .onChanged = [changes](QDate d) { changes->append(d); },
            .onTapLabel = [] {},
            .onAllToggled = [toggles](bool on) { toggles->append(on); }};
}

// Both steps cross a year and start late in a month: 31 December 2024 gives 1 January 2025, and 20
// January 2027 gives 1 December 2026. Keeping the day of the month would fail here.
TEST_F(Components, MonthStepperStepsToTheFirstOfTheNeighbouringMonth) {
    QList<QDate> changes;
    QList<bool> toggles;
    MonthStepper stepper(container(), stepperOptions(QDate(2024, 12, 31), false, &changes, &toggles));
    stepper.show();
    QTest::mouseClick(stepper.nextButton(), Qt::LeftButton);
    stepper.setMonth(QDate(2027, 1, 20));
    QTest::mouseClick(stepper.previousButton(), Qt::LeftButton);
    EXPECT_EQ(changes, (QList<QDate>{QDate(2025, 1, 1), QDate(2026, 12, 1)}));
    EXPECT_EQ(stepper.labelText(), u"Januar 2027");
    EXPECT_TRUE(stepper.showsCalendarIcon());
}

TEST_F(Components, MonthStepperNextArrowStopsAtTheCurrentMonth) {
    QList<QDate> changes;
    QList<bool> toggles;
    MonthStepper stepper(container(), stepperOptions(QDate::currentDate(), false, &changes, &toggles));
    stepper.show();
    EXPECT_FALSE(stepper.nextButton()->isEnabled());
    EXPECT_TRUE(stepper.previousButton()->isEnabled());
    // The next arrow is off for the current month itself. A month already ahead of today keeps it
    // on, just as one a year back does.
    stepper.setMonth(QDate::currentDate().addMonths(1));
    EXPECT_TRUE(stepper.nextButton()->isEnabled());
    stepper.setMonth(QDate::currentDate().addYears(-1));
    EXPECT_TRUE(stepper.nextButton()->isEnabled());
}

TEST_F(Components, MonthStepperWithAllMonthsOnlyTheChipReacts) {
    QList<QDate> changes;
    QList<bool> toggles;
    MonthStepper stepper(container(), stepperOptions(QDate(2025, 6, 1), true, &changes, &toggles));
    stepper.show();
    EXPECT_FALSE(stepper.previousButton()->isEnabled());
    EXPECT_FALSE(stepper.nextButton()->isEnabled());
    EXPECT_FALSE(stepper.labelButton()->isEnabled());
    EXPECT_FALSE(stepper.showsCalendarIcon());
    EXPECT_EQ(stepper.labelText(), u"Alle Monate");
    EXPECT_TRUE(stepper.allChip()->isChecked());
    // The click asks for the opposite state, so false is reported while the chip stays checked. It
    // would change once the owner passes the new state in.
    QTest::mouseClick(stepper.allChip(), Qt::LeftButton);
    EXPECT_EQ(toggles, QList<bool>{false});
    EXPECT_TRUE(stepper.allChip()->isChecked()) << "the screen decides";
    EXPECT_TRUE(changes.isEmpty());
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(stepper.labelText(), u"Të gjithë muajt");
    EXPECT_EQ(stepper.allChip()->text(), u"Të gjitha");
    EXPECT_EQ(stepper.previousButton()->toolTip(), u"Muaji i kaluar");
}

TEST_F(Components, LanguageMenuShowsTheCodeAndSwitches) {
    setLanguage(QLocale::Albanian);
    LanguageMenu menu(container());
    menu.show();
    EXPECT_EQ(menu.code().toUpper(), u"SQ");
    EXPECT_EQ(menu.toolTip(), u"Gjuha");
    const QList<QAction*> actions = menu.menu()->actions();
    // The indexes below rely on this count, so a different number of languages has to end the test
    // here.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), u"Deutsch");
    EXPECT_EQ(actions[1]->text(), u"Shqip");
    EXPECT_EQ(actions[2]->text(), u"English");
    EXPECT_TRUE(actions[1]->property("current").toBool());
    EXPECT_FALSE(actions[0]->property("current").toBool());
    actions[2]->trigger();
    // Triggering the action does not promise the new locale at once, so the test polls for up to a
    // second. The tooltip further down is waited for separately, as it need not change in the same
    // turn as the code.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.code() == u"en"; }, 1000));
    EXPECT_EQ(container().read(localeControllerProvider).language(), QLocale::English);
    EXPECT_TRUE(actions[2]->property("current").toBool());
    EXPECT_FALSE(actions[1]->property("current").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.toolTip() == u"Language"; }, 1000));
}

// Null pointers are allowed for the three recorders, and their callbacks then do nothing. With
// active set and no people, value(0) yields an empty string, so the selected person is an empty
// name and not nullopt.
FilterBar::Options filters(QStringList people, bool active, QStringList* queries = nullptr,
                           QList<std::optional<QString>>* persons = nullptr, int* clears = nullptr) {
    return {.initialQuery = QStringLiteral("Fassade"),
            .onQueryChanged = [queries](const QString& q) { if (queries) queries->append(q); },
            .hint = QStringLiteral("Suchen …"),
            .people = people,
            .selectedPerson = active ? std::optional<QString>(people.value(0)) : std::nullopt,
            .onPersonChanged = [persons](std::optional<QString> p) { if (persons) persons->append(p); },
            .hasActiveFilters = active,
            .onClear = [clears] { if (clears) ++*clears; }};
}

TEST_F(Components, FilterBarFoldsBelow640AndNamesActiveFilters) {
    const QStringList people{QStringLiteral("Telo Quarnet"), QStringLiteral("Orvena Dakli")};
    FilterBar bar(container(), filters(people, true));
    // One pixel below the limit: 639 gives the card layout with fields of 639 - 24 = 615, while
    // 640 further down gives the fixed widths 320 and 240.
    bar.resize(639, 200);
    bar.show();
    EXPECT_TRUE(bar.isOpen()) << "an active filter opens the bar";
    EXPECT_EQ(bar.currentLayout(), FilterBar::Layout::card);
    EXPECT_TRUE(bar.foldUpButton()->isVisible());
    EXPECT_EQ(bar.searchField()->width(), 639 - 24) << "fields as wide as the bar when narrow";
    bar.resize(500, 300);
    // Lets the event loop run once so that the pending layout work of the resize is done before
    // the width is read.
    QTest::qWait(1);
    EXPECT_EQ(bar.searchField()->width(), 500 - 24) << "and they narrow with it";
    EXPECT_EQ(bar.personSelector()->currentText(), u"Telo Quarnet");
    QTest::mouseClick(bar.foldUpButton(), Qt::LeftButton);
    EXPECT_EQ(bar.currentLayout(), FilterBar::Layout::folded);
    EXPECT_TRUE(bar.foldedButton()->isVisible());
    EXPECT_FALSE(bar.searchField()->isVisible());
    EXPECT_EQ(bar.foldedButton()->text(), u"Filter aktiv");
    setLanguage(QLocale::English);
    EXPECT_EQ(bar.foldedButton()->text(), u"Filters active");
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(bar.foldedButton()->text(), u"Filtra aktivë");
    // New options without active filters change the label of the folded bar but do not unfold it;
    // that takes the click below.
    bar.setOptions(filters(people, false));
    EXPECT_EQ(bar.foldedButton()->text(), u"Filtrat");
    QTest::mouseClick(bar.foldedButton(), Qt::LeftButton);
    EXPECT_EQ(bar.currentLayout(), FilterBar::Layout::card);
    bar.resize(640, 200);
    EXPECT_FALSE(bar.foldUpButton()->isVisible()) << "wide: no fold-up button";
    EXPECT_EQ(bar.searchField()->width(), 320);
    EXPECT_EQ(bar.personSelector()->width(), 240);
}

TEST_F(Components, FilterBarStartsFoldedOnlyWithoutActiveFilters) {
    FilterBar bar(container(), filters({QStringLiteral("Telo")}, false));
    bar.resize(500, 100);
    bar.show();
    EXPECT_EQ(bar.currentLayout(), FilterBar::Layout::folded);
    EXPECT_EQ(bar.foldedButton()->text(), u"Filter");
    // The lambda is called on the spot to adjust the options before the bar is built, because this
    // flag concerns the state the bar starts in.
    FilterBar open(container(), [] {
        auto o = filters({QStringLiteral("Telo")}, false);
        o.initiallyOpen = true;
        return o;
    }());
    open.resize(500, 100);
    open.show();
    EXPECT_EQ(open.currentLayout(), FilterBar::Layout::card);
}

TEST_F(Components, FilterBarWithoutPeopleHasNoPersonSelector) {
    // The filters count as active although there are no people, so the clear button has to stay in
    // both layouts while the selector goes.
    for (bool inlineLayout : {false, true}) {
        auto options = filters({}, true);
        options.inlineLayout = inlineLayout;
        FilterBar bar(container(), options);
        bar.resize(900, 200);
        bar.show();
        EXPECT_FALSE(bar.personSelector()->isVisible()) << inlineLayout;
        EXPECT_TRUE(bar.searchField()->isVisible());
        EXPECT_TRUE(bar.clearButton()->isVisible());
    }
}

TEST_F(Components, FilterBarReportsQueryPersonAndClear) {
    QStringList queries;
    QList<std::optional<QString>> persons;
    int clears = 0;
    auto options = filters({QStringLiteral("Telo"), QStringLiteral("Orvena")}, false, &queries, &persons, &clears);
    options.inlineLayout = true;
    FilterBar bar(container(), options);
    bar.resize(900, 100);
    bar.show();
    EXPECT_EQ(bar.currentLayout(), FilterBar::Layout::inlineRow);
    EXPECT_EQ(bar.searchField()->text(), u"Fassade");
    EXPECT_EQ(bar.searchField()->width(), 280);
    EXPECT_EQ(bar.personSelector()->width(), 220);
    EXPECT_FALSE(bar.clearButton()->isVisible());
    bar.searchField()->setFocus();
    // The key lands behind the initial text, so \"Fassade\" plus \"n\" is reported as one whole
    // query and not as the single letter.
    QTest::keyClicks(bar.searchField(), QStringLiteral("n"));
    EXPECT_EQ(queries, QStringList{QStringLiteral("Fassaden")});
    EXPECT_EQ(bar.personSelector()->itemText(0), u"Alle Personen");
    QTest::qWait(1);
    // Qt sends activated for a choice by the user and not for a change of index in code, so the
    // signal is emitted by hand. Entry 0 means everybody and is reported as nullopt, which shifts
    // the names by one: entry 2 is the second person, \"Orvena\".
    Q_EMIT bar.personSelector()->activated(2);
    Q_EMIT bar.personSelector()->activated(0);
    EXPECT_EQ(persons, (QList<std::optional<QString>>{QStringLiteral("Orvena"), std::nullopt}));
    auto active = options;
    active.hasActiveFilters = true;
    // The initial query counts when the bar is built. A later one must not overwrite what the user
    // has typed since, or setting options while typing would lose letters.
    active.initialQuery = QStringLiteral("ignored later");
    bar.setOptions(active);
    EXPECT_EQ(bar.searchField()->text(), u"Fassaden") << "the search text stays the bar's";
    EXPECT_TRUE(bar.clearButton()->isVisible());
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_EQ(clears, 1);
}

TEST_F(Components, AsyncValueKeepsDataOverLaterErrors) {
    auto* view = new ui::Text();
    AsyncValueWidget<int> widget(container(), view, [view](const int& n) { view->setText(QString::number(n)); });
    widget.resize(300, 200);
    widget.show();
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::loading);
    EXPECT_TRUE(widget.spinner()->isVisible());
    EXPECT_EQ(widget.spinner()->width(), 26);

    const auto failure = std::make_exception_ptr(std::runtime_error("Netzwerk nicht erreichbar"));
    widget.setValue(state::AsyncValue<int>::data(7));
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::data);
    EXPECT_EQ(view->text(), u"7");
    // A loading value that carries the 7 along; the widget looks at the carried data before the
    // loading state.
    widget.setValue(state::AsyncValue<int>::loading().copyWithPrevious(state::AsyncValue<int>::data(7)));
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::data) << "reloading keeps the data";
    // The carried value is 8 and not the 7 already on view, so the text proves that data inside an
    // error is drawn anew and not just left standing.
    widget.setValue(state::AsyncValue<int>::error(failure).copyWithPrevious(state::AsyncValue<int>::data(8)));
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::data) << "an error never hides data";
    EXPECT_EQ(view->text(), u"8");
    EXPECT_EQ(widget.errorView(), nullptr);

    // The same failure without carried data shows the error, although 8 was on view a moment ago.
    // What is kept depends on the value passed in, not on what the widget showed before.
    widget.setValue(state::AsyncValue<int>::error(failure));
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::error);
    ASSERT_TRUE(widget.errorView());
    EXPECT_EQ(widget.errorView()->title(), u"Etwas ist schiefgelaufen");
    EXPECT_EQ(widget.errorView()->message(), u"Netzwerk nicht erreichbar");
    EXPECT_EQ(widget.errorView()->retryButton(), nullptr) << "no retry action: no button";
}

TEST_F(Components, AsyncValueWidgetFollowsAStreamProvider) {
    // The controller is shared with the provider's closure, so the stream's source lives as long
    // as either side needs it.
    auto controller = std::make_shared<async::StreamController<int>>();
    const auto numbers = state::streamProvider<int>(
        "numbersProvider", [controller](state::Ref&) { return controller->stream(); });
    auto* view = new ui::Text();
    int retries = 0;
    AsyncValueWidget<int> widget(container(), view, [view](const int& n) { view->setText(QString::number(n)); },
                                 [&] { ++retries; });
    widget.watch(numbers);
    widget.show();
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::loading);
    controller->add(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget.shown() == AsyncValueView::Shown::data; }, 1000));
    EXPECT_EQ(view->text(), u"3");
    controller->addError(std::make_exception_ptr(std::runtime_error("weg")));
    // The expected outcome is that nothing changes, so there is no condition to wait for. The
    // short wait gives the error time to arrive; without it the check could pass before the error
    // was delivered.
    QTest::qWait(5);
    EXPECT_EQ(widget.shown(), AsyncValueView::Shown::data) << "a failure after data keeps the data";
}

TEST_F(Components, ErrorViewOffersRetryOnlyWhenGiven) {
    int retries = 0;
    ErrorView view(container(), std::make_exception_ptr(std::runtime_error("kaputt")), [&] { ++retries; });
    view.show();
    // The button exists because a retry action was given. The pointer is used right below, so a
    // missing one must end the test.
    ASSERT_TRUE(view.retryButton());
    EXPECT_EQ(view.retryButton()->text(), u"Erneut versuchen");
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(view.title(), u"Diçka shkoi keq");
    EXPECT_EQ(view.retryButton()->text(), u"Provo sërish");
    setLanguage(QLocale::English);
    EXPECT_EQ(view.title(), u"Something went wrong");
    EXPECT_EQ(view.retryButton()->text(), u"Retry");
}

TEST_F(Components, ConfirmationCancelsInTheCurrentLanguage) {
    QWidget parent;
    parent.show();
    // Stays empty until the coroutine finishes, which keeps \"not answered yet\" apart from an
    // answer of false.
    std::optional<bool> answer;
    // A coroutine lambda reaches its captures through the closure object. It therefore has a name
    // and lives until the end of the test, since a temporary would be gone while the question is
    // still open.
    auto ask = [&]() -> QCoro::Task<void> {
        answer = co_await askConfirmation(&parent, AppL10nSq(), QStringLiteral("Fshi kolonën"), QStringLiteral("Material"),
                                          QStringLiteral("Fshi"), true);
    };
    auto task = ask();
    ui::AppDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = parent.findChild<ui::AppDialog*>()) != nullptr; }, 1000));
    QPushButton* cancel = nullptr;
    // The button is found by its Albanian label, which comes from the texts passed to the call.
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == u"Anulo") cancel = b;
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->property("variant").toByteArray(), "text");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 1000));
    EXPECT_EQ(answer, std::optional<bool>(false));
}

TEST_F(Components, AskPhotoSourceAnswersTheGalleryAtOnce) {
    QWidget parent;
    // Blocks until the task ends. A source chooser waiting for a click would never let it return,
    // so getting past this line already shows that nothing was asked.
    const std::optional<PhotoSource> source = QCoro::waitFor(askPhotoSource(&parent));
    EXPECT_EQ(source, std::optional<PhotoSource>(PhotoSource::gallery));
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty()) << "shows nothing";
}

}  // namespace
