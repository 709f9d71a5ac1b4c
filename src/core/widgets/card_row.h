#pragma once

#include "core/widgets/app_card.h"

#include <QBoxLayout>
#include <QWidget>

// A row of a list that is one card, filling the row. The row makes its
// parts in `body()` (laid out by `bodyLayout()`, without margins), then
// `placeCard` puts the body into the card (whose tap may need those parts).
class CardRow : public QWidget {
    Q_OBJECT
public:
    AppCard* card() const { return card_; }

protected:
    // The body's parts stand in `direction`, `spacing` apart.
    CardRow(QBoxLayout::Direction direction, int spacing, QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QBoxLayout* bodyLayout() const { return bodyLayout_; }
    // Makes the card around the body (`options.child` is set to it).
    AppCard* placeCard(AppCard::Options options);

private:
    QVBoxLayout* outer_;
    QWidget* body_;
    QBoxLayout* bodyLayout_;
    AppCard* card_ = nullptr;
};
