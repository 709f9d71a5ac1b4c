/*
 * Opens the date and time pickers as coroutines, works their dialogs as a user would and checks
 * what the coroutine returns. The helper starts the coroutine, finds the dialog among the parent's
 * children, runs the test's steps on it and waits for the result. Its answer has two layers: an
 * empty outer optional means the picker never finished, an empty inner one that it was dismissed.
 * The last test does these steps by hand because it destroys the parent while the dialog is open.
 */
#include "core/widgets/pickers.h"
#include "ui/date_time_pickers.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace pickers_test {
namespace {

using namespace Qt::StringLiterals;

// Runs a picker coroutine, lets `act` work on its open dialog, and answers
// what the picker answered (outer optional: whether it answered at all).
template <typename T, typename Dialog>
std::optional<std::optional<T>> answer(QWidget* parent, std::function<QCoro::Task<std::optional<T>>()> open,
                                       const std::function<void(Dialog*)>& act) {
    std::optional<std::optional<T>> out;
    // The lambda captures nothing and gets what it needs as parameters, because parameters live in
    // the coroutine's frame while captures live in the lambda object. `out` is a reference, so the
    // result lands in the caller's variable.
    auto run = [](auto open, auto& out) -> QCoro::Task<void> {
        auto picking = open();
        out = co_await std::move(picking);
    };
    auto task = run(open, out);
    Dialog* dialog = nullptr;
    // The search is repeated until the dialog exists, for at most two seconds. On a timeout the
    // empty `out` goes back, and the caller's check of the outer optional fails.
    if (!QTest::qWaitFor([&] { return (dialog = parent->findChild<Dialog*>()) != nullptr; }, 2000)) return out;
    act(dialog);
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 2000);
    // Still empty if the second wait ran out, which is why that wait's own result can be dropped.
    return out;
}

TEST(DatePicker, AnswersThePickedDayWithinItsBoundsOrNoneWhenCancelled) {
    QWidget parent;
    parent.show();
    const AppL10nDe de;
    // Each call opens a new dialog, so the day picked in one run must not show up as the initial
    // day of the next.
    auto open = [&] {
        return showDatePicker(&parent, de, {.initial = QDate(2026, 3, 10), .first = QDate(2024, 1, 1),
                                            .last = QDate(2028, 12, 31), .helpText = u"Zeile duplizieren"_s});
    };

    auto picked = answer<QDate, ui::DatePickerDialog>(&parent, open, [](ui::DatePickerDialog* d) {
        EXPECT_EQ(d->date(), QDate(2026, 3, 10)) << "the initial day is selected";
        EXPECT_EQ(d->calendar()->minimumDate(), QDate(2024, 1, 1));
        EXPECT_EQ(d->calendar()->maximumDate(), QDate(2028, 12, 31));
        EXPECT_EQ(d->confirmButton()->text(), u"OK");
        d->pick(QDate(2023, 12, 31));  // outside: ignored
        d->pick(QDate(2026, 4, 2));
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, std::optional<QDate>(QDate(2026, 4, 2)));

    auto cancelled = answer<QDate, ui::DatePickerDialog>(&parent, open, [](ui::DatePickerDialog* d) {
        // A day is picked before cancelling, so the test would notice a selection that is returned
        // in spite of the cancel.
        d->pick(QDate(2026, 4, 2));
        EXPECT_EQ(d->cancelButton()->text(), u"Abbrechen");
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(cancelled->has_value());

    auto escaped = answer<QDate, ui::DatePickerDialog>(&parent, open,
                                                       [](ui::DatePickerDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    ASSERT_TRUE(escaped.has_value());
    EXPECT_FALSE(escaped->has_value());
}

TEST(DatePicker, AnInitialDayOutsideTheBoundsIsClampedIntoThem) {
    QWidget parent;
    // The dialog is built directly, since clamping needs no answer. June 2030 lies after the upper
    // bound, so the last allowed day is selected.
    ui::DatePickerDialog dialog(&parent, QDate(2030, 6, 1), QDate(2024, 1, 1), QDate(2028, 12, 31), {}, QLocale::c());
    EXPECT_EQ(dialog.date(), QDate(2028, 12, 31));
}

TEST(TimePicker, TwentyFourHourFieldsThatWrapAndPadToTwoDigits) {
    QWidget parent;
    parent.show();
    const AppL10nSq sq;
    auto open = [&] { return showTimePicker(&parent, sq, QTime(7, 5)); };
    auto picked = answer<QTime, ui::TimePickerDialog>(&parent, open, [](ui::TimePickerDialog* d) {
        EXPECT_EQ(d->hourField()->text(), u"07");
        EXPECT_EQ(d->minuteField()->text(), u"05");
        EXPECT_EQ(d->cancelButton()->text(), u"Anulo");
        d->hourField()->setValue(23);
        d->hourField()->stepUp();  // 23 wraps to 00
        // Minutes are set apart from the hour: after the wrap the time is 00:59, with the hour
        // taken from the step and no carry between the fields.
        d->minuteField()->setValue(59);
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, std::optional<QTime>(QTime(0, 59)));
}

TEST(TimePicker, AParentThatGoesAwayAnswersNone) {
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto parent = std::make_unique<QWidget>();
    parent->show();
    std::optional<std::optional<QTime>> out;
    auto run = [](QWidget* p, auto& out) -> QCoro::Task<void> {
        auto picking = showTimePicker(p, AppL10nEn(), QTime(12, 0));
        out = co_await std::move(picking);
    };
    auto task = run(parent.get(), out);
    // The dialog must be open first, or the parent would go away before there is a question to
    // abandon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent->findChild<ui::TimePickerDialog*>() != nullptr; }, 2000));
    // Qt deletes the dialog along with its parent. The suspended coroutine must still resume, with
    // an empty answer, and not wait forever.
    parent.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 2000));
    EXPECT_FALSE(out->has_value());
}

}  // namespace
}  // namespace pickers_test
