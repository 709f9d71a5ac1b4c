#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/keyed_rows.h"

#include <QBoxLayout>
#include <QList>
#include <QString>

#include <functional>
#include <type_traits>

// The cards of a list that an editor edits in place (a quote's positions, a
// sheet's surfaces): one card per item, kept by the item's id, so that a card
// keeps what was typed into it while its item exists. A new item's card is
// `Card(item, onChange, remove, parent)`, whose remove calls `onRemove` with
// the item's id; then every card is shown its item, its place in the list and
// whether it may be removed (while more than one item is listed) through
// `(card->*show)(item, index, removable, l10n)`.
template <typename Card, typename Item>
void syncItemCards(KeyedRows<Card>& cards, QBoxLayout* layout, const QList<Item>& items, const AppL10n& l10n,
                   const std::type_identity_t<std::function<void(const Item&)>>& onChange,
                   const std::function<void(const QString&)>& onRemove,
                   void (Card::*show)(const Item&, int, bool, const AppL10n&)) {
    cards.update(
        layout, items, [](const Item& item) { return item.id; }, [](const Item&) { return QString(); },
        [&](const Item& item) {
            return new Card(item, onChange, [onRemove, id = item.id] { onRemove(id); }, layout->parentWidget());
        });
    const bool removable = items.size() >= 2;
    for (int i = 0; i < items.size(); ++i) (cards.rows()[i]->*show)(items[i], i, removable, l10n);
}
