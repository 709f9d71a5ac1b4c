/*
 * Shows the firm's customers as a searchable list of cards, from which one can be opened, edited
 * or deleted. The watched list is kept in customers_ and the search text in query_; render()
 * combines the two and passes the matches to rows that are made lazily. What the user does on a
 * row comes back to the screen through handlers, which either navigate by route name or start a
 * delete in the controller. Texts that depend on the language go through retext(), apart from the
 * customer data.
 */
#include "features/customers/presentation/customers_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/avatar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/remove_listed.h"
#include "core/widgets/row_menu.h"
#include "core/widgets/watched_list.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customers_controller.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace customers_screen_detail {

// The handlers read customer_ when they fire, not when they are connected, so a row that was
// refitted acts on the customer it shows now. They are called without a check, so all three must
// be set: an empty std::function throws when called.
CustomerRow::CustomerRow(Handlers handlers, QWidget* parent)
    : AppCard({.insets = {16, 12, 8, 12}}, parent), handlers_(std::move(handlers)) {
    setObjectName(u"customerRow"_s);
    auto* row = new QHBoxLayout;
    const PersonHeading heading = addPersonHeading(row, this, {});
    avatar_ = heading.avatar;
    name_ = heading.name;
    name_->setObjectName(u"customerName"_s);
    detail_ = heading.line;
    detail_->setObjectName(u"customerDetail"_s);
    menuButton_ = makeRowMenuButton(this);
    menuButton_->setObjectName(u"customerMenu"_s);
    // menu() asks menuButton_ for its menu, so the button has to exist before this line. Both
    // actions start without a label and get one in retext().
    edit_ = menu()->addAction(ui::symbolIcon(u"edit"_s, ui::ColorRole::onSurfaceVariant), {});
    delete_ = menu()->addAction(ui::symbolIcon(u"delete"_s, ui::ColorRole::error), {});
    connect(edit_, &QAction::triggered, this, [this] { handlers_.onEdit(customer_); });
    connect(delete_, &QAction::triggered, this, [this] { handlers_.onDelete(customer_); });
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    setOnTap([this] { handlers_.onOpen(customer_); });
}

// Cuts at the first grapheme boundary instead of after one QChar, so an accent stored as a
// combining mark or an emoji made of a surrogate pair stays whole. When no boundary is found the
// result is -1, and one code unit is taken. Capitals come after the cut and can lengthen it:
// "élan" gives "É", but a leading "ß" gives "SS".
QString CustomerRow::initialOf(const QString& name) {
    if (name.isEmpty()) return u"?"_s;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

// The person is listed only beside a firm name that is not blank. Empty parts are skipped before
// joining, so no separator is left over: a firm with the person "Ana", no e-mail and the city
// "Bern" gives "Ana · Bern". Trimming only decides whether a part counts; the e-mail and city
// appear as stored.
QString CustomerRow::detailLine(const Customer& c) {
    QStringList parts;
    const QString person = c.personName();
    if (!c.firmName.trimmed().isEmpty() && !person.isEmpty()) parts << person;
    if (!c.email.trimmed().isEmpty()) parts << c.email;
    if (!c.city.trimmed().isEmpty()) parts << c.city;
    return parts.join(u" · "_s);
}

// Runs for new rows and for refitted ones, so it has to overwrite everything that came from the
// previous customer, including the visibility of the detail line. A hidden line takes no space in
// the layout.
void CustomerRow::setCustomer(const Customer& customer) {
    customer_ = customer;
    const QString name = customer.displayName();
    // The cast is unchecked: avatar_ is held as a plain QWidget and must be the Avatar that
    // addPersonHeading() supplied.
    static_cast<Avatar*>(avatar_)->setLetter(initialOf(name));
    name_->setText(name);
    const QString detail = detailLine(customer);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
}

void CustomerRow::retext(const AppL10n& l) {
    edit_->setText(l.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s));
    delete_->setText(l.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s));
    nameMoreButton(menuButton_, l);
}

QMenu* CustomerRow::menu() const { return menuButton_->menu(); }

QString CustomerRow::avatarLetter() const { return static_cast<Avatar*>(avatar_)->letter(); }

}  // namespace customers_screen_detail

using customers_screen_detail::CustomerRow;

// The order matters: rows_ is handed to setPage(), and the callbacks given to watchList() use both
// the page and the rows.
CustomersScreen::CustomersScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container) {
    setObjectName(u"customersScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    rows_ = new LazyRows<CustomerRow, Customer>(
        {.make =
             [this](const Customer& customer, QWidget* parent) {
                 auto* row = new CustomerRow(
                     {.onOpen = [this](const Customer& x) {
                          watcher_.read(goRouterProvider)->goNamed(u"customerDetail"_s, {{u"customerId"_s, x.id}});
                      },
                      .onEdit = [this](const Customer& x) {
                          watcher_.read(goRouterProvider)->goNamed(u"customerEdit"_s, {{u"customerId"_s, x.id}});
                      },
                      // Deletes at once, without asking.
                      .onDelete = [this](const Customer& x) {
                          auto& c = watcher_.container();
                          // remove() takes the id by value, so the running delete does not depend
                          // on the row or its customer, which may be gone before it ends. The
                          // handler cannot await, so the task is spawned.
                          auto removing = c.read(customersControllerProvider.notifier()).remove(x.id);
                          async::spawn(removeListed(this, c, std::move(removing)), u"deleting a customer failed"_s,
                                       u"customers"_s);
                      }},
                     parent);
                 // A row can be made long after the screen's last retext(), so it takes the
                 // current language here.
                 row->retext(watcher_.read(appL10nProvider));
                 row->setCustomer(customer);
                 return row;
             },
         .refit = [](CustomerRow* row, const Customer& customer) { row->setCustomer(customer); }});
    const auto home = [this] { watcher_.read(goRouterProvider)->goNamed(u"home"_s); };
    setPage({.maxWidth = 960,
             .subtitleWraps = true,
             .action = {.icon = u"person_add"_s,
                        .name = u"newCustomer"_s,
                        .onClick = [this] { watcher_.read(goRouterProvider)->goNamed(u"customerNew"_s); }},
             .onBack = home,
             .onClose = home,
             .search = ListPage::Search{.name = u"customerSearch"_s,
                                        .maxWidth = 420,
                                        .onChange =
                                            [this](const QString& text) {
                                                // Kept as a member so that a later change of the
                                                // customers is filtered by the same text.
                                                query_ = text;
                                                render();
                                            }},
             .rows = rows_,
             .empty = ListPage::Empty{.icon = u"badge"_s,
                                      .cardInsets = QMargins(16, 28, 16, 28),
                                      .cardName = u"customersEmpty"_s}});

    // The status is ignored here; the outcome of a delete comes from the task that remove()
    // returns.
    watcher_.watch(customersControllerProvider, [](const CustomersController::Status&) {});
    // Loading, and a first load that failed, show as an empty list.
    watchList(watcher_, customersProvider, customers_, [this](const AppL10n& l10n) { retext(l10n); },
              [this] { render(); });
}

QList<CustomerRow*> CustomersScreen::rows() const { return rows_->rows(); }
int CustomersScreen::listedCount() const { return rows_->count(); }
CustomerRow* CustomersScreen::revealRow(int index) { return rows_->reveal(index); }

// Filters into a new list and leaves customers_ whole, so clearing the search brings the other
// customers back without a new load.
void CustomersScreen::render() {
    if (!page_) return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    QList<Customer> shown;
    for (const Customer& c : std::as_const(customers_))
        if (c.matches(query_)) shown << c;
    // The unfiltered count goes along, so a search without matches differs from a firm without
    // customers: 5 customers and no match give an empty list with a count of 5.
    showItems(rows_, shown, customers_.size(),
              [](const Customer& c) { return c.displayName() + u'\n' + CustomerRow::detailLine(c); });
}

void CustomersScreen::retext(const AppL10n& l) {
    page_->setTexts(l, {.title = l.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s),
                        .subtitle = l.pick(u"Wer Ihre Rechnungen und Angebote bekommt"_s,
                                           u"Who receives your invoices and quotes"_s,
                                           u"Kush i merr faturat dhe ofertat tuaja"_s),
                        .action = l.pick(u"Neuer Kunde"_s, u"New customer"_s, u"Klient i ri"_s),
                        .search = l.pick(u"Kunde suchen"_s, u"Search customers"_s, u"Kërko klient"_s),
                        .noneYet = l.pick(u"Noch keine Kunden."_s, u"No customers yet."_s, u"Ende asnjë klient."_s)});
    // Reaches only rows that exist already.
    rows_->forEachRow([&l](CustomerRow* row, const Customer&) { row->retext(l); });
}
