/*
 * Draws and fills the building blocks of the invoice form: a line that turns from row to stack, a
 * painted date button, the money block and the firm's letterhead. The first three hold no link to
 * the app's state; their owner pushes values in through setters. Letterhead instead watches the
 * language, the signed-in user and the company itself, and shows, hides and words its parts from
 * what arrives. Texts in three languages are picked at the moment a value is set, so a language
 * change needs the setters to run again.
 */
#include "features/invoices/presentation/invoice_editor_parts.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/title_lines.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/company/presentation/logo_upload.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace invoice_editor {

ResponsiveLine::ResponsiveLine(QWidget* parent) : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
}

// The equal stretch of 1 shares the width evenly in a row. AlignTop keeps a shorter item at the
// top edge instead of stretching it to the height of the tallest one.
void ResponsiveLine::addItem(QWidget* item) { layout_->addWidget(item, 1, Qt::AlignTop); }

void ResponsiveLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The direction follows this widget's own width, not the window's: 620 gives a row, 619 a
    // stack.
    const auto direction = width() >= rowFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (layout_->direction() != direction) layout_->setDirection(direction);
}

// ---------------------------------------------------------------------------

DateSlot::DateSlot(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(120);
    // paintEvent reads colours and fonts from the current theme, so a theme change needs no stored
    // state renewed, just a repaint.
    ui::onThemeChanged(this, [this] { update(); });
}

// The accessible name is put together in setDate, not here. After a label change setDate has to
// run again, or a screen reader still hears the old label.
void DateSlot::setLabel(const QString& label) {
    label_ = label;
    updateGeometry();
    update();
}

void DateSlot::setDate(const AppL10n& l10n, std::optional<QDate> date) {
    // An unset date and an invalid QDate both show as the dash, so formatShortDate gets valid
    // dates alone.
    dateText_ = date && date->isValid() ? formatShortDate(l10n, *date) : u"—"_s;
    setAccessibleName(label_ + u" "_s + dateText_);
    update();
}

// The height adds up to 78: 6 + 18 + 6 for the label and the space around it, 48 for the box.
// paintEvent measures the label font afresh, so the box takes whatever height is really left.
QSize DateSlot::sizeHint() const { return {160, 6 + 18 + 6 + 48}; }

// Paints the label on top and the box below it, from label_ and dateText_ as the setters left
// them. A label wider than the widget is cut with an ellipsis.
void DateSlot::paintEvent(QPaintEvent*) {
    const ui::ThemeData& t = ui::Theme::of();
    const ui::ColorScheme& c = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(t.textTheme.labelLarge.font());
    p.setPen(c.onSurfaceVariant);
    const QFontMetrics labelMetrics(p.font());
    p.drawText(QRectF(0, 0, width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               labelMetrics.elidedText(label_, Qt::ElideRight, width()));
    // The half pixels put a border 1 wide onto whole pixels, so it stays sharp. With a height of
    // 78 and a label 18 high, the box starts at 24.5, is 53 high and ends at 77.5, half a pixel
    // inside the widget.
    const QRectF box(0.5, labelMetrics.height() + 6.5, width() - 1, height() - labelMetrics.height() - 7);
    p.setPen(QPen(hasFocus() ? c.primary : c.outline, hasFocus() ? 2 : 1));
    p.setBrush(underMouse() ? ui::withOpacity(c.onSurface, 0.04) : Qt::transparent);
    p.drawRoundedRect(box, 12, 12);
    // The icon takes 20 from an inset of 10 and so ends at 30; the date starts at 38, which leaves
    // a gap of 8. Changing one of these numbers means changing the other.
    ui::paintSymbol(p, QRectF(box.left() + 10, box.top(), 20, box.height()), u"calendar_today"_s, c.onSurfaceVariant,
                    18);
    p.setFont(MonoTextStyle::mono(t.textTheme).withSize(14).font());
    p.setPen(c.onSurface);
    p.drawText(box.adjusted(38, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, dateText_);
}

// ---------------------------------------------------------------------------

Totals::Totals(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
}

// Rebuilds the whole block on each call, since the number of rows depends on the discount, the VAT
// rates and the small-business flag. No row is kept or reused between calls.
void Totals::setInvoice(const AppL10n& l, const Invoice& invoice) {
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget. The labels in nested rows are children of this widget, so they must be found and
    // removed one by one, or they would stay on screen over the new rows.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l2 = item->layout()) {
            while (QLayoutItem* inner = l2->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    lines_.clear();
    const ui::TextTheme& tt = ui::Theme::of().textTheme;
    // Adds one row and records it in lines_ in the same step, so the list keeps the order of the
    // rows on screen.
    auto line = [&](const QString& label, const QString& amount, bool strong = false) {
        auto* row = new QHBoxLayout();
        auto* left = new ui::Text(label, strong ? ui::TextRole::titleMedium : ui::TextRole::bodyMedium, this);
        auto* right = new ui::Text(amount, ui::TextRole::bodyMedium, this);
        right->setFont(MonoTextStyle::mono(tt).withSize(strong ? 17 : 14).withWeight(strong ? 700 : 500).font());
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(left, 1);
        row->addWidget(right);
        layout_->addLayout(row);
        lines_.append(label + u"|"_s + amount);
    };
    const auto rate = [](double r) { return QString::number(std::llround(r)); };
    // With a discount of 0 the two rows are left out and the block starts with the net amount.
    if (invoice.discountPercent > 0) {
        line(l.pick(u"Zwischensumme"_s, u"Subtotal"_s, u"Nëntotali"_s), formatPrice(l, invoice.subtotal()));
        // The minus sign is a character put before the formatted amount; discount() itself is
        // passed on unchanged.
        line(l.pick(u"Rabatt"_s, u"Discount"_s, u"Zbritje"_s) + u" "_s + rate(invoice.discountPercent) + u" %"_s,
             u"\u2212"_s + formatPrice(l, invoice.discount()));
    }
    line(l.pick(u"Netto"_s, u"Net"_s, u"Neto"_s), formatPrice(l, invoice.net()));
    for (const VatAmount& vat : invoice.vatByRate())
        line(l.pick(u"MwSt."_s, u"VAT"_s, u"TVSH"_s) + u" "_s + rate(vat.rate) + u" %"_s, formatPrice(l, vat.amount));
    if (invoice.isSmallBusiness) {
        const QString note = l.pick(u"Umsatzsteuerbefreit — Kleinunternehmer gemäß § 6 Abs. 1 Z 27 UStG."_s,
                                    u"VAT exempt — small business under § 6 (1) 27 UStG."_s,
                                    u"I liruar nga TVSH — biznes i vogël sipas § 6 Abs. 1 Z 27 UStG."_s);
        auto* text = new ui::Text(note, ui::TextRole::bodySmall, this);
        text->setColorRole(ui::ColorRole::onSurfaceVariant);
        text->setWordWrap(true);
        layout_->addWidget(text);
        lines_.append(note);
    }
    // The divider is for the eye alone and leaves no entry in lines_.
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    layout_->addWidget(divider);
    line(l.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s), formatPrice(l, invoice.gross()), true);
}

// ---------------------------------------------------------------------------

Letterhead::Letterhead(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    logo_ = new CompanyLogo(std::nullopt, QString(), 46, this);
    const TitleLines texts = titleOverLine(this, ui::TextRole::titleMedium);
    name_ = texts.title;
    name_->setElide(true);
    subtitle_ = texts.line;
    subtitle_->setElide(true);
    logoButton_ = ui::makeButton(ui::ButtonVariant::text, QString(), u"edit"_s, 18, this);
    logoButton_->setObjectName(u"letterheadLogo"_s);
    profile_ = ui::makeIconButton(u"storefront"_s, QString(), this);
    row->addWidget(logo_);
    row->addLayout(texts.layout, 1);
    row->addWidget(logoButton_);
    row->addWidget(profile_);
    setObjectName(u"letterhead"_s);
    // It starts hidden, and the company watcher below shows it once there is a profile.
    hide();

    connect(profile_, &QToolButton::clicked, this,
            [this] { watcher_.read(goRouterProvider)->goNamed(u"companyProfile"_s); });
    connect(logoButton_, &QPushButton::clicked, this, [this] {
        // The upload goes on after this click handler returns, and the letterhead may be deleted
        // meanwhile. The busy callback therefore asks the QPointer before it touches the widget.
        QPointer<Letterhead> self = this;
        async::spawn(uploadCompanyLogo(this, watcher_.container(),
                                       [self](bool busy) {
                                           if (self) self->setBusy(busy);
                                       }),
                     u"logo upload failed"_s);
    });
    // The language is kept in l10n_ because retext also runs when the company changes, with no
    // language at hand there.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
    });
    // The logo and the profile are the firm's settings: only its owner and
    // an administrator change them.
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>& me) {
        // With nobody signed in the optional is empty, and both buttons are hidden.
        const bool mayChange = me && me->canManageRoles();
        logoButton_->setVisible(mayChange);
        profile_->setVisible(mayChange);
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        const std::optional<Company> company = v.valueOrNull();
        setVisible(company.has_value());
        // Without a company the widget is hidden already, and the old texts can stay until the
        // next value replaces them.
        if (!company) return;
        logo_->setLogo(company->logo);
        logo_->setName(company->name);
        name_->setText(company->name);
        // hasLogo_ and address_ have to be set before retext, which chooses the subtitle and the
        // button's text from them.
        hasLogo_ = company->hasLogo();
        address_ = company->addressLines().join(u", "_s);
        retext();
    });
}

void Letterhead::paintEvent(QPaintEvent*) {
    const ui::ThemeData& t = ui::Theme::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A theme whose card has no valid border colour gets no outline, just the filled shape.
    p.setPen(t.card.border.color.isValid() ? QPen(t.card.border.color, t.card.border.width) : QPen(Qt::NoPen));
    p.setBrush(t.card.color);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.card.radius, t.card.radius);
}

QString Letterhead::subtitle() const { return subtitle_->sourceText(); }

// The disabled button keeps a second click from starting another upload while one is running.
void Letterhead::setBusy(bool busy) {
    busy_ = busy;
    logoButton_->setEnabled(!busy);
}

// Writes the texts that depend on the language or on the logo, and is called when either changes.
// With a logo the subtitle is the address; without one it is the hint, and the button changes its
// icon and wording to match.
void Letterhead::retext() {
    subtitle_->setText(hasLogo_ ? address_
                                : l10n_.pick(u"Noch kein Logo — es erscheint auf jeder Rechnung."_s,
                                             u"No logo yet — it appears on every invoice."_s,
                                             u"Ende pa logo — ajo del në çdo faturë."_s));
    logoButton_->setText(hasLogo_ ? l10n_.pick(u"Logo hochladen"_s, u"Upload logo"_s, u"Ngarko logon"_s)
                                  : l10n_.pick(u"Logo hinzufügen"_s, u"Add a logo"_s, u"Shto logon"_s));
    ui::setButtonIcon(logoButton_, hasLogo_ ? u"edit"_s : u"add_photo_alternate"_s);
    logoButton_->setAccessibleName(logoButton_->text());
    profile_->setToolTip(l10n_.pick(u"Firmenprofil"_s, u"Company profile"_s, u"Profili i firmës"_s));
    profile_->setAccessibleName(profile_->toolTip());
}

}  // namespace invoice_editor
