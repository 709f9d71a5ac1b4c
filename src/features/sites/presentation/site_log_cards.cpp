/*
 * Shows the rows of a site as a column of cards that are created as needed. New entries, delivered
 * columns and a delivered language all end in SiteLogCards::refresh(), which passes the rows to
 * LazyRows; its make and refit callbacks then hand each card its row through EntryCard::setEntry.
 * The card compares the row with what it already shows and rebuilds its boxes and pills only on a
 * difference. Actions run the other way: a tap or a menu item calls the matching SiteLogActions
 * callback with the row the card holds at that moment.
 */
#include "features/sites/presentation/site_log_cards.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "features/columns/data/providers.h"
#include "features/entries/presentation/photo_grid.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using site_log_detail::EntryCard;

QString shiftLine(const AppL10n& l10n, const WorkerShift& shift, bool withWorked) {
    // The number is filled in after the language is picked, so each translation sets its own
    // spacing and unit.
    const QString pause = AppL10n::fill(l10n.pick(u"{n} Min."_s, u"{n}min"_s, u"{n} min"_s),
                                        {{u"n", QString::number(shift.breakMinutes)}});
    QString line = asClockTime(shift.startMinutes) + u"–"_s + asClockTime(shift.endMinutes) + u"  ·  "_s +
                   l10n.pick(u"Pause"_s, u"Break"_s, u"Pushimi"_s) + u" "_s + pause;
    if (withWorked) line += u"  ·  "_s + formatHoursMinutes(shift.workedMinutes(), l10n);
    return line;
}

// Walks the columns and not the stored values, so the result follows the column order, and a value
// whose column id is not in the list is left out.
QList<VisibleCustomValue> visibleCustomValues(const WorkEntry& entry, const QList<CustomColumn>& columns) {
    QList<VisibleCustomValue> out;
    for (const CustomColumn& column : columns) {
        const auto found = entry.customValues.constFind(column.id);
        // The end check comes first because the iterator must not be dereferenced there. Trimming
        // only decides whether the value shows: "  " is skipped, while " A " is kept with its
        // spaces.
        if (found == entry.customValues.constEnd() || found->trimmed().isEmpty()) continue;
        out.append({column.label, *found});
    }
    return out;
}

namespace {

// The 46 x 46 tile with the day of the month.
class DayBadge final : public QWidget {
public:
    // The colours and the font are read from the theme on each paint, so a theme change needs no
    // more than a repaint.
    explicit DayBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(46, 46);
        ui::onThemeChanged(this, [this] { update(); });
    }
    void setDay(const QString& day) {
        day_ = day;
        update();
    }
    QString day() const { return day_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& theme = ui::Theme::of();
        p.setPen(Qt::NoPen);
        p.setBrush(theme.colorScheme.primaryContainer);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(theme.colorScheme.onPrimaryContainer);
        p.setFont(MonoTextStyle::monoStrong(theme.textTheme).withSize(18).withWeight(700).font());
        p.drawText(rect(), Qt::AlignCenter, day_);
    }

private:
    QString day_;
};

// A rounded box on the card's surface, for one shift.
class ShiftBox final : public QWidget {
public:
    explicit ShiftBox(QWidget* parent = nullptr) : QWidget(parent) {
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& s = ui::Theme::of().colorScheme;
        p.setPen(QPen(s.outlineVariant, 1));
        p.setBrush(s.surfaceContainerLow);
        // A pen 1 wide is centred on its path, so the path is moved in by half a pixel. In a box
        // 100 wide it runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100; on the
        // bare rect half of the line would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Whether two versions of a row show the same on a card (the author and the time of the last
// change are not shown).
bool sameOnCard(const WorkEntry& a, const WorkEntry& b) {
    // The shift counts are compared here so that the loop can index both lists with the same i.
    // Custom values are not compared: setEntry checks the visible ones itself, since they also
    // depend on the columns. A new field that the card shows must be added here, or its changes
    // will not appear.
    if (a.id != b.id || a.date != b.date || a.description != b.description || a.photos != b.photos ||
        a.shifts.size() != b.shifts.size())
        return false;
    for (qsizetype i = 0; i < a.shifts.size(); ++i) {
        const WorkerShift& x = a.shifts[i];
        const WorkerShift& y = b.shifts[i];
        if (x.workerName != y.workerName || x.startMinutes != y.startMinutes || x.endMinutes != y.endMinutes ||
            x.breakMinutes != y.breakMinutes || x.note != y.note)
            return false;
    }
    return true;
}

// The font is built from the theme's text styles, so it is set once now and again on each theme
// change.
void setMono(ui::Text* text, int weight) {
    auto apply = [text, weight] {
        text->setFont(MonoTextStyle::mono(ui::Theme::of().textTheme).withWeight(weight).font());
    };
    apply();
    ui::onThemeChanged(text, apply);
}

}  // namespace

// Builds the fixed frame with empty texts; setEntry fills it. The actions are copied, but the
// container is kept by reference and must outlive the card.
EntryCard::EntryCard(state::ProviderContainer& container, const SiteLogActions& actions, QWidget* parent)
    : AppCard({.insets = {16, 16, 16, 16}, .radius = 16}, parent), container_(container), actions_(actions) {
    // Calling an empty std::function throws, so an action that was not set is skipped. The handler
    // reads entry_ when tapped, so it needs no reconnecting when the card gets another row.
    setOnTap([this] {
        if (actions_.open) actions_.open(entry_);
    });
    auto* column = contentLayout();
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* badge = new DayBadge(this);
    head->addWidget(badge);
    // This label stays hidden and in no layout. It holds the day as text for day(), while the
    // badge paints its own copy.
    day_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    day_->hide();
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    weekday_ = new ui::Text({}, ui::TextRole::titleSmall, this);
    date_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    date_->setColorRole(ui::ColorRole::onSurfaceVariant);
    names->addWidget(weekday_);
    names->addWidget(date_);
    head->addLayout(names, 1);
    total_ = new AppPill({.icon = u"schedule"_s, .tone = PillTone::success, .mono = true}, this);
    head->addWidget(total_);
    menu_ = ui::makeIconButton(u"more_vert"_s, {}, this);
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto* menu = new QMenu(menu_);
    menu_->setMenu(menu);
    head->addWidget(menu_);
    column->addLayout(head);
    // The menu is filled each time it opens, so its labels follow the current language. Without
    // the clear() the three actions would be added again at every opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const AppL10n l10n = container_.read(appL10nProvider);
        menu->clear();
        auto add = [&](const QString& icon, const QString& label, ui::ColorRole role, auto&& run) {
            auto* action = menu->addAction(ui::symbolIcon(icon, role), label);
            connect(action, &QAction::triggered, this, run);
        };
        add(u"edit"_s, l10n.pick(u"Zeile bearbeiten"_s, u"Edit row"_s, u"Ndrysho rreshtin"_s),
            ui::ColorRole::onSurfaceVariant, [this] {
                if (actions_.edit) actions_.edit(entry_);
            });
        add(u"content_copy"_s, l10n.pick(u"Zeile duplizieren"_s, u"Duplicate row"_s, u"Dyfisho rreshtin"_s),
            ui::ColorRole::onSurfaceVariant, [this] {
                if (actions_.duplicate) actions_.duplicate(entry_);
            });
        add(u"delete"_s, l10n.pick(u"Zeile löschen"_s, u"Delete row"_s, u"Fshi rreshtin"_s), ui::ColorRole::error,
            [this] {
                if (actions_.remove) actions_.remove(entry_);
            });
    });
    // setEntry finds the badge by this name, so the two strings must stay the same.
    badge->setObjectName(u"dayBadge"_s);

    shiftsBox_ = new QWidget(this);
    shifts_ = new QVBoxLayout(shiftsBox_);
    shifts_->setContentsMargins(0, 0, 0, 0);
    shifts_->setSpacing(8);
    column->addWidget(shiftsBox_);

    descriptionRow_ = new QWidget(this);
    auto* descriptionLine = new QHBoxLayout(descriptionRow_);
    descriptionLine->setContentsMargins(0, 0, 0, 0);
    descriptionLine->setSpacing(8);
    descriptionLine->addWidget(new ui::IconView(u"notes"_s, 18, ui::ColorRole::onSurfaceVariant, descriptionRow_), 0,
                               Qt::AlignTop);
    description_ = new ui::Text({}, ui::TextRole::bodyMedium, descriptionRow_);
    description_->setWordWrap(true);
    descriptionLine->addWidget(description_, 1);
    column->addWidget(descriptionRow_);

    pillsBox_ = new QWidget(this);
    pills_ = new ui::FlowLayout(pillsBox_, 8, 8);
    column->addWidget(pillsBox_);

    photos_ = new PhotoGrid(container, {.tileSize = 64}, this);
    column->addWidget(photos_);
}

// Fills the card from the row, or only stores the row when nothing visible differs. The language
// counts as part of what is shown, because dates, durations and pause texts are formatted with it.
void EntryCard::setEntry(const WorkEntry& entry, const QList<CustomColumn>& columns, const AppL10n& l10n) {
    QList<VisibleCustomValue> values = visibleCustomValues(entry, columns);
    // The list comes again after every write anywhere and whenever the columns or the language
    // are delivered: a card whose row shows the same keeps its widgets.
    const bool same = filled_ && language_ == l10n.localeName() && values == shownValues_ && sameOnCard(entry_, entry);
    // The row is stored even when the card looks the same, since the actions pass entry_ on and
    // fields that are not shown may have changed. It has to follow the comparison above, which
    // needs the old row.
    entry_ = entry;
    if (same) return;
    // Until this is set the row never counts as unchanged; otherwise a first row equal to a
    // default WorkEntry could leave the labels unfilled.
    filled_ = true;
    language_ = l10n.localeName();
    shownValues_ = values;
    const QString day = QString::number(entry.date.day());
    // DayBadge is local to this source and has no Q_OBJECT, so it is looked up as a plain QWidget
    // and cast statically. The cast holds only while that name belongs to a DayBadge.
    static_cast<DayBadge*>(findChild<QWidget*>(u"dayBadge"_s))->setDay(day);
    day_->setText(day);
    weekday_->setText(weekdayName(l10n, entry.date));
    date_->setText(formatShortDate(l10n, entry.date));
    total_->setLabel(formatHoursMinutes(entry.totalMinutes(), l10n));
    menu_->setToolTip(l10n.pick(u"Zeile bearbeiten"_s, u"Edit row"_s, u"Ndrysho rreshtin"_s));
    menu_->setAccessibleName(menu_->toolTip());
    // Built from the two labels, so it must come after their texts are set.
    setAccessibleName(weekday_->sourceText() + u", "_s + date_->sourceText());

    // One box per shift; the boxes are few and rebuilt with the row.
    while (auto* item = shifts_->takeAt(0)) {
        // takeAt hands over the layout item, and deleting that item does not delete its widget, so
        // both are deleted. takeAt returns null once the layout is empty, which ends the loop.
        delete item->widget();
        delete item;
    }
    for (const WorkerShift& shift : entry.shifts) {
        auto* box = new ShiftBox(shiftsBox_);
        // The object names given to the labels in this box are the keys by which shiftTexts()
        // reads them back.
        box->setObjectName(u"shiftBox"_s);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* name = new ui::Text(shift.workerName, ui::TextRole::titleSmall, box);
        name->setElide(true);
        name->setObjectName(u"shiftName"_s);
        top->addWidget(name, 1);
        auto* worked = new ui::Text(formatHoursMinutes(shift.workedMinutes(), l10n), ui::TextRole::bodyMedium, box);
        worked->setObjectName(u"shiftWorked"_s);
        setMono(worked, 700);
        top->addWidget(worked);
        lines->addLayout(top);
        auto* times = new ui::Text(shiftLine(l10n, shift, false), ui::TextRole::bodySmall, box);
        times->setObjectName(u"shiftTimes"_s);
        setMono(times, 400);
        times->setColorRole(ui::ColorRole::onSurfaceVariant);
        lines->addWidget(times);
        // A blank note gets no label at all, and shiftTexts() then reports an empty string for it.
        if (!shift.note.trimmed().isEmpty()) {
            auto* note = new ui::Text(shift.note, ui::TextRole::bodySmall, box);
            note->setObjectName(u"shiftNote"_s);
            note->setWordWrap(true);
            lines->addWidget(note);
        }
        shifts_->addWidget(box);
    }
    // An empty section is hidden as a whole, so the column leaves no gap for it. The description,
    // the pills and the photos are handled the same way.
    shiftsBox_->setVisible(!entry.shifts.isEmpty());

    description_->setText(entry.description);
    descriptionRow_->setVisible(!entry.description.trimmed().isEmpty());

    while (auto* item = pills_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& value : values) pills_->addWidget(new AppPill({.label = value.label + u": "_s + value.value}));
    pillsBox_->setVisible(!values.isEmpty());

    photos_->setPhotos(entry.photos);
    photos_->setVisible(!entry.photos.isEmpty());
}

QString EntryCard::day() const { return day_->sourceText(); }
QString EntryCard::weekdayAndDate() const { return weekday_->sourceText() + u", "_s + date_->sourceText(); }
QString EntryCard::total() const { return total_->label(); }
// isHidden() reflects the row's own setVisible call, so the answer is right even while the card
// itself is not on screen, where isVisible() would be false.
QString EntryCard::description() const { return descriptionRow_->isHidden() ? QString() : description_->sourceText(); }

// Reads the texts from the labels and not from entry_, so it reports what was really built. Each
// shift gives four strings in a fixed order.
QList<QStringList> EntryCard::shiftTexts() const {
    QList<QStringList> out;
    for (int i = 0; i < shifts_->count(); ++i) {
        QWidget* box = shifts_->itemAt(i)->widget();
        auto text = [box](const QString& name) {
            auto* t = box->findChild<ui::Text*>(name);
            return t ? t->sourceText() : QString();
        };
        out << QStringList{text(u"shiftName"_s), text(u"shiftWorked"_s), text(u"shiftTimes"_s), text(u"shiftNote"_s)};
    }
    return out;
}

QStringList EntryCard::customPills() const {
    QStringList out;
    for (int i = 0; i < pills_->count(); ++i)
        if (auto* pill = qobject_cast<AppPill*>(pills_->itemAt(i)->widget())) out << pill->label();
    return out;
}

// ---------------------------------------------------------------------------

SiteLogCards::SiteLogCards(state::ProviderContainer& container, SiteLogActions actions, QWidget* parent)
    : QWidget(parent), watcher_(container), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Created before the watches below, because their callbacks reach cards_ through refresh().
    // Both callbacks read columns_ and the language when they run, so a card that is built late,
    // on scrolling, gets the current ones.
    cards_ = new LazyRows<EntryCard, WorkEntry>(
        {.make =
             [this](const WorkEntry& entry, QWidget* parent) {
                 auto* card = new EntryCard(watcher_.container(), actions_, parent);
                 card->setEntry(entry, columns_, watcher_.read(appL10nProvider));
                 return card;
             },
         .refit = [this](EntryCard* card,
                         const WorkEntry& entry) { card->setEntry(entry, columns_, watcher_.read(appL10nProvider)); },
         .spacing = 12},
        this);
    column->addWidget(cards_);
    // The columns are stored before the refresh because the cards read columns_ while they are
    // refitted. With no value to use, the list falls back to empty and the cards show no custom
    // pills.
    watcher_.watch(customColumnsStreamProvider, [this](const state::AsyncValue<QList<CustomColumn>>& v) {
        columns_ = v.valueOr({});
        refresh();
    });
    // The delivered language is not kept; the make and refit callbacks read it from the provider
    // again.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { refresh(); });
}

void SiteLogCards::setEntries(const QList<WorkEntry>& entries) {
    entries_ = entries;
    refresh();
}

QList<EntryCard*> SiteLogCards::cards() const { return cards_->rows(); }
int SiteLogCards::entryCount() const { return cards_->count(); }
EntryCard* SiteLogCards::revealCard(int index) { return cards_->reveal(index); }

void SiteLogCards::refresh() {
    // Every refresh hands the existing cards their row again; a card keeps
    // its widgets where what it shows is unchanged.
    const QString generation = QString::number(++generation_);
    // The id ties a card to its row across lists. The second function gives all rows one new value
    // per refresh, say "4" and then "5", so that existing cards are refitted even when their row
    // is the same and only the columns or the language changed. setEntry then sorts out which
    // cards really need a rebuild.
    cards_->setItems(entries_, [](const WorkEntry& entry) { return entry.id; },
                     [&generation](const WorkEntry&) { return generation; });
}
