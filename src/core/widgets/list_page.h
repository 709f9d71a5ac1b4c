#pragma once

#include "core/widgets/lazy_rows.h"
#include "ui/theme_data.h"

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

class AppL10n;
class EmptyState;
class PageHeader;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace ui {
class Text;
}

// The scrolling page of a list screen, top-down: the page header (title,
// subtitle, main action, back and close), the controls between header and
// list (period, sums, filters, the search field), the rows, the empty state
// in their place when there are none, and the bottom padding. The screen
// keeps what differs: its texts, its controls, its rows widget (a LazyRows,
// or a box of keyed rows) and what fills it.
//
// A list screen derives from ListScreen (below) and makes its page once:
//
//   setPage({.maxWidth = 960,
//            .action = {.icon = u"add"_s, .name = u"newThing"_s, .onClick = ...},
//            .search = ListPage::Search{.name = u"thingSearch"_s, .onChange = ...},
//            .controls = {period_, ListPage::searchSlot},
//            .rows = rows_,  // a LazyRows<Row, Item>
//            .empty = ListPage::Empty{.icon = u"badge"_s}});
//   page_->setTexts(l10n, {.title = ..., .subtitle = ..., .action = ..., .search = ...});
//   page_->showRows(shown.size(), items.size());
//
// The controls between header and list are given in order; `searchSlot`
// marks where the search field stands among them (after them when not
// marked). Controls are given without a parent, so that the keyboard walks
// the page top-down: header, controls, rows.
class ListPage : public QWidget {
    Q_OBJECT
public:
    // How the page is framed: a ModulePanel (page background, insets 24 / 16),
    // a PageFrame (wide bottom inset 32) or a PageBody (dashboard insets).
    enum class Frame { panel, frame, body };

    struct Action {
        QString icon;          // empty: no main action
        QString name;          // object name
        std::function<void()> onClick;
    };
    struct Search {
        QString name;          // object name
        int maxWidth = QWIDGETSIZE_MAX;
        bool clearButton = false;
        std::function<void(const QString&)> onChange;
    };
    // The empty state: an icon and a message, in a card (with `cardInsets`
    // when given, else the card's own) or bare.
    struct Empty {
        QString icon;
        QAbstractButton* action = nullptr;
        bool inCard = true;
        std::optional<QMargins> cardInsets;
        QString cardName;      // object name of the card
    };
    // A control between the header and the list; a null widget stands for
    // the search field.
    struct Control {
        Control(QWidget* widget, Qt::Alignment alignment = {}) : widget(widget), alignment(alignment) {}
        Control(std::nullptr_t) {}
        QWidget* widget = nullptr;
        Qt::Alignment alignment = {};
    };
    static constexpr std::nullptr_t searchSlot = nullptr;

    struct Options {
        Frame frame = Frame::panel;
        int maxWidth = 1320;
        // A header of the screen's own instead of the page header.
        QWidget* header = nullptr;
        // The page header's title wraps; its subtitle is a plain text in
        // `subtitleRole` (wrapping when `subtitleWraps`), followed on its
        // line by `besideSubtitle` (count and sum pills) when given.
        bool titleWraps = true;
        ui::TextRole subtitleRole = ui::TextRole::bodyMedium;
        bool subtitleWraps = false;
        QList<QWidget*> besideSubtitle;
        Action action;
        std::function<void()> onBack;
        std::function<void()> onClose;
        std::optional<Search> search;
        QList<Control> controls;
        // The list, added below the controls; null: none.
        QWidget* rows = nullptr;
        std::optional<Empty> empty;
        // Below the rows (or the empty state).
        int bottomPadding = 24;
        // Wraps the list (rows and empty state) before it is placed, e.g.
        // in an AsyncValueWidget that shows loading and errors instead.
        std::function<QWidget*(QWidget* list)> wrapList;
    };

    struct Texts {
        QString title;
        QString subtitle;
        QString action;
        QString search;
        // The empty state's message while there are no items at all (showRows).
        QString noneYet;
    };

    explicit ListPage(Options options, QWidget* parent = nullptr);

    // Sets the header's texts and the search's placeholder, with their
    // accessible names and the back and close tooltips, and the empty
    // state's messages of showRows.
    void setTexts(const AppL10n& l10n, const Texts& texts);
    // The rows when there are items, the empty state when not.
    void showEmpty(bool empty);
    // The rows while `shown` of the `all` items show; else the empty state,
    // saying the texts' `noneYet` when there are no items at all and
    // "nothing found" when the filters hide them all.
    void showRows(qsizetype shown, qsizetype all);

    // The search field of a list page (leading search icon), for a screen
    // that places it in a filter bar of its own.
    static QLineEdit* makeSearchField(const Search& search, QWidget* parent = nullptr);
    // The message of a filtered list that found nothing.
    static QString nothingFound(const AppL10n& l10n);

    // The widget the page's own children go into (controls, rows).
    QWidget* body() const { return body_; }
    QScrollArea* scrollArea() const { return scroll_; }
    PageHeader* header() const { return header_; }
    ui::Text* titleText() const { return title_; }
    ui::Text* subtitleText() const { return subtitle_; }
    QPushButton* actionButton() const { return action_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* rows() const { return rows_; }
    // The empty state's card (or the bare empty state).
    QWidget* emptyBox() const { return emptyBox_; }
    EmptyState* emptyState() const { return empty_; }

private:
    QScrollArea* scroll_;
    QWidget* body_;
    PageHeader* header_ = nullptr;
    ui::Text* title_ = nullptr;
    ui::Text* subtitle_ = nullptr;
    QPushButton* action_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* rows_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    EmptyState* empty_ = nullptr;
    QString noneYet_;
    QString nothingFound_;
};

// A screen that is one list page: the page fills it, and the page's parts
// are the screen's for tests and callers.
class ListScreen : public QWidget {
    Q_OBJECT
public:
    PageHeader* header() const { return page_->header(); }
    // The header's main action ("New ...").
    QPushButton* newButton() const { return page_->actionButton(); }
    QLineEdit* searchField() const { return page_->searchField(); }
    // The card with the empty state (or the bare empty state); hidden while rows show.
    QWidget* emptyCard() const { return page_->emptyBox(); }
    EmptyState* emptyState() const { return page_->emptyState(); }
    // The empty state's message while it shows, else "".
    QString emptyMessage() const;

protected:
    explicit ListScreen(QWidget* parent = nullptr) : QWidget(parent) {}
    // Makes the screen's page; it fills the screen.
    void setPage(ListPage::Options options);
    // Lists `shown` in `rows`, each row kept by its item's id while
    // `shownOf(item)` is unchanged, or the empty state in their place
    // (ListPage::showRows: `all` items in all).
    template <typename Row, typename Item, typename ShownOf>
    void showItems(LazyRows<Row, Item>* rows, const QList<Item>& shown, qsizetype all, ShownOf shownOf) {
        rows->setItems(shown, [](const Item& item) { return item.id; }, shownOf);
        page_->showRows(shown.size(), all);
    }

    ListPage* page_ = nullptr;
};
