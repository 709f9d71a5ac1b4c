/*
 * Shows the receipts of a period as a searchable list under a card of three totals. The delivered
 * receipts, the chosen period and the search text are the shared state; a change to one of them
 * ends in render(), which filters, sums what is left and hands it to the lazy rows. Rows are built
 * once and refitted to other receipts, so their handlers work on the receipt the row holds at that
 * moment. Editing and adding leave through the router, while deleting goes through the receipts
 * controller. Fixed page texts are set apart from this, in retext().
 */
#include "features/receipts/presentation/receipts_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/avatar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/page_header.h"
#include "core/widgets/period_picker.h"
#include "core/widgets/remove_listed.h"
#include "core/widgets/row_menu.h"
#include "core/widgets/watched_list.h"
#include "features/receipts/data/providers.h"
#include "features/receipts/domain/receipt_book.h"
#include "features/receipts/presentation/receipts_controller.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Sets `text` in the strong monospace style at `size`, also after theme changes.
void setMonoStrong(ui::Text* text, qreal size) {
    // The font is derived from the current theme's text theme, so it has to be computed anew
    // inside the lambda; a font captured once would keep the old theme's style.
    auto apply = [text, size] {
        text->setFont(MonoTextStyle::monoStrong(ui::Theme::of().textTheme).withSize(size).font());
    };
    apply();
    ui::onThemeChanged(text, apply);
}

// Recolours a text that setMonoStrong() has styled. The font is read before the colour role is set
// and put back after it, so the monospace style and size survive whatever setting the role does to
// the font.
void setColorKeepingFont(ui::Text* text, ui::ColorRole role) {
    const QFont font = text->font();
    text->setColorRole(role);
    text->setFont(font);
}

// The round avatar of a row: an arrow up and right for income, down and left
// for an expense.
Avatar::Tone directionTone(bool income) {
    if (income) return {.fill = ui::ColorRole::tertiary, .ink = ui::ColorRole::tertiary, .fillOpacity = 0.14};
    return {.fill = ui::ColorRole::surfaceContainerHigh, .ink = ui::ColorRole::onSurfaceVariant};
}

QString bookTitle(const AppL10n& l10n) { return l10n.pick(u"Belege"_s, u"Receipts"_s, u"Dëftesat"_s); }

}  // namespace

namespace receipts_screen_detail {

// Builds the figure without texts; setFigure() fills it. The colour starts as the text colour so
// that amountColor() has a defined answer before the first figure arrives.
SumFigure::SumFigure(bool emphasised, QWidget* parent)
    : QWidget(parent), emphasised_(emphasised), color_(ui::ColorRole::onSurface) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    label_->setColorRole(ui::ColorRole::onSurfaceVariant);
    label_->setElide(true);
    amount_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
    amount_->setElide(true);
    setMonoStrong(amount_, emphasised ? 18 : 15);
    column->addWidget(label_);
    column->addWidget(amount_);
}

void SumFigure::setFigure(const QString& label, double amount, const AppL10n& l10n) {
    label_->setText(label);
    amount_->setText(formatPrice(l10n, amount));
    // The sign is tested before the emphasis, so a balance of -20 takes the error colour although
    // it is emphasised, while a balance of 0 takes the accent. A negated zero also counts as not
    // below zero, so a period without expenses keeps the text colour.
    color_ = amount < 0 ? ui::ColorRole::error : emphasised_ ? ui::ColorRole::tertiary : ui::ColorRole::onSurface;
    setColorKeepingFont(amount_, color_);
    // Takes the amount as already formatted, so it must come after the amount's text is set.
    setAccessibleName(label + u": "_s + amount_->sourceText());
}

QString SumFigure::label() const { return label_->sourceText(); }
QString SumFigure::amountText() const { return amount_->sourceText(); }

// Lays out an empty row and wires its actions; setReceipt() must follow before the row has
// anything to show. The actions read receipt_ when they fire instead of capturing a receipt, which
// lets one row be refitted to another receipt without new connections.
ReceiptRow::ReceiptRow(Handlers handlers, QWidget* parent)
    : AppCard({.insets = {14, 12, 8, 12}}, parent), handlers_(std::move(handlers)) {
    setObjectName(u"receiptRow"_s);
    auto* body = new QWidget(this);
    contentLayout()->addWidget(body);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The expense look is only a starting value; setReceipt() sets both icon and tone for the
    // actual direction.
    avatar_ = new Avatar({.tone = directionTone(false), .icon = u"south_west"_s}, body);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::titleSmall, body);
    title_->setObjectName(u"receiptTitle"_s);
    title_->setElide(true);
    detail_ = new ui::Text({}, ui::TextRole::bodySmall, body);
    detail_->setColorRole(ui::ColorRole::onSurfaceVariant);
    detail_->setElide(true);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // The texts have the only stretch in the row, so they take the spare width and are the part
    // that elides when space runs short.
    row->addLayout(texts, 1);

    photos_ = new AppPill({.icon = u"photo_camera"_s}, body);
    row->addWidget(photos_, 0, Qt::AlignVCenter);
    amount_ = new ui::Text({}, ui::TextRole::bodyMedium, body);
    amount_->setObjectName(u"receiptAmount"_s);
    setMonoStrong(amount_, 14);
    row->addWidget(amount_, 0, Qt::AlignVCenter);

    menu_ = makeRowMenuButton(body);
    QMenu* menu = menu_->menu();
    row->addWidget(menu_, 0, Qt::AlignVCenter);
    // The entries are made anew at each opening, from the labels setReceipt() stored last, so they
    // follow a change of language. Without the clear() each opening would add another pair of
    // entries.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        auto add = [&](const QString& icon, const QString& label, ui::ColorRole role, auto&& run) {
            auto* action = menu->addAction(ui::symbolIcon(icon, role), label);
            connect(action, &QAction::triggered, this, run);
        };
        add(u"edit"_s, editText_, ui::ColorRole::onSurfaceVariant, [this] {
            // Either handler may be left unset: calling an empty std::function would throw, so the
            // entry then does nothing.
            if (handlers_.onEdit) handlers_.onEdit(receipt_);
        });
        add(u"delete"_s, deleteText_, ui::ColorRole::error, [this] {
            if (handlers_.onDelete) handlers_.onDelete(receipt_);
        });
    });
    setOnTap([this] {
        if (handlers_.onEdit) handlers_.onEdit(receipt_);
    });
}

// Fits the row to a receipt, for a fresh row and for a reused one alike. Every part that depends
// on the receipt has to be set in both directions, such as showing the photo pill again after
// hiding it, or a reused row would keep traces of the previous receipt.
void ReceiptRow::setReceipt(const Receipt& receipt, const AppL10n& l10n) {
    receipt_ = receipt;
    const bool income = receipt.kind == ReceiptKind::income;
    // The member is declared as a plain QWidget; the cast holds because the constructor stores an
    // Avatar there.
    auto* avatar = static_cast<Avatar*>(avatar_);
    avatar->setIcon(income ? u"north_east"_s : u"south_west"_s);
    avatar->setTone(directionTone(income));
    title_->setText(receipt.title.isEmpty() ? bookTitle(l10n) : receipt.title);
    QString detail = formatShortDate(l10n, receipt.date);
    // A supplier made of blanks only counts as missing, so the line ends after the date without a
    // dangling separator.
    if (!receipt.supplier.trimmed().isEmpty()) detail += u" · "_s + receipt.supplier;
    detail_->setText(detail);
    photos_->setLabel(QString::number(receipt.photos.size()));
    photos_->setVisible(!receipt.photos.isEmpty());
    // The direction lives in the kind, not in the stored amount: a gross of 50 is shown as 50 for
    // income and as -50 for an expense.
    amount_->setText(formatPrice(l10n, income ? receipt.gross : -receipt.gross));
    setColorKeepingFont(amount_, income ? ui::ColorRole::tertiary : ui::ColorRole::onSurface);
    editText_ = l10n.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s);
    deleteText_ = l10n.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s);
    nameMoreButton(menu_, l10n);
    setAccessibleName(title_->sourceText() + u", "_s + amount_->sourceText());
}

QString ReceiptRow::titleText() const { return title_->sourceText(); }
QString ReceiptRow::detailText() const { return detail_->sourceText(); }
QString ReceiptRow::amountText() const { return amount_->sourceText(); }
// Derived from the receipt again instead of being stored, so this choice must stay the same as the
// one in setReceipt().
ui::ColorRole ReceiptRow::amountColor() const {
    return receipt_.kind == ReceiptKind::income ? ui::ColorRole::tertiary : ui::ColorRole::onSurface;
}
QString ReceiptRow::avatarIcon() const { return static_cast<Avatar*>(avatar_)->iconName(); }

}  // namespace receipts_screen_detail

using receipts_screen_detail::ReceiptRow;
using receipts_screen_detail::SumFigure;

// Builds the controls and rows first, since setPage() takes them, and starts watching the list
// last, when everything render() writes to exists.
ReceiptsScreen::ReceiptsScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container) {
    setObjectName(u"receiptsScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    // The callback reaches the picker through the member, which is assigned by the time a period
    // can be chosen. The new value is stored before render(), which filters by it.
    period_ = new PeriodPicker(container, periodValue_, [this](Period p) {
        periodValue_ = p;
        period_->setValue(p);
        render();
    });

    // Made without a parent, as it is handed to the page below among the controls, after the
    // period picker and the search field.
    auto* sums = new AppCard({.insets = {18, 16, 18, 16}});
    sums->setObjectName(u"receiptSums"_s);
    auto* sumsBody = new QWidget(sums);
    auto* sumsRow = new QHBoxLayout(sumsBody);
    sumsRow->setContentsMargins(0, 0, 0, 0);
    sumsRow->setSpacing(12);
    expenses_ = new SumFigure(false, sumsBody);
    income_ = new SumFigure(false, sumsBody);
    balance_ = new SumFigure(true, sumsBody);
    for (SumFigure* figure : {expenses_, income_, balance_}) sumsRow->addWidget(figure, 1, Qt::AlignTop);
    sums->contentLayout()->addWidget(sumsBody);

    // The list calls make for a new row and refit to give an existing one another receipt; both
    // read the language at that moment and go through setReceipt().
    rows_ = new LazyRows<ReceiptRow, Receipt>(
        {.make =
             [this](const Receipt& receipt, QWidget* parent) {
                 auto* row = new ReceiptRow(
                     {.onEdit = [this](const Receipt& x) { openEditor(x); },
                      // Deletes at once, without asking.
                      .onDelete =
                          [this](const Receipt& x) {
                              // The removal is started here and its task moved into
                              // removeListed(). A click handler cannot await, so the coroutine is
                              // spawned and the handler returns at once.
                              auto& c = watcher_.container();
                              auto removing = c.read(receiptsControllerProvider.notifier()).remove(x.id);
                              async::spawn(removeListed(this, c, std::move(removing)), u"deleting a receipt failed"_s,
                                           u"receipts"_s);
                          }},
                     parent);
                 row->setReceipt(receipt, watcher_.read(appL10nProvider));
                 return row;
             },
         .refit = [this](ReceiptRow* row,
                         const Receipt& receipt) { row->setReceipt(receipt, watcher_.read(appL10nProvider)); }});

    setPage({.maxWidth = 980,
             .action = {.icon = u"add"_s,
                        .name = u"newReceipt"_s,
                        .onClick = [this] { watcher_.read(goRouterProvider)->goNamed(u"receiptNew"_s); }},
             .search = ListPage::Search{.name = u"receiptSearch"_s,
                                        .maxWidth = 420,
                                        .clearButton = true,
                                        .onChange =
                                            [this](const QString& text) {
                                                query_ = text;
                                                render();
                                            }},
             .controls = {period_, ListPage::searchSlot, sums},
             .rows = rows_,
             .empty = ListPage::Empty{.icon = u"receipt"_s,
                                      .cardInsets = QMargins(16, 28, 16, 28),
                                      .cardName = u"receiptsEmpty"_s}});
    page_->subtitleText()->setObjectName(u"receiptCount"_s);

    // The callback is empty because nothing on this screen is drawn from the controller's status.
    watcher_.watch(receiptsControllerProvider, [](const ReceiptsController::Status&) {});
    // The last list delivered stays shown through a failed fetch; a first
    // load that fails shows the notice of a firm without receipts.
    watchList(watcher_, allReceiptsProvider, receipts_, [this](const AppL10n& l10n) { retext(l10n); },
              [this] { render(); });
}

QString ReceiptsScreen::subtitle() const { return page_->subtitleText()->sourceText(); }

QList<ReceiptRow*> ReceiptsScreen::rows() const { return rows_->rows(); }
int ReceiptsScreen::listedCount() const { return rows_->count(); }
ReceiptRow* ReceiptsScreen::revealRow(int index) { return rows_->reveal(index); }

// Redraws everything that depends on the receipts, the period or the search. It can be called
// repeatedly, and does nothing while there is no page to write to.
void ReceiptsScreen::render() {
    if (!page_) return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const QDate today = QDate::currentDate();

    const QList<Receipt> kept = receiptsInView(receipts_, periodValue_, query_, today);
    // The sums are taken from the filtered receipts, so they follow the search as well as the
    // period: with 3 of 40 receipts matching, the card adds up those 3.
    const ReceiptSums sums = receiptSums(kept);

    page_->subtitleText()->setText(kept.isEmpty() ? l10n.pick(u"Kein Beleg"_s, u"No receipt"_s, u"Asnjë dëftesë"_s)
                                      : l10n.count(int(kept.size()), {u"1 Beleg"_s, u"{n} Belege"_s},
                                                   {u"1 receipt"_s, u"{n} receipts"_s},
                                                   {u"1 dëftesë"_s, u"{n} dëftesa"_s}));
    // Expenses are negated to show as money going out, in line with the sign on the rows.
    expenses_->setFigure(l10n.pick(u"Ausgaben"_s, u"Expenses"_s, u"Shpenzimet"_s), -sums.expenses, l10n);
    income_->setFigure(l10n.pick(u"Einnahmen"_s, u"Income"_s, u"Të ardhurat"_s), sums.income, l10n);
    balance_->setFigure(l10n.pick(u"Saldo"_s, u"Balance"_s, u"Bilanci"_s), sums.balance(), l10n);

    // What a row shows of a receipt, in the language shown.
    const auto shownOf = [&l10n](const Receipt& r) {
        // The text stands for the row's visible content, so a field newly shown by setReceipt()
        // has to be added here too. Photos enter by number only, as the row shows no more of them.
        // 17 significant digits tell any two different amounts apart, and the separator keeps
        // neighbouring fields from running together, as "ab" and "c" would with "a" and "bc".
        return QStringList{l10n.localeName(), QString::number(int(r.kind)), r.title, r.date.toString(Qt::ISODate),
                           r.supplier, QString::number(r.photos.size()), QString::number(r.gross, 'g', 17)}
            .join(u'\x1f');
    };
    // The unfiltered count goes along with the filtered list, so an empty result can be told from
    // an empty book.
    showItems(rows_, kept, receipts_.size(), shownOf);
}

// Covers only the texts that stay the same whatever is listed. The count, the captions of the sums
// and the rows are worded in render(), so a change of language needs both.
void ReceiptsScreen::retext(const AppL10n& l) {
    page_->setTexts(l, {.title = bookTitle(l),
                        .action = l.pick(u"Neuer Beleg"_s, u"New receipt"_s, u"Dëftesë e re"_s),
                        .search = l.pick(u"Beleg suchen"_s, u"Search receipt"_s, u"Kërko dëftesë"_s),
                        .noneYet = l.pick(u"Noch kein Beleg in diesem Monat."_s, u"No receipt this month yet."_s,
                                          u"Ende asnjë dëftesë këtë muaj."_s)});
}

// Only the id travels with the route, so the editor works from the stored receipt and not from the
// copy held by the row.
void ReceiptsScreen::openEditor(const Receipt& receipt) {
    watcher_.read(goRouterProvider)->goNamed(u"receiptEdit"_s, {{u"receiptId"_s, receipt.id}});
}
