/*
 * Wraps a margin-free body in a card in two steps: the constructor makes the body without a
 * parent, and placeCard later hands it to the card as its child.
 */
#include "core/widgets/card_row.h"

CardRow::CardRow(QBoxLayout::Direction direction, int spacing, QWidget* parent) : QWidget(parent) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget();
    bodyLayout_ = new QBoxLayout(direction, body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(spacing);
}

AppCard* CardRow::placeCard(AppCard::Options options) {
    options.child = body_;
    card_ = new AppCard(std::move(options), this);
    outer_->addWidget(card_);
    return card_;
}
