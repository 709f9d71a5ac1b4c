/*
 * Builds a placeholder column once in the constructor; afterwards only its texts and the
 * visibility of the title change. An empty title is hidden together with the gap below it, so the
 * message moves up, and setTitle keeps the two in step.
 */
#include "core/widgets/empty_state.h"

#include "core/widgets/avatar.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

EmptyState::EmptyState(Options options, QWidget* parent) : QWidget(parent), action_(options.action) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(this);
    box->setMaximumWidth(420);
    outer->addWidget(box, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new Avatar({.size = 64,
                                  .tone = {.fill = ui::ColorRole::surfaceContainerHigh,
                                           .ink = ui::ColorRole::onSurfaceVariant},
                                  .icon = options.icon,
                                  .iconSize = 28},
                                 box),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    title_ = new ui::Text(options.title, ui::TextRole::titleMedium, box);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
    // The gap is a widget rather than layout spacing so that setTitle can hide it along with the
    // title.
    titleGap_ = new QWidget(box);
    titleGap_->setFixedHeight(4);
    column->addWidget(titleGap_);
    message_ = new ui::Text(options.message, ui::TextRole::bodyMedium, box);
    message_->setColorRole(ui::ColorRole::onSurfaceVariant);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    // Adding the button to the layout makes it a child of the box, which then deletes it.
    if (action_) {
        column->addSpacing(24);
        column->addWidget(action_, 0, Qt::AlignHCenter);
    }
    // The title already has its text; this applies the rule for an empty one and needs both the
    // title and its gap to exist.
    setTitle(options.title);
}

void EmptyState::setTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    titleGap_->setVisible(!title.isEmpty());
}

void EmptyState::setMessage(const QString& message) { message_->setText(message); }
QString EmptyState::title() const { return title_->sourceText(); }
QString EmptyState::message() const { return message_->sourceText(); }
