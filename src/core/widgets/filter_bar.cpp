/*
 * Shows one set of filter controls in three forms: a single button, a card or a plain row. The
 * controls are created once, and arrange moves them between the two flow layouts whenever the
 * width, the options or the open state change. User input leaves through the callbacks in the
 * options, and new filter values come back through setOptions, which refills the people, renews
 * the texts and arranges again, in that order. The search text is the exception: it lives in the
 * field and is not overwritten by new options.
 */
#include "core/widgets/filter_bar.h"

#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/widgets/app_card.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A drop-down with a person icon in front of its text.
class PersonSelector final : public QComboBox {
public:
    explicit PersonSelector(QWidget* parent) : QComboBox(parent) {
        // The icon painted below covers x 12 to 30, so a padding of 38 leaves 8 pixels between it
        // and the text.
        setStyleSheet(u"QComboBox { padding-left: 38px; }"_s);
        // The size hint follows the minimum length of 8 characters, so a long name does not widen
        // the selector.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(8);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter p(this);
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        ui::paintSymbol(p, QRectF(12, (height() - 18) / 2.0, 18, 18), u"person"_s,
                        isEnabled() ? s.onSurfaceVariant : ui::withOpacity(s.onSurface, 0.38), 18);
    }
};

}  // namespace

// options_ is declared before open_, so open_ can read it after the move. Active filters also open
// the bar, so that they start out visible on a narrow width.
FilterBar::FilterBar(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), watcher_(container), options_(std::move(options)),
      open_(options_.initiallyOpen || options_.hasActiveFilters) {

    search_ = new QLineEdit(options_.initialQuery, this);
    search_->setClearButtonEnabled(false);
    search_->addAction(ui::symbolIcon(u"search"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The callback is copied before the call because its handler may call setOptions, which
        // replaces options_ while the callback is still running. The other handlers do the same.
        if (auto changed = options_.onQueryChanged) changed(text);
    });
    person_ = new PersonSelector(this);
    // activated reports choices by the user only, so selecting an entry in code does not call
    // back.
    connect(person_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = person_->itemData(index);
        // The entry for all people carries no data and is reported as no value; a name entry
        // carries its name.
        std::optional<QString> chosen = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
        if (auto changed = options_.onPersonChanged) changed(chosen);
    });
    folded_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"filter_list"_s, 17, this);
    connect(folded_, &QPushButton::clicked, this, [this] { setOpen(true); });
    clear_ = ui::makeButton(ui::ButtonVariant::text, {}, u"close"_s, 16, this);
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (auto clear = options_.onClear) clear();
    });
    foldUp_ = ui::makeButton(ui::ButtonVariant::text, {}, u"expand_less"_s, 18, this);
    connect(foldUp_, &QPushButton::clicked, this, [this] { setOpen(false); });

    caption_ = new QWidget(this);
    auto* captionRow = new QHBoxLayout(caption_);
    captionRow->setContentsMargins(0, 0, 4, 0);
    captionRow->setSpacing(0);
    captionRow->addWidget(new ui::IconView(u"filter_list"_s, 16, ui::ColorRole::onSurfaceVariant, caption_));
    captionRow->addSpacing(6);
    captionText_ = new ui::Text({}, ui::TextRole::labelSmall, caption_);
    captionText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    captionText_->setUpperCase(true);
    captionRow->addWidget(captionText_);
    // With the height of the search field, the caption lines up with the fields beside it.
    caption_->setFixedHeight(search_->sizeHint().height());

    cardContent_ = new QWidget();
    cardFlow_ = new ui::FlowLayout(cardContent_, 12, 8);
    card_ = new AppCard({.child = cardContent_, .insets = QMargins(12, 12, 12, 12)}, this);
    row_ = new QWidget(this);
    rowFlow_ = new ui::FlowLayout(row_, 8, 8);

    // Of these three children arrange shows exactly one at a time.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(folded_, 0, Qt::AlignLeft);
    stack->addWidget(card_);
    stack->addWidget(row_);

    // The people come first because retext rewrites entry 0, which must exist by then.
    fillPeople();
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    arrange();
}

void FilterBar::setOptions(Options options) {
    // The text typed so far replaces the incoming initialQuery, and the field itself is left
    // alone, so the cursor stays where it is.
    const QString query = search_->text();
    options_ = std::move(options);
    options_.initialQuery = query;
    fillPeople();
    retext();
    arrange();
}

void FilterBar::setOpen(bool open) {
    open_ = open;
    arrange();
}

// Rebuilds the entries with the one for all people at index 0. For the people A and B with B
// selected, findData gives 2; a selected name that is not in the list falls back to 0. Signals are
// blocked so that the rebuild does not look like a change of selection.
void FilterBar::fillPeople() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    QSignalBlocker block(person_);
    person_->clear();
    person_->addItem(l10n.pick(u"Alle Personen"_s, u"All people"_s, u"Të gjithë personat"_s));
    for (const QString& name : options_.people) person_->addItem(name, name);
    int index = 0;
    if (options_.selectedPerson) {
        const int found = person_->findData(*options_.selectedPerson);
        if (found >= 0) index = found;
    }
    person_->setCurrentIndex(index);
}

void FilterBar::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    search_->setPlaceholderText(options_.hint);
    search_->setAccessibleName(options_.hint);
    // Only the text of entry 0 is replaced, which keeps the current selection through a language
    // change.
    person_->setItemText(0, l10n.pick(u"Alle Personen"_s, u"All people"_s, u"Të gjithë personat"_s));
    person_->setAccessibleName(person_->itemText(0));
    folded_->setText(options_.hasActiveFilters ? l10n.pick(u"Filter aktiv"_s, u"Filters active"_s, u"Filtra aktivë"_s)
                                               : l10n.pick(u"Filter"_s, u"Filters"_s, u"Filtrat"_s));
    folded_->setAccessibleName(folded_->text());
    captionText_->setText(l10n.pick(u"Filter"_s, u"Filters"_s, u"Filtrat"_s));
    foldUp_->setText(l10n.pick(u"Filter"_s, u"Filters"_s, u"Filtrat"_s));
    foldUp_->setAccessibleName(foldUp_->text());
    clear_->setText(l10n.pick(u"Filter zurücksetzen"_s, u"Clear filters"_s, u"Pastro filtrat"_s));
    clear_->setAccessibleName(clear_->text());
}

// Picks the layout, empties both flows and places the controls again. Inline wins over everything
// else; a narrow bar is folded while closed and a card while open; a wide bar is a card whatever
// open_ says.
void FilterBar::arrange() {
    // An undefined width (before the first layout) counts as wide.
    const bool narrow = width() > 0 && filterBarIsNarrow(double(width()));
    Layout layout;
    if (options_.inlineLayout) layout = Layout::inlineRow;
    else if (narrow && !open_) layout = Layout::folded;
    else layout = Layout::card;
    layout_ = layout;

    for (ui::FlowLayout* flow : {cardFlow_, rowFlow_})
        while (QLayoutItem* item = flow->takeAt(0)) delete item;
    // Only what is not placed again is hidden: hiding the search field would
    // take the focus from it while the user types.
    QList<QWidget*> before{search_, person_, caption_, clear_, foldUp_};
    // This must run before extra_ takes the new value, so that a replaced extra widget is hidden.
    // One that was deleted meanwhile reads as null through the QPointer.
    if (extra_) before.append(extra_);
    QList<QWidget*> placed;
    const auto hideUnplaced = [&before, &placed] {
        for (QWidget* w : before)
            if (!placed.contains(w)) w->hide();
    };
    extra_ = options_.extra;

    folded_->setVisible(layout == Layout::folded);
    card_->setVisible(layout == Layout::card);
    row_->setVisible(layout == Layout::inlineRow);
    if (layout == Layout::folded) {
        // A newly passed extra widget is not in the list of earlier ones, so it is hidden
        // separately.
        if (extra_) extra_->hide();
        hideUnplaced();
        updateGeometry();
        return;
    }
    const bool hasPeople = !options_.people.isEmpty();
    auto add = [&placed](ui::FlowLayout* flow, QWidget* w) {
        flow->addWidget(w);
        // Undoes the hiding from an earlier layout in which the control had no place.
        w->show();
        placed.append(w);
    };
    if (layout == Layout::inlineRow) {
        ui::FlowLayout::setFillsLine(search_, false);
        ui::FlowLayout::setFillsLine(person_, false);
        search_->setFixedWidth(280);
        person_->setFixedWidth(220);
        add(rowFlow_, search_);
        if (hasPeople) add(rowFlow_, person_);
        if (extra_) add(rowFlow_, extra_);
        if (options_.hasActiveFilters) add(rowFlow_, clear_);
    } else {
        // Narrow: the fields take whole lines of the card.
        for (QWidget* field : {static_cast<QWidget*>(search_), static_cast<QWidget*>(person_)}) {
            ui::FlowLayout::setFillsLine(field, narrow);
            if (narrow) {
                // Lifts the fixed width that a wide or inline pass left on the field, so that it
                // can stretch over the line.
                field->setMinimumWidth(120);
                field->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
        if (!narrow) {
            search_->setFixedWidth(320);
            person_->setFixedWidth(240);
        }
        add(cardFlow_, caption_);
        add(cardFlow_, search_);
        if (hasPeople) add(cardFlow_, person_);
        if (extra_) add(cardFlow_, extra_);
        if (options_.hasActiveFilters) add(cardFlow_, clear_);
        // Only a narrow card can fold, so only there is the button for it offered.
        if (narrow) add(cardFlow_, foldUp_);
    }
    hideUnplaced();
    updateGeometry();
}

void FilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Placing the controls can change the height; reacting to the width alone keeps that from
    // starting another pass.
    if (event->oldSize().width() != event->size().width()) arrange();
}
