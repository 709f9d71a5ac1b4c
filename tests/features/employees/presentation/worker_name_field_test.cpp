/*
 * Tests the worker name field from its matching rule up to keys and clicks in a real window. The
 * matching rule is called directly with a table of texts. The other tests go through open(), which
 * puts the field and a second line edit on a page, leaves the focus on the second and waits for
 * the employee names to arrive. They then move the focus into the field, send input and compare
 * the shown options with `changes`, the record of what the field's callback was given. Focus
 * changes and typing need drainEvents() before the list is looked at.
 */
#include "employees_fixture.h"

#include "features/employees/presentation/worker_name_field.h"
#include "ui/suggestion_field.h"

#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace employee_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// Blank text offers every name, so an empty field can be used as a plain list. "quarnet" finds the
// second word of a name, which a match on the beginning alone would miss, and "e" is kept in both
// names.
TEST(SuggestionOptions, SubstringOfTheTrimmedTextInAnyCase) {
    const QStringList names{u"Telo Quarnet"_s, u"Orvena Kelmadi"_s};
    const struct {
        QString text;
        QStringList options;
    } cases[] = {
        {u""_s, names},
        {u"   "_s, names},
        {u" orv"_s, {u"Orvena Kelmadi"_s}},
        {u"ORV"_s, {u"Orvena Kelmadi"_s}},
        {u"e"_s, names},
        {u"x"_s, {}},
        {u"quarnet"_s, {u"Telo Quarnet"_s}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::SuggestionField::optionsFor(names, c.text), c.options) << c.text.toStdString();
}

class WorkerNameFieldTest : public EmployeeScreenTest {
protected:
    // A field in a window with a second field to move the focus to.
    WorkerNameField* open(const QString& initial = {}, int suggestions = 3) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        // The callback writes into the fixture, so `changes` shows how often the field reported
        // and with what text.
        auto* field = new WorkerNameField(*container, initial, [this](const QString& t) { changes << t; }, page);
        column->addWidget(field);
        other = new QLineEdit(page);
        column->addWidget(other);
        column->addStretch(1);
        show(page, 500, 500);
        // Starts with the focus outside the field, so a test decides itself when the list may
        // open.
        other->setFocus();
        drainEvents();
        // Needs the exact number: three by default, two when a test has made one employee
        // inactive. It is an EXPECT because an ASSERT would not compile in a function that returns
        // a value.
        EXPECT_TRUE(waitUntil([&] { return field->field()->suggestions().size() == suggestions; }));
        return field;
    }
    QStringList changes;
    // Null until open() has run; the page owns the widget.
    QLineEdit* other = nullptr;
};

TEST_F(WorkerNameFieldTest, OffersTheActiveNamesWhileFocusedAndTakesOneWithTheKeys) {
    // Must be saved before open(), which then waits for two names instead of three.
    await(employees->inner.save(employees->inner.rows()[2].copyWith({.isActive = false})));  // Ravin
    auto* field = open(u"Te"_s, 2);
    ui::SuggestionField* f = field->field();
    EXPECT_EQ(f->text(), u"Te"_s);
    EXPECT_FALSE(f->popupShown()) << "nothing shows before the field has the focus";

    f->edit()->setFocus();
    drainEvents();
    ASSERT_TRUE(f->popupShown());
    EXPECT_EQ(f->shownOptions(), QStringList{u"Telo Quarnet"_s});

    // Emptying the text lifts the filter: "Te" left only Telo Quarnet, now both active names show.
    f->edit()->selectAll();
    QTest::keyClick(f->edit(), Qt::Key_Backspace);
    drainEvents();
    EXPECT_EQ(f->shownOptions(), (QStringList{u"Orvena Kelmadi"_s, u"Telo Quarnet"_s})) << "inactive never offered";
    EXPECT_EQ(f->highlighted(), 0);
    QTest::keyClick(f->edit(), Qt::Key_Down);
    EXPECT_EQ(f->highlighted(), 1);
    QTest::keyClick(f->edit(), Qt::Key_Down);
    EXPECT_EQ(f->highlighted(), 1) << "stays on the last";
    // Goes from 1 to 0 and back to 1, so Return takes the second option and not the one
    // highlighted at first.
    QTest::keyClick(f->edit(), Qt::Key_Up);
    QTest::keyClick(f->edit(), Qt::Key_Down);
    QTest::keyClick(f->edit(), Qt::Key_Return);
    EXPECT_EQ(f->text(), u"Telo Quarnet"_s);
    EXPECT_FALSE(f->popupShown());
    EXPECT_EQ(changes.last(), u"Telo Quarnet"_s);
    EXPECT_TRUE(f->edit()->hasFocus()) << "the field keeps the focus";

    // The letter is added to the name just taken, and "Telo Quarnetx" is part of no name.
    QTest::keyClicks(f->edit(), u"x"_s);
    drainEvents();
    EXPECT_FALSE(f->popupShown()) << "no options, no list";
    EXPECT_EQ(changes.last(), u"Telo Quarnetx"_s) << "every edit passes the whole text";
}

TEST_F(WorkerNameFieldTest, TypingCapitalisesAndEnterTakesTheFirstOption) {
    auto* field = open();
    ui::SuggestionField* f = field->field();
    QLineEdit* edit = f->edit();
    edit->setFocus();
    QTest::keyClicks(edit, u"orv"_s);
    drainEvents();
    EXPECT_EQ(edit->text(), u"Orv"_s);
    EXPECT_EQ(f->shownOptions(), QStringList{u"Orvena Kelmadi"_s});
    // Key_Enter is the keypad's key and Key_Return the main one, so the two tests cover both. No
    // arrow key was pressed, so the first option is taken.
    QTest::keyClick(edit, Qt::Key_Enter);
    // One report per keystroke, with the capital already in place, and one for the option taken.
    EXPECT_EQ(changes, (QStringList{u"O"_s, u"Or"_s, u"Orv"_s, u"Orvena Kelmadi"_s}));
}

TEST_F(WorkerNameFieldTest, AClickTakesAnOptionAndTheListFollowsNewNames) {
    auto* field = open();
    ui::SuggestionField* f = field->field();
    f->edit()->setFocus();
    drainEvents();
    ASSERT_TRUE(f->popupShown());
    QListWidget* list = f->popupList();
    // The list sits in a frame, which is what gets measured; the 20 pixels leave room for what the
    // frame adds around the list.
    EXPECT_LE(list->parentWidget()->width(), ui::SuggestionField::maxPopupWidth + 20);
    EXPECT_LE(list->parentWidget()->height(), ui::SuggestionField::maxPopupHeight + 20);
    EXPECT_GT(list->parentWidget()->y(), f->mapTo(window.get(), QPoint(0, 0)).y()) << "below the field";

    // A new employee arrives while the list is open: the same field, more options.
    QLineEdit* const before = f->edit();
    await(employees->inner.save(Employee{.id = u"e-new"_s, .name = u"Arben Neu"_s}));
    ASSERT_TRUE(waitUntil([&] { return f->shownOptions().size() == 4; }));
    // The same pointer shows that new names do not rebuild the line edit, which would lose the
    // focus and the cursor.
    EXPECT_EQ(f->edit(), before);
    EXPECT_TRUE(f->edit()->hasFocus());

    // Arben Neu is sorted to the top. visualItemRect() gives viewport coordinates, so the click
    // has to go to the viewport and not to the list.
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    drainEvents();
    EXPECT_EQ(f->text(), u"Arben Neu"_s);
    EXPECT_EQ(changes.last(), u"Arben Neu"_s);
    EXPECT_TRUE(f->edit()->hasFocus()) << "a click on the list does not steal the focus";

    other->setFocus();
    drainEvents();
    EXPECT_FALSE(f->popupShown());
}

}  // namespace
