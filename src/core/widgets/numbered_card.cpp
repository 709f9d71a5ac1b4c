/*
 * Lays out an editable card and paints its background and the badge behind the number itself. Font
 * and text colour are copied into the number label, so they are renewed on a theme change, while
 * paintEvent reads the theme's colours at each paint.
 */
#include "core/widgets/numbered_card.h"

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NumberedCard::NumberedCard(QWidget* parent) : QWidget(parent) {
    // The top row goes in first, so whatever the owner adds to this layout lands below it.
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(14, 12, 14, 14);
    body_->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    number_ = new QLabel(this);
    number_->setTextFormat(Qt::PlainText);
    number_->setAlignment(Qt::AlignCenter);
    // The fixed size also sets the badge's size, as paintEvent fills this label's rectangle.
    number_->setFixedSize(30, 30);
    number_->setObjectName(u"cardNumber"_s);
    top->addWidget(number_);
    title_ = new QLineEdit(this);
    top->addWidget(title_, 1);
    remove_ = ui::makeIconButton(u"close"_s, {}, this);
    remove_->setIcon(ui::symbolIcon(u"close"_s, ui::ColorRole::error));
    top->addWidget(remove_);
    body_->addLayout(top);

    const auto restyle = [this] {
        const ui::ThemeData& t = ui::Theme::of();
        number_->setFont(MonoTextStyle::monoStrong(t.textTheme).withSize(13).font());
        QPalette p = number_->palette();
        p.setColor(QPalette::WindowText, t.colorScheme.onSecondaryContainer);
        number_->setPalette(p);
        update();
    };
    // Run once by hand for the first look; later runs come from theme changes.
    restyle();
    ui::onThemeChanged(this, restyle);
}

void NumberedCard::setNumber(int number) { number_->setText(QString::number(number)); }

QString NumberedCard::numberText() const { return number_->text(); }

void NumberedCard::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(s.outlineVariant, 1));
    p.setBrush(s.surfaceContainerLowest);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(s.secondaryContainer);
    // The badge is painted after the card, whose fill would otherwise cover it. The label is a
    // direct child, so its geometry is already in the card's coordinates, and it draws its digits
    // on top afterwards.
    p.drawRoundedRect(QRectF(number_->geometry()), 8, 8);
}
