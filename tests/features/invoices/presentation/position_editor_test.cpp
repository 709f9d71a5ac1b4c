/*
 * Drives the invoice position editor through real widgets with key and mouse events and checks the
 * position lists it hands on. The fixture plays the owner: its callback records a list and sets it
 * on the editor again, so a test sees both what was sent and how the rows take it back. Fixture
 * tests call open() first, since it builds the provider container, the materials subscription and
 * the editor they work on.
 */
#include "features/invoices/presentation/position_editor.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/invoices/data/providers.h"
#include "core/widgets/number_input.h"
#include "support/event_loop.h"
#include "support/typed_numbers.h"
#include "ui/suggestion_field.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using testing_support::drainEvents;
using Row = PositionEditor::Row;

namespace position_editor_test {
namespace {

InvoicePosition line(const QString& id, double quantity = 1, double price = 0, const QString& unit = u"Stk"_s,
                     double vat = 20, double discount = 0) {
    return {.id = id, .description = u"Zeile "_s + id, .quantity = quantity, .unit = unit, .unitPrice = price,
            .vatRate = vat, .discountPercent = discount};
}

class PositionEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Theme::apply(AppTheme::light()); }
    // The editor goes before the container it was given by reference, and the subscription before
    // the container it was made from.
    void TearDown() override {
        editor.reset();
        keep.clear();
        c.reset();
    }

    // An editor whose owner takes every list back, as the invoice editor does.
    PositionEditor* open(QList<InvoicePosition> positions, bool smallBusiness = false, int width = 900) {
        auto* m = &materials;
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {materialsProvider.overrideWith([m](state::Ref&) { return m->stream(); }),
                          appL10nProvider.overrideWithValue(AppL10nDe())}});
        // Subscribes with an empty callback so that the materials provider already has a listener
        // when a test adds materials to the stream.
        keep.push_back(c->listen(materialsProvider, [](const state::AsyncValue<QList<MaterialItem>>&) {}));
        // The callback reaches the editor through the member, which is set only after the
        // constructor returns, so it relies on lists being handed on later, upon input. Passing
        // the list back through setPositions closes the loop that the row tests depend on.
        editor = std::make_unique<PositionEditor>(
            *c, positions,
            [this](const QList<InvoicePosition>& next) {
                lists.append(next);
                editor->setPositions(next, small);
            },
            smallBusiness);
        small = smallBusiness;
        editor->resize(width, 700);
        editor->show();
        drainEvents();
        return editor.get();
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        // Typing an empty string sends no key at all, so Backspace has to remove the selected
        // text.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    async::StreamController<QList<MaterialItem>> materials;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<PositionEditor> editor;
    QList<QList<InvoicePosition>> lists;
    bool small = false;
};

// The text has the fewest digits that still give the same double, with a dot and no trailing ".0":
// 240 stays "240", while 0.1 + 0.2 shows its full 0.30000000000000004.
TEST(PositionEditorNumbers, Texts) {
    EXPECT_EQ(PositionEditor::numberText(240), u"240");
    EXPECT_EQ(PositionEditor::numberText(0), u"0");
    EXPECT_EQ(PositionEditor::numberText(18.5), u"18.5");
    EXPECT_EQ(PositionEditor::numberText(0.1 + 0.2), u"0.30000000000000004");
}

TEST_F(PositionEditorTest, QuantityPriceAndDiscountReadTypedNumbersOneWay) {
    PositionEditor* e = open({line(u"a"_s, 240, 18.5)});
    Row* row = e->rows().value(0);
    ASSERT_TRUE(row);
    testing_support::checkTypedNumbers(row->quantityInput(), [&] { return e->positions()[0].quantity; }, "quantity");
    testing_support::checkTypedNumbers(row->unitPriceInput(), [&] { return e->positions()[0].unitPrice; }, "unit price");
    testing_support::checkTypedNumbers(row->discountInput(), [&] { return e->positions()[0].discountPercent; },
                                       "discount");
    // "1.234,50" as a price is 1234.5, and the line follows it.
    type(row->quantity(), u"1"_s);
    // The checks above left other values behind, so quantity is back at 1 and the discount gets
    // emptied: the amount then equals the price, 1 × 1234.5 = 1.234,50 €.
    type(row->unitPrice(), u"1.234,50"_s);
    type(row->discount(), QString());
    EXPECT_EQ(e->positions()[0].unitPrice, 1234.5);
    EXPECT_EQ(row->amountText(), u"1.234,50\u00A0€"_s);
}

TEST_F(PositionEditorTest, RowsStartFromThePositionAndTypingHandsOnNewLists) {
    PositionEditor* e = open({line(u"a"_s, 240, 18.5)});
    Row* row = e->rows().value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->quantity()->text(), u"240");
    EXPECT_EQ(row->unitPrice()->text(), u"18.5");
    EXPECT_EQ(row->discount()->text(), u"");
    EXPECT_TRUE(row->removeButton()->isHidden()) << "a single line cannot go";
    EXPECT_EQ(row->vat()->currentText(), u"20 %");

    type(row->quantity(), u"1,5"_s);
    EXPECT_EQ(lists.last()[0].quantity, 1.5);
    type(row->quantity(), QString());
    EXPECT_EQ(lists.last()[0].quantity, 1.5) << "an empty quantity is no quantity: the last one stays";
    EXPECT_EQ(row->quantity()->text(), u"") << "the field stays empty";
    EXPECT_EQ(row->quantityInput()->message(), u"Pflichtfeld"_s);
    type(row->unitPrice(), QString());
    // Unlike the quantity, an emptied price counts as a number: it becomes 0 instead of keeping
    // 18.5.
    EXPECT_EQ(lists.last()[0].unitPrice, 0.0);
    testing_support::pasteInto(row->discount(), u"12 %"_s);
    EXPECT_EQ(lists.last()[0].discountPercent, 0.0) << "no number: the last good one stays";
    EXPECT_EQ(row->discountInput()->message(), u"Keine gültige Zahl"_s);
    type(row->unit(), u"m² "_s);
    EXPECT_EQ(lists.last()[0].unit, u"m² ") << "not trimmed";
    // Calling the signal stands in for a pick by the user, so index 2 has to be the 10 % entry. It
    // does not move the box's own current index.
    row->vat()->activated(2);
    EXPECT_EQ(lists.last()[0].vatRate, 10.0);
}

TEST_F(PositionEditorTest, RowsAreKeyedByIdAndKeepTheirTextsWhileOthersChange) {
    PositionEditor* e = open({line(u"a"_s, 1, 10), line(u"b"_s, 2, 20)});
    Row* second = e->rows()[1];
    EXPECT_FALSE(e->rows()[0]->removeButton()->isHidden());
    EXPECT_FALSE(second->removeButton()->isHidden());
    type(second->unitPrice(), u"20,"_s);  // half typed: "20," reads 20
    EXPECT_EQ(second->unitPrice()->text(), u"20,");

    QTest::mouseClick(e->addButton(), Qt::LeftButton);
    ASSERT_EQ(e->rows().size(), 3);
    // The same Row object must survive: rows are matched by id, and one rebuilt from the stored
    // number would show "20" instead of the half-typed "20,".
    EXPECT_EQ(e->rows()[1], second);
    EXPECT_EQ(second->unitPrice()->text(), u"20,") << "kept while a line was added";

    QTest::mouseClick(e->rows()[0]->removeButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(e->rows().size(), 2);
    EXPECT_EQ(e->rows()[0], second);
    EXPECT_EQ(second->unitPrice()->text(), u"20,");
    EXPECT_EQ(e->positions()[0].id, u"b");
}

TEST_F(PositionEditorTest, AddingCopiesTheLastLinesUnitAndRate) {
    PositionEditor* e = open({line(u"a"_s, 3, 12, u"m²"_s, 10)});
    QTest::mouseClick(e->addButton(), Qt::LeftButton);
    // Only unit and rate come from the line above; quantity 3 and price 12 are not carried over
    // but start at 1 and 0. The id must be new because rows are matched by it.
    const InvoicePosition added = lists.last().last();
    EXPECT_EQ(added.unit, u"m²");
    EXPECT_EQ(added.vatRate, 10.0);
    EXPECT_EQ(added.quantity, 1.0);
    EXPECT_EQ(added.unitPrice, 0.0);
    EXPECT_FALSE(added.id.isEmpty());
    EXPECT_NE(added.id, u"a");

    PositionEditor* empty = open({});
    QTest::mouseClick(empty->addButton(), Qt::LeftButton);
    // With no line to copy from, the new one falls back to Stk and 20 %.
    EXPECT_EQ(lists.last().last().unit, u"Stk");
    EXPECT_EQ(lists.last().last().vatRate, 20.0);
}

TEST_F(PositionEditorTest, SuggestsRememberedMaterialsAndPickingFillsTheLine) {
    PositionEditor* e = open({line(u"a"_s, 2, 7.5)});
    materials.add({MaterialItem{.id = u"m1"_s, .name = u"Fassade streichen"_s, .unit = u"m²"_s, .unitPrice = 18.5},
                   MaterialItem{.id = u"m2"_s, .name = u"Fassadenfarbe"_s, .unit = u"l"_s, .unitPrice = 0}});
    drainEvents();
    Row* row = e->rows()[0];
    row->description()->edit()->clear();
    row->description()->edit()->setFocus();
    QTest::keyClicks(row->description()->edit(), u"fassade"_s);
    // Matching ignores case and finds the text inside a name as well: "fassade" hits both
    // materials, and "farbe" further down hits only Fassadenfarbe.
    EXPECT_EQ(row->description()->options(), (QStringList{u"Fassade streichen"_s, u"Fassadenfarbe"_s}));
    row->description()->edit()->clear();
    QTest::keyClicks(row->description()->edit(), u"fassade streichen"_s);
    EXPECT_TRUE(row->description()->options().isEmpty()) << "the only match equals the text";

    // A material without price takes its unit and keeps the typed price.
    row->description()->edit()->clear();
    QTest::keyClicks(row->description()->edit(), u"farbe"_s);
    ASSERT_EQ(row->description()->options(), QStringList{u"Fassadenfarbe"_s});
    QTest::keyClick(row->description()->edit(), Qt::Key_Down);
    QTest::keyClick(row->description()->edit(), Qt::Key_Return);
    EXPECT_EQ(lists.last()[0].description, u"Fassadenfarbe");
    EXPECT_EQ(lists.last()[0].unit, u"l");
    EXPECT_EQ(lists.last()[0].unitPrice, 7.5);
    EXPECT_EQ(row->unit()->text(), u"l");
    EXPECT_EQ(row->unitPrice()->text(), u"7.5");
}

TEST_F(PositionEditorTest, AmountsShowTheDiscount) {
    PositionEditor* e = open({line(u"a"_s, 3, 33.33, u"Stk"_s, 20, 10)});
    Row* row = e->rows()[0];
    // 3 × 33.33 is 99.99; less 10 % that is 89.991, shown as 89,99.
    EXPECT_EQ(row->grossText(), u"99,99\u00A0€");
    EXPECT_EQ(row->amountText(), u"89,99\u00A0€");
    type(row->discount(), QString());
    // Without a discount the amount is already the full price, so the gross text is empty.
    EXPECT_EQ(row->grossText(), u"");
    EXPECT_EQ(row->amountText(), u"99,99\u00A0€");
}

TEST_F(PositionEditorTest, FieldColumnsFollowTheWidthAndASmallBusinessHasNoVat) {
    struct Case {
        int width;
        bool small;
        int columns;
    };
    // Leaving out the VAT field saves a column only at the large width: 1000 goes from 5 to 4,
    // while 600 stays at 3.
    const Case cases[] = {{400, false, 2}, {600, false, 3}, {1000, false, 5}, {1000, true, 4}, {600, true, 3}};
    for (const Case& cs : cases) {
        PositionEditor* e = open({line(u"a"_s, 1, 1, u"Stk"_s, 13)}, cs.small, cs.width);
        Row* row = e->rows()[0];
        EXPECT_EQ(row->columns(), cs.columns) << cs.width << (cs.small ? " small" : "");
        EXPECT_EQ(row->vat()->isVisibleTo(e), !cs.small);
    }
    // Reads the editor of the last case, a small business, where the VAT box is hidden but the 13
    // must survive.
    EXPECT_EQ(editor->positions()[0].vatRate, 13.0) << "the stored rate stays";
}

}  // namespace
}  // namespace position_editor_test
