/*
 * Checks two building blocks of forms: a list of cards kept in step with a list of items, and a
 * field with its caption above it. For the cards, each sync call passes the whole new list; cards
 * are matched to items by id, so a known item keeps its widget and its typed text, while its
 * position and remove button are updated. User input comes back through callbacks that the test
 * collects in two lists.
 */
#include "core/widgets/item_cards.h"
#include "core/widgets/labelled_field.h"
#include "support/event_loop.h"
#include "widget_fixture.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace form_parts_test {
namespace {

using namespace Qt::StringLiterals;

class FormParts : public WidgetFixture {};

struct Item {
    QString id;
    QString title;
};

// The card of one item: a title field that keeps what is typed into it, a
// remove button, and what it was last shown.
class Card : public QWidget {
public:
    Card(const Item& item, std::function<void(const Item&)> onChange, std::function<void()> onRemove,
         QWidget* parent)
        : QWidget(parent), title(new QLineEdit(item.title, this)), remove(new QToolButton(this)) {
        // Qt emits textEdited for typing only, not for setText, so filling the field from code
        // reports nothing. The item is captured by value, so each report carries the id the card
        // was built with.
        connect(title, &QLineEdit::textEdited, this,
                [item, onChange](const QString& text) { onChange({.id = item.id, .title = text}); });
        connect(remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
    }
    // Leaves the title field alone on purpose of the rule tested below: a later list must not
    // replace typed text. The number counts from one, so index 0 becomes 1.
    void setItem(const Item& item, int index, bool removable, const AppL10n&) {
        shown = item;
        number = index + 1;
        remove->setVisible(removable);
    }
    QLineEdit* title;
    QToolButton* remove;
    Item shown;
    int number = 0;
};

TEST_F(FormParts, ItemCardsFollowTheListAndKeepWhatWasTyped) {
    QWidget box;
    auto* layout = new QVBoxLayout(&box);
    KeyedRows<Card> cards;
    QList<Item> changed;
    QStringList removed;
    const auto sync = [&](const QList<Item>& items) {
        syncItemCards(
            cards, layout, items, AppL10nDe(), [&](const Item& item) { changed << item; },
            [&](const QString& id) { removed << id; }, &Card::setItem);
    };
    // Reads the layout and not the rows, so it checks the order on screen. The cast needs every
    // layout entry to be a card.
    const auto titles = [&] {
        QStringList out;
        for (int i = 0; i < layout->count(); ++i) out << static_cast<Card*>(layout->itemAt(i)->widget())->title->text();
        return out;
    };

    sync({{u"a"_s, u"Fassade"_s}});
    box.show();
    ASSERT_EQ(cards.rows().size(), 1);
    Card* first = cards.rows()[0];
    EXPECT_EQ(first->parentWidget(), &box);
    EXPECT_EQ(first->number, 1);
    EXPECT_TRUE(first->remove->isHidden()) << "the only item cannot be removed";

    // Typing reports the item; a later list with another text keeps the field.
    QTest::keyClicks(first->title, u" Nord"_s);
    ASSERT_FALSE(changed.isEmpty());
    // Each key gives its own report, so " Nord" makes five, and only the last holds the full text.
    EXPECT_EQ(changed.last().id, u"a"_s);
    EXPECT_EQ(changed.last().title, u"Fassade Nord"_s);
    // The new item goes in front, so the first card moves from index 0 to 1 and its number becomes
    // 2.
    sync({{u"b"_s, u"Sockel"_s}, {u"a"_s, u"stored elsewhere"_s}});
    ASSERT_EQ(cards.rows().size(), 2);
    EXPECT_EQ(cards.rows()[1], first) << "a card stays while its item exists";
    EXPECT_EQ(titles(), (QStringList{u"Sockel"_s, u"Fassade Nord"_s}));
    EXPECT_EQ(first->number, 2);
    EXPECT_EQ(first->shown.title, u"stored elsewhere"_s);
    for (Card* card : cards.rows()) EXPECT_FALSE(card->remove->isHidden());

    // The remove button names its item; a card whose item left goes.
    QTest::mouseClick(first->remove, Qt::LeftButton);
    EXPECT_EQ(removed, QStringList{u"a"_s});
    sync({{u"b"_s, u"Sockel"_s}});
    EXPECT_EQ(titles(), QStringList{u"Sockel"_s});
    EXPECT_TRUE(cards.rows()[0]->remove->isHidden());
}

TEST_F(FormParts, ACaptionNamesItsFieldAndSitsAboveIt) {
    struct Case {
        CaptionedBox::Look look;
        int spacing;
    };
    for (const Case& c : {Case{{}, 6}, Case{{.role = ui::TextRole::labelMedium, .spacing = 4}, 4}}) {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* field = new CaptionedField<QLineEdit>(new QLineEdit, &form, c.look);
        layout->addWidget(field);
        field->setCaption(u"Lieferant"_s);
        form.show();
        // The positions below are only valid once the pending layout events have run.
        testing_support::drainEvents();
        EXPECT_EQ(field->caption()->text(), u"Lieferant"_s);
        EXPECT_EQ(field->caption()->role(), c.look.role);
        EXPECT_EQ(field->field()->accessibleName(), u"Lieferant"_s);
        EXPECT_EQ(field->field()->parentWidget(), field);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A caption 16
        // high at y 0 has its bottom at 15, so with a spacing of 6 the field starts at 22.
        EXPECT_EQ(field->field()->y(), field->caption()->geometry().bottom() + 1 + c.spacing);
    }
}

}  // namespace
}  // namespace form_parts_test
