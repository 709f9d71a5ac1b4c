/*
 * Builds a scrolling page from its options: header, controls with an optional search field, then
 * the rows and an empty state that takes their place. The constructor sets up the widgets without
 * texts; setTexts fills them in and can be called again for another language. It also stores the
 * two messages for an empty list, which reach the screen only through showRows, so texts have to
 * be set before the rows are counted.
 */
#include "core/widgets/list_page.h"

#include "core/l10n/app_l10n.h"
#include "core/widgets/app_card.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ListPage::ListPage(Options options, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = makeVerticalScroll(this);
    outer->addWidget(scroll_);

    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The frame goes into the scroll area while the page is still empty:
    // setting it measures the content, and a widget measured before its
    // texts are set (a drop-down keeps its first size) would keep that size.
    switch (options.frame) {
    case Frame::panel: scroll_->setWidget(new ModulePanel({.body = body_, .maxWidth = options.maxWidth})); break;
    case Frame::frame: scroll_->setWidget(new PageFrame(body_, options.maxWidth, 32)); break;
    case Frame::body: scroll_->setWidget(new PageBody(body_)); break;
    }

    // A header handed in replaces the built one, and its texts are then the caller's concern:
    // setTexts fills only parts made here.
    if (options.header) {
        column->addWidget(options.header);
    } else {
        title_ = new ui::Text({}, ui::TextRole::headlineSmall);
        title_->setWordWrap(options.titleWraps);
        QWidget* subtitle = nullptr;
        if (options.besideSubtitle.isEmpty()) {
            subtitle_ = new ui::Text({}, options.subtitleRole);
            subtitle = subtitle_;
        } else {
            // The subtitle shares a flow layout with the extra widgets, which wrap to a further
            // line when the page is narrow.
            subtitle = new QWidget;
            auto* flow = new ui::FlowLayout(subtitle, 8, 6);
            flow->setContentsMargins(0, 0, 0, 0);
            subtitle_ = new ui::Text({}, options.subtitleRole, subtitle);
            flow->addWidget(subtitle_);
            for (QWidget* w : std::as_const(options.besideSubtitle)) {
                w->setParent(subtitle);
                flow->addWidget(w);
            }
        }
        subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
        if (options.subtitleWraps) subtitle_->setWordWrap(true);
        QList<QWidget*> actions;
        // The icon decides whether there is an action button at all; its text comes with setTexts.
        if (!options.action.icon.isEmpty()) {
            action_ = ui::makeButton(ui::ButtonVariant::filled, {}, options.action.icon, 18);
            action_->setObjectName(options.action.name);
            if (options.action.onClick) connect(action_, &QPushButton::clicked, this, options.action.onClick);
            actions << action_;
        }
        header_ = new PageHeader({.title = title_,
                                  .subtitle = subtitle,
                                  .onBack = std::move(options.onBack),
                                  .actions = actions,
                                  .onClose = std::move(options.onClose)},
                                 body_);
        column->addWidget(header_);
    }

    const auto addSearch = [&] {
        search_ = makeSearchField(*options.search, body_);
        column->addWidget(search_);
    };
    // An entry without a widget marks the place of the search field: filter, marker, sort gives
    // filter, search, sort. Without a marker the search follows all controls, and a second marker
    // adds nothing because search_ is already set.
    for (const Control& control : std::as_const(options.controls)) {
        if (control.widget) column->addWidget(control.widget, 0, control.alignment);
        else if (options.search && !search_) addSearch();
    }
    if (options.search && !search_) addSearch();

    // The list: the rows, or the empty state in their place, and the bottom padding.
    auto* list = new QWidget(body_);
    auto* box = new QVBoxLayout(list);
    box->setContentsMargins(0, 0, 0, options.bottomPadding);
    box->setSpacing(0);
    rows_ = options.rows;
    if (rows_) box->addWidget(rows_);
    if (options.empty) {
        empty_ = new EmptyState({.icon = options.empty->icon, .action = options.empty->action});
        if (options.empty->inCard) {
            auto* card = new AppCard({.child = empty_, .insets = options.empty->cardInsets.value_or(QMargins(16, 16, 16, 16))}, list);
            card->setObjectName(options.empty->cardName);
            emptyBox_ = card;
        } else {
            empty_->setParent(list);
            emptyBox_ = empty_;
        }
        // Until the first showRows or showEmpty, the empty state must not appear together with the
        // rows.
        emptyBox_->hide();
        box->addWidget(emptyBox_);
    }
    // A wrapper takes the finished list and returns the widget that stands in the column for it.
    column->addWidget(options.wrapList ? options.wrapList(list) : list);
    // Takes up the spare height, so that a short page stays at the top.
    column->addStretch(1);

}

QLineEdit* ListPage::makeSearchField(const Search& search, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(search.name);
    field->setMaximumWidth(search.maxWidth);
    if (search.clearButton) field->setClearButtonEnabled(true);
    field->addAction(ui::symbolIcon(u"search"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    // The field is the context of the connection, so the handler is disconnected when the field is
    // destroyed.
    if (search.onChange) QObject::connect(field, &QLineEdit::textChanged, field, search.onChange);
    return field;
}

void ListPage::showEmpty(bool empty) {
    if (rows_) rows_->setVisible(!empty);
    if (emptyBox_) emptyBox_->setVisible(empty);
}

// Chooses the message by the unfiltered count: 0 of 0 says that there is nothing yet, 0 of 12 that
// the filters hide everything, and 5 of 12 shows the rows.
void ListPage::showRows(qsizetype shown, qsizetype all) {
    if (empty_) empty_->setMessage(all == 0 ? noneYet_ : nothingFound_);
    showEmpty(shown == 0);
}

void ListPage::setTexts(const AppL10n& l, const Texts& texts) {
    if (title_) title_->setText(texts.title);
    // A null subtitle leaves the present text alone, while an empty but non-null one clears it.
    if (subtitle_ && !texts.subtitle.isNull()) subtitle_->setText(texts.subtitle);
    if (action_) {
        action_->setText(texts.action);
        action_->setAccessibleName(texts.action);
    }
    if (search_) {
        search_->setPlaceholderText(texts.search);
        search_->setAccessibleName(texts.search);
    }
    noneYet_ = texts.noneYet;
    nothingFound_ = nothingFound(l);
    if (header_) {
        if (header_->backButton()) header_->setBackTooltip(l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
        if (header_->closeButton()) {
            const QString close = l.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s);
            header_->closeButton()->setToolTip(close);
            header_->closeButton()->setAccessibleName(close);
        }
    }
}

QString ListPage::nothingFound(const AppL10n& l) {
    return l.pick(u"Nichts gefunden. Filter anpassen."_s, u"Nothing found. Adjust the filters."_s,
                  u"S'u gjet asgjë. Ndryshoni filtrat."_s);
}

// Has to be called once, before emptyMessage, which uses the page without a check. A second call
// would find the screen already has a layout.
void ListScreen::setPage(ListPage::Options options) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    page_ = new ListPage(std::move(options), this);
    outer->addWidget(page_);
}

QString ListScreen::emptyMessage() const {
    // Asks isHidden rather than isVisible, so the answer is also right while the screen itself is
    // not shown.
    return !page_->emptyBox() || page_->emptyBox()->isHidden() ? QString() : page_->emptyState()->message();
}
