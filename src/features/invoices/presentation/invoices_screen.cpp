/*
 * Shows the firm's invoices as a filtered list with three sums above it. The watched provider
 * fills all_, and a change of the list, period, status filter or search text leads to refresh(),
 * which builds a new InvoiceBook and takes both sums and rows from it. The widgets are made
 * without words; retext() fills them in and does so again for another language. Rows are made on
 * demand and matched by a key of what they show.
 */
#include "features/invoices/presentation/invoices_screen.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/card_row.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period_picker.h"
#include "core/widgets/watched_list.h"
#include "features/invoices/data/providers.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The search field and the status filter: side by side from 560 wide, else
// the filter under the field.
class SearchRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Relies on the layout being a QBoxLayout, which the screen's constructor installs. At 560
    // wide the field and filter share a row, at 559 they stack.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        auto* bar = static_cast<QBoxLayout*>(layout());
        const auto direction =
            width() >= InvoicesScreen::oneRowFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The layout is missing until the constructor has set it. Comparing first avoids
        // invalidating the layout on each resize step that doesn't cross the limit.
        if (bar && bar->direction() != direction) bar->setDirection(direction);
    }
};

}  // namespace

// ------------------------------------------------------------------ pill

InvoiceStatusPill::InvoiceStatusPill(const AppL10n& l10n, const Invoice& invoice, QWidget* parent)
    : AppPill({.label = text(l10n, invoice.status), .tone = toneOf(invoice)}, parent) {}

// The switch has no default, so a compiler can warn when a new status lacks a label; the empty
// text after it serves values outside the enum.
QString InvoiceStatusPill::text(const AppL10n& l, InvoiceStatus status) {
    switch (status) {
    case InvoiceStatus::draft: return l.pick(u"Entwurf"_s, u"Draft"_s, u"Draft"_s);
    case InvoiceStatus::sent: return l.pick(u"Gesendet"_s, u"Sent"_s, u"Dërguar"_s);
    case InvoiceStatus::paid: return l.pick(u"Bezahlt"_s, u"Paid"_s, u"Paguar"_s);
    case InvoiceStatus::cancelled: return l.pick(u"Storniert"_s, u"Cancelled"_s, u"Anuluar"_s);
    }
    return {};
}

PillTone InvoiceStatusPill::toneOf(const Invoice& invoice, const QDateTime& now) {
    switch (invoice.status) {
    case InvoiceStatus::draft: return PillTone::neutral;
    // The due date matters for sent invoices alone: a paid one stays in the success tone however
    // late it was. Overdue and cancelled share the danger tone, so the label has to tell them
    // apart.
    case InvoiceStatus::sent: return invoice.isOverdue(now) ? PillTone::danger : PillTone::accent;
    case InvoiceStatus::paid: return PillTone::success;
    case InvoiceStatus::cancelled: return PillTone::danger;
    }
    return PillTone::neutral;
}

// ------------------------------------------------------------------ book

InvoiceBook InvoiceBook::of(const QList<Invoice>& all, Period period, std::optional<InvoiceStatus> status,
                            const QString& search, QDate today) {
    InvoiceBook book;
    // Trimmed and lower-cased once here, so a search of mere spaces counts as no search.
    const QString wanted = search.trimmed().toLower();
    for (const Invoice& inv : all) {
        if (!contains(period, inv.date, today)) continue;
        if (status && inv.status != *status) continue;
        // The fields are joined by spaces, so a search may run from one into the next: "7 huber"
        // finds number "R-7" of customer "Huber".
        if (!wanted.isEmpty() &&
            !(inv.number + u' ' + inv.customerName + u' ' + inv.reference).toLower().contains(wanted))
            continue;
        book.invoices.append(inv);
    }
    // Stable, so invoices of the same day keep the order they had in `all`.
    std::stable_sort(book.invoices.begin(), book.invoices.end(),
                     [](const Invoice& a, const Invoice& b) { return a.date > b.date; });
    // Sums cover the kept invoices only, so filtering by paid shows 0 as open. With 100 sent, 50
    // paid, 30 draft and 20 cancelled, open is 100, paid 50 and total 180: a draft counts in the
    // total alone.
    for (const Invoice& inv : book.invoices) {
        const double gross = inv.gross();
        if (inv.status == InvoiceStatus::sent) book.open += gross;
        if (inv.status == InvoiceStatus::paid) book.paid += gross;
        if (inv.status != InvoiceStatus::cancelled) book.total += gross;
    }
    return book;
}

// ------------------------------------------------------------------ row

QString InvoicesScreen::Row::shownKey(const Invoice& inv, const AppL10n& l10n) {
    // The tone is part of the key because a sent invoice turns overdue by the passing of time,
    // with no stored field changing. The locale is in it since labels and amounts depend on the
    // language. The separator keeps neighbouring fields apart, so "1" and "23" don't read like
    // "12" and "3". Anything new that the row shows belongs in here too, or the row would keep its
    // old content.
    return QStringList{inv.number, inv.customerName, inv.date.toString(Qt::ISODate), QString::number(int(inv.status)),
                       QString::number(inv.gross(), 'f', 2), QString::number(int(InvoiceStatusPill::toneOf(inv))), l10n.localeName()}
        .join(u'\x1f');
}

InvoicesScreen::Row::Row(state::ProviderContainer& container, const AppL10n& l, const Invoice& invoice,
                         QWidget* parent)
    : CardRow(QBoxLayout::LeftToRight, 12, parent), invoice_(invoice) {
    const ui::TextTheme& tt = ui::Theme::of().textTheme;
    QWidget* body = this->body();
    QBoxLayout* row = bodyLayout();
    auto* number = new ui::Text(invoice.number, ui::TextRole::bodyMedium, body);
    number->setFont(MonoTextStyle::monoStrong(tt).font());
    number->setElide(true);
    // A fixed width lines up the customer column across rows; a longer number is elided.
    number->setFixedWidth(120);
    row->addWidget(number);
    auto* who = new QVBoxLayout();
    who->setSpacing(0);
    // A row without a customer name shows a general word, so the line isn't blank.
    customer_ = invoice.customerName.isEmpty() ? l.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s) : invoice.customerName;
    auto* customer = new ui::Text(customer_, ui::TextRole::bodyMedium, body);
    customer->setElide(true);
    auto* date = new ui::Text(formatShortDate(l, invoice.date), ui::TextRole::bodySmall, body);
    date->setColorRole(ui::ColorRole::onSurfaceVariant);
    who->addWidget(customer);
    who->addWidget(date);
    // The stretch gives this column the spare width and pushes status and amount to the right
    // edge.
    row->addLayout(who, 1);
    pill_ = new InvoiceStatusPill(l, invoice, body);
    row->addWidget(pill_);
    amount_ = formatPrice(l, invoice.gross());
    auto* amount = new ui::Text(amount_, ui::TextRole::bodyMedium, body);
    amount->setFont(MonoTextStyle::monoStrong(tt).font());
    row->addWidget(amount);
    row->addWidget(new ui::IconView(u"chevron_right"_s, 20, ui::ColorRole::onSurfaceVariant, body));
    // The tap handler captures the container's address and a copy of the id, so the container has
    // to outlive the row.
    auto* c = &container;
    const QString id = invoice.id;
    AppCard* card = placeCard({.insets = {16, 12, 12, 12}, .onTap = [c, id] {
                                   c->read(goRouterProvider)->goNamed(u"invoiceDetail"_s, {{u"invoiceId"_s, id}});
                               }});
    card->setAccessibleName(invoice.number + u" "_s + customer_);
}

// Asks the pill and doesn't work the tone out again, so the answer is what the row shows even if
// the invoice has become overdue since.
PillTone InvoicesScreen::Row::statusTone() const { return pill_->tone(); }

// ------------------------------------------------------------------ screen

InvoicesScreen::InvoicesScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"invoicesScreen"_s);

    auto* sums = new QWidget();
    auto* sumsRow = new QHBoxLayout(sums);
    sumsRow->setContentsMargins(0, 0, 0, 0);
    const ui::ColorScheme& cs = ui::Theme::of().colorScheme;
    // The cell order is open, paid, total; refresh() and retext() address the cells by these
    // indexes.
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QVBoxLayout();
        cell->setSpacing(2);
        auto* label = new ui::Text(QString(), ui::TextRole::labelSmall, sums);
        label->setColorRole(ui::ColorRole::onSurfaceVariant);
        auto* value = new ui::Text(QString(), ui::TextRole::titleMedium, sums);
        if (i == 0) value->setColorRole(ui::ColorRole::secondary);
        // Falls back to the secondary colour when the theme defines no tertiary one.
        if (i == 1) value->setColorRole(cs.tertiary.isValid() ? ui::ColorRole::tertiary : ui::ColorRole::secondary);
        value->setFont(MonoTextStyle::monoStrong(ui::Theme::of().textTheme).withSize(17).font());
        cell->addWidget(label);
        cell->addWidget(value);
        sumsRow->addLayout(cell, 1);
        sumLabels_ << label;
        sumValues_ << value;
    }
    auto* sumsCard = new AppCard({.child = sums});

    period_ = new PeriodPicker(container, periodValue_, [this](Period p) {
        periodValue_ = p;
        refresh();
    });

    filterBar_ = new SearchRow();
    auto* bar = new QBoxLayout(QBoxLayout::LeftToRight, filterBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    search_ = ListPage::makeSearchField({.name = u"invoiceSearch"_s,
                                         .onChange =
                                             [this](const QString& t) {
                                                 searchText_ = t;
                                                 refresh();
                                             }},
                                        filterBar_);
    status_ = new QComboBox(filterBar_);
    // The entry for all statuses carries -1, which the handler below turns into no filter.
    status_->addItem(QString(), -1);
    for (InvoiceStatus s : {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::paid, InvoiceStatus::cancelled})
        status_->addItem(QString(), int(s));
    bar->addWidget(search_, 3);
    bar->addWidget(status_, 1);
    // activated fires on a choice by the user and not when code sets the index. The status is read
    // from the item's data, so the order of the entries may change freely.
    connect(status_, &QComboBox::activated, this, [this](int index) {
        const int value = status_->itemData(index).toInt();
        filter_ = value < 0 ? std::nullopt : std::optional(InvoiceStatus(value));
        refresh();
    });

    // Uses l10n_ at the moment a row is made, so rows built after a language change come out in
    // the new language.
    rows_ = new LazyRows<Row, Invoice>(
        {.make = [this](const Invoice& inv, QWidget* parent) { return new Row(watcher_.container(), l10n_, inv, parent); }});
    setPage({.frame = ListPage::Frame::frame,
             .maxWidth = 1120,
             .titleWraps = false,
             .subtitleRole = ui::TextRole::bodySmall,
             .action = {.icon = u"add"_s,
                        .name = u"newInvoice"_s,
                        .onClick = [this] { watcher_.read(goRouterProvider)->goNamed(u"invoiceNew"_s); }},
             .controls = {sumsCard, period_, filterBar_},
             .rows = rows_,
             .empty = ListPage::Empty{.icon = u"receipt_long"_s},
             .bottomPadding = 0});

    // Comes last because its callbacks write to the page, labels, search field, filter and rows,
    // which have to exist by then.
    watchList(watcher_, allInvoicesProvider, all_, [this](const AppL10n& l10n) { retext(l10n); }, [this] { refresh(); });
}

QStringList InvoicesScreen::sums() const {
    QStringList out;
    for (ui::Text* v : sumValues_) out << v->sourceText();
    return out;
}

QList<InvoicesScreen::Row*> InvoicesScreen::rows() const { return rows_->rows(); }
int InvoicesScreen::listedCount() const { return rows_->count(); }
InvoicesScreen::Row* InvoicesScreen::revealRow(int index) { return rows_->reveal(index); }

bool InvoicesScreen::filterInOneRow() const {
    // Reports the direction the layout really has, not what the current width would call for.
    return static_cast<QBoxLayout*>(filterBar_->layout())->direction() == QBoxLayout::LeftToRight;
}

// Starts from the full list each time, so loosening a filter brings invoices back without reading
// the store again. The period is measured against the current day at each call.
void InvoicesScreen::refresh() {
    const InvoiceBook book = InvoiceBook::of(all_, periodValue_, filter_, searchText_);
    sumValues_[0]->setText(formatPrice(l10n_, book.open));
    sumValues_[1]->setText(formatPrice(l10n_, book.paid));
    sumValues_[2]->setText(formatPrice(l10n_, book.total));

    // The unfiltered count goes along with the kept invoices, so an empty book can be told from a
    // filter that matches nothing.
    showItems(rows_, book.invoices, all_.size(), [this](const Invoice& inv) { return Row::shownKey(inv, l10n_); });
}

void InvoicesScreen::retext(const AppL10n& l) {
    // Stored first, since shownKey, the sums and new rows read the language from this member.
    l10n_ = l;
    page_->setTexts(l, {.title = l.pick(u"Rechnungen"_s, u"Invoices"_s, u"Faturat"_s),
                        .subtitle = l.pick(u"Rechnungen, Kunden und Beträge"_s, u"Invoices, customers and amounts"_s,
                                           u"Faturat, klientët dhe shumat"_s),
                        .action = l.pick(u"Neue Rechnung"_s, u"New invoice"_s, u"Faturë e re"_s),
                        .noneYet = l.pick(u"Noch keine Rechnung in diesem Monat."_s, u"No invoice this month yet."_s,
                                          u"Ende asnjë faturë këtë muaj."_s)});
    sumLabels_[0]->setText(l.pick(u"Offen"_s, u"Open"_s, u"Hapur"_s));
    sumLabels_[1]->setText(l.pick(u"Bezahlt"_s, u"Paid"_s, u"Paguar"_s));
    sumLabels_[2]->setText(l.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s));
    const QString hint = l.pick(u"Rechnung oder Kunde suchen"_s, u"Search invoice or customer"_s, u"Kërko faturë ose klient"_s);
    search_->setPlaceholderText(hint);
    search_->setAccessibleName(hint);
    status_->setItemText(0, l.pick(u"Alle Status"_s, u"All statuses"_s, u"Të gjitha statuset"_s));
    // Starts at 1 because entry 0 holds -1, which is no status. Changing the text in place leaves
    // the user's selection and the item data as they are.
    for (int i = 1; i < status_->count(); ++i)
        status_->setItemText(i, InvoiceStatusPill::text(l, InvoiceStatus(status_->itemData(i).toInt())));
}
