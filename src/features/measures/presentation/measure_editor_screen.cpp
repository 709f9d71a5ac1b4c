/*
 * Lets the user edit one measure sheet as cards or view it as a table, with photos and measuring
 * lines. The working copy lives in measureEditorProvider under key_: fields call editor(), which
 * changes that copy, and render brings the new copy to the visible view, the total and the photo
 * grid. fixKey must run before editor() is used; a new sheet gets its key at once, a stored one
 * when the list has been read. Name and description go from the copy to their fields only at first
 * and after reloadFrom. Saving goes through frame_.
 */
#include "features/measures/presentation/measure_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/add_photo_tile.h"
#include "core/widgets/decimal_filter.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/item_cards.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/mono_figure.h"
#include "core/widgets/number_input.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/measures/data/providers.h"
#include "features/measures/presentation/widgets/photo_annotator.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QActionGroup>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// The unit is part of the label, so the number beside it is shown without one. The cards' fields,
// their menus and the table all take the label from here.
QString dimensionLabel(const AppL10n& l, MeasureDimension dimension) {
    switch (dimension) {
    case MeasureDimension::length: return l.pick(u"Länge (m)"_s, u"Length (m)"_s, u"Gjatësia (m)"_s);
    case MeasureDimension::width: return l.pick(u"Breite (m)"_s, u"Width (m)"_s, u"Gjerësia (m)"_s);
    case MeasureDimension::height: return l.pick(u"Höhe (m)"_s, u"Height (m)"_s, u"Lartësia (m)"_s);
    }
    return {};
}

namespace {

// What the editor writes of a sheet, to tell whether the stored one changed
// since it was loaded: its row, surfaces, photos and their lines.
QJsonObject editedForm(const MeasureSheet& sheet) {
    // toRow trims the name, so sheets that differ only in spaces around it give the same form.
    QJsonObject form = sheet.toRow();
    QJsonArray items;
    // The index stands in for the stored position, so the same surfaces in another order give a
    // different form.
    for (qsizetype i = 0; i < sheet.items.size(); ++i) items.append(sheet.items[i].toRow(sheet.id, static_cast<int>(i)));
    QList<Attachment> attachments;
    QJsonArray lines;
    for (const MeasurePhoto& photo : sheet.photos) {
        attachments.append(photo.attachment);
        // Lines go into one flat list; each row carries its photo's id, which keeps the lines of
        // different photos apart.
        for (const MeasureLine& line : photo.lines) lines.append(line.toRow(photo.id()));
    }
    form.insert(u"items"_s, items);
    form.insert(u"photos"_s, storedPhotosForm(attachments));
    form.insert(u"lines"_s, lines);
    return form;
}

QString surfaceText(const AppL10n& l) { return l.pick(u"Fläche"_s, u"Area"_s, u"Sipërfaqja"_s); }

// A side as the card shows it when it is made: empty for 0.
QString sideText(double value) { return value == 0 ? QString() : numberText(value); }


}  // namespace

namespace {

MonoFigure* monoText(bool strong, QWidget* parent) { return new MonoFigure(strong, parent); }

void setTip(QWidget* w, const QString& text) {
    w->setToolTip(text);
    w->setAccessibleName(text);
}

}  // namespace

namespace measure_editor_detail {

double parseSide(const QString& text) { return readTypedNumber(text).value; }

// Shows one side of a surface: caption, number and a menu to choose what the side is called. The
// caption and the menu entries have no text until setDimension runs, which ItemCard::setItem does
// for both sides.
SideField::SideField(const QString& text, MeasureDimension dimension,
                     std::function<void(MeasureDimension)> onDimension, std::function<void(double)> onValue,
                     QWidget* parent)
    : QWidget(parent), dimension_(dimension), onDimension_(std::move(onDimension)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = fieldCaption(this, ui::TextRole::labelMedium);
    column->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    input_ = new NumberInput(this);
    edit_ = input_->edit();
    edit_->setObjectName(u"sideField"_s);
    edit_->setValidator(new DecimalFilter(edit_, true));
    // Set before valueEdited is connected at the end, so the starting text can't come back as an
    // edit.
    input_->setText(text);
    edit_->setMinimumWidth(80);
    // The app's style sheet sets the fields' font: the family is changed there too.
    const auto restyle = [e = edit_] {
        const ui::TextStyle mono = MonoTextStyle::mono(ui::Theme::of().textTheme);
        e->setStyleSheet(u"QLineEdit { font-family: \"%1\"; font-size: %2px; }"_s.arg(mono.family).arg(mono.size));
    };
    restyle();
    ui::onThemeChanged(edit_, restyle);
    row->addWidget(input_, 1);
    menuButton_ = ui::makeIconButton(u"arrow_drop_down"_s, {}, this);
    menuButton_->setObjectName(u"dimensionButton"_s);
    menu_ = new QMenu(menuButton_);
    // A QActionGroup is exclusive by default: checking one dimension unchecks the others.
    auto* group = new QActionGroup(menu_);
    for (MeasureDimension d : {MeasureDimension::length, MeasureDimension::width, MeasureDimension::height}) {
        // Added without text; setDimension fills the entries by index, so both lists must name the
        // dimensions in the same order.
        QAction* action = menu_->addAction(QString());
        action->setCheckable(true);
        group->addAction(action);
        // Queued: the choice replaces the working copy, which updates this field.
        connect(action, &QAction::triggered, this, [this, d] { onDimension_(d); }, Qt::QueuedConnection);
    }
    menuButton_->setMenu(menu_);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    row->addWidget(menuButton_, 0, Qt::AlignTop);
    column->addLayout(row);
    connect(input_, &NumberInput::valueEdited, this, [onValue = std::move(onValue)](double v) { onValue(v); });
}

// Brings the caption, menu and accessible texts up to date in the given language. The number
// itself isn't written, which lets this run while someone types in the field.
void SideField::setDimension(MeasureDimension dimension, const AppL10n& l10n) {
    dimension_ = dimension;
    const QString label = dimensionLabel(l10n, dimension);
    label_->setText(label);
    edit_->setAccessibleName(label);
    input_->setL10n(l10n);
    setTip(menuButton_, label);
    const MeasureDimension all[] = {MeasureDimension::length, MeasureDimension::width, MeasureDimension::height};
    const QList<QAction*> actions = menu_->actions();
    // The actions come in the order the constructor added them. setChecked emits toggled but not
    // triggered, so marking the present dimension doesn't call onDimension_ again.
    for (int i = 0; i < 3; ++i) {
        actions[i]->setText(dimensionLabel(l10n, all[i]));
        actions[i]->setChecked(all[i] == dimension);
    }
}

QString SideField::labelText() const { return label_->sourceText(); }

// One surface as a card. Each edit sends a whole MeasureItem: a copy of item_ with the one changed
// field. The label and the numbers are filled in here once and afterwards belong to the user's
// typing.
ItemCard::ItemCard(const MeasureItem& item, std::function<void(const MeasureItem&)> onChange,
                   std::function<void()> onRemove, QWidget* parent)
    : NumberedCard(parent), item_(item), onChange_(std::move(onChange)) {
    setObjectName(u"measureItemCard"_s);
    QVBoxLayout* column = body();
    titleField()->setText(item.label);
    titleField()->setObjectName(u"itemLabel"_s);
    removeButton()->setObjectName(u"removeItem"_s);

    auto* sides = new QHBoxLayout;
    sides->setSpacing(10);
    // The lambdas read item_ when they run, not the constructor's item. With a surface of 2 × 3,
    // typing 4 in the first field sends 4 × 3; setItem then stores that, so a later 5 in the
    // second field sends 4 × 5 rather than 2 × 5.
    first_ = new SideField(
        sideText(item.lengthM), item.firstDimension,
        [this](MeasureDimension d) { onChange_(item_.copyWith({.firstDimension = d})); },
        [this](double v) { onChange_(item_.copyWith({.lengthM = v})); }, this);
    second_ = new SideField(
        sideText(item.heightM), item.secondDimension,
        [this](MeasureDimension d) { onChange_(item_.copyWith({.secondDimension = d})); },
        [this](double v) { onChange_(item_.copyWith({.heightM = v})); }, this);
    auto* times = new ui::Text(u"×"_s, ui::TextRole::titleMedium, this);
    times->setColorRole(ui::ColorRole::onSurfaceVariant);
    times->setContentsMargins(0, 0, 0, 12);  // level with the fields' text
    sides->addWidget(first_, 1);
    sides->addWidget(times, 0, Qt::AlignBottom);
    sides->addWidget(second_, 1);
    column->addLayout(sides);

    area_ = monoText(true, this);
    area_->setObjectName(u"itemArea"_s);
    area_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(area_);

    // Connected after the label was set above, so building a card doesn't count as a change.
    connect(titleField(), &QLineEdit::textChanged, this,
            [this](const QString& t) { onChange_(item_.copyWith({.label = t})); });
    connect(removeButton(), &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
}

// index counts from 0 and the card shows it from 1. The label and side texts are left alone:
// writing them back would turn a half-typed "2." into "2.0" and move the cursor.
void ItemCard::setItem(const MeasureItem& item, int index, bool removable, const AppL10n& l) {
    item_ = item;
    setNumber(index + 1);
    titleField()->setPlaceholderText(surfaceText(l));
    titleField()->setAccessibleName(surfaceText(l));
    removeButton()->setVisible(removable);
    setTip(removeButton(), l.pick(u"Fläche entfernen"_s, u"Remove surface"_s, u"Hiq sipërfaqen"_s));
    first_->setDimension(item.firstDimension, l);
    second_->setDimension(item.secondDimension, l);
    area_->setText(::numberText(item.areaM2()) + u" m²"_s);
}

QString ItemCard::areaText() const { return area_->text(); }

ItemsTable::ItemsTable(QWidget* parent) : QWidget(parent) {
    setObjectName(u"measureItemsTable"_s);
    column_ = new QVBoxLayout(this);
    // One pixel on each side stays free for the border drawn in paintEvent.
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
    ui::onThemeChanged(this, [this] { update(); });
}

// Builds the whole table anew, as it holds no input that could be lost. Per surface, rows_ gets
// the four shown texts in column order: label, first side, second side, area.
void ItemsTable::setItems(const QList<MeasureItem>& items, const AppL10n& l) {
    // takeAt hands over the layout item, which is deleted apart from its widget. The widget goes
    // through deleteLater and lives on until the event loop runs, so it is hidden first to leave
    // the screen at once.
    while (QLayoutItem* it = column_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    rows_.clear();
    const auto makeRow = [this](bool heading) {
        auto* row = new QWidget(this);
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(14, heading ? 10 : 8, 14, heading ? 10 : 8);
        grid->setHorizontalSpacing(12);
        // Each row is a grid of its own, so the same stretch factors, 3:1:1:1, are what lines the
        // columns up.
        for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, c == 0 ? 3 : 1);
        column_->addWidget(row);
        return grid;
    };
    const auto rule = [this] {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setObjectName(u"tableRule"_s);
        line->setStyleSheet(u"background: %1;"_s.arg(ui::Theme::of().colorScheme.outlineVariant.name()));
        column_->addWidget(line);
    };

    QGridLayout* head = makeRow(true);
    const QString measure = l.pick(u"Messung"_s, u"Measurement"_s, u"Matja"_s);
    const QStringList headings{surfaceText(l), measure, measure, u"m²"_s};
    for (int c = 0; c < 4; ++c) {
        auto* t = new ui::Text(headings[c], ui::TextRole::labelMedium);
        t->setColorRole(ui::ColorRole::onSurfaceVariant);
        t->setElide(true);
        if (c == 3) t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(t, 0, c);
    }
    for (const MeasureItem& item : items) {
        rule();
        QGridLayout* grid = makeRow(false);
        const QString label = item.label.isEmpty() ? u"—"_s : item.label;
        auto* name = new ui::Text(label, ui::TextRole::bodyMedium);
        name->setElide(true);
        grid->addWidget(name, 0, 0, Qt::AlignVCenter);
        QStringList cells{label};
        int c = 1;
        // Walks the two sides as pairs of number and dimension; c goes from 1 to 2 and leaves
        // column 3 to the area.
        for (const auto& [value, dimension] :
             {std::pair{item.lengthM, item.firstDimension}, std::pair{item.heightM, item.secondDimension}}) {
            auto* cell = new QWidget;
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            auto* figure = monoText(false, cell);
            figure->setText(numberText(value));
            auto* unit = new ui::Text(dimensionLabel(l, dimension), ui::TextRole::labelSmall, cell);
            unit->setColorRole(ui::ColorRole::onSurfaceVariant);
            unit->setElide(true);
            stack->addWidget(figure);
            stack->addWidget(unit);
            grid->addWidget(cell, 0, c++);
            cells << numberText(value);
        }
        auto* area = monoText(true, nullptr);
        area->setText(numberText(round2(item.lengthM * item.heightM)));
        area->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(area, 0, 3);
        cells << area->text();
        rows_ << cells;
    }
}

void ItemsTable::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(s.outlineVariant, 1));
    p.setBrush(s.surfaceContainerLowest);
    // The half-pixel inset keeps the whole 1-pixel pen inside the widget, so the outline isn't cut
    // off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

}  // namespace measure_editor_detail

using measure_editor_detail::ItemCard;
using measure_editor_detail::ItemsTable;

// Builds the widgets first, then connects them and only then starts watching, because a watched
// value can lead to render or retext, which write to those widgets.
MeasureEditorScreen::MeasureEditorScreen(state::ProviderContainer& container, std::optional<QString> sheetId,
                                         QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      sheetId_(std::move(sheetId)),
      frame_({.storedForm = editedForm,
              .storedList = [this] { return watcher_.container().read(allSheetsProvider).valueOr({}); },
              .reload = [this](const MeasureSheet& stored) { reloadFrom(stored); }}) {
    setObjectName(u"measureEditorScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);

    toggle_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"table_chart"_s, 18);
    toggle_->setObjectName(u"viewToggle"_s);
    toggle_->setEnabled(false);
    notFound_ = new EmptyState({.icon = u"search_off"_s});
    // The onBusy callback uses addPhoto_ and body_, which are created further down, so it must not
    // run before the constructor has got there.
    page_ = new EditorPage(container,
                           {.saveName = u"saveSheet"_s,
                            .actions = {toggle_},
                            .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"measureMonths"_s); },
                            .onSave = [this] { async::spawn(save(), u"saving a sheet failed"_s, u"measures"_s); },
                            .spinner = {.diameter = 26, .stroke = 2.5, .stretchAbove = 1, .stretchBelow = 2},
                            .notFound = notFound_,
                            .onBusy =
                                [this](bool busy) {
                                    addPhoto_->setEnabled(!busy);
                                    // Nothing typed while a save runs could be kept: the saved
                                    // sheet replaces the working copy when it returns.
                                    body_->setEnabled(!busy);
                                }},
                           page);
    frame_.setPage(page_);
    pageColumn->addWidget(page_->header());

    // The form.
    auto* scroll = makeVerticalScroll();
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    // The page frame gives the sides their room; the scroll bar keeps its own.
    column->setContentsMargins(0, 8, 14, 24);
    column->setSpacing(12);

    name_ = new QLineEdit(body_);
    name_->setObjectName(u"sheetName"_s);
    name_->addAction(ui::symbolIcon(u"location_on"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(name_);
    column->addSpacing(8);

    surfacesTitle_ = fieldCaption(body_, ui::TextRole::labelMedium);
    surfacesTitle_->setUpperCase(true);
    column->addWidget(surfacesTitle_);
    auto* cardsBox = new QWidget(body_);
    cardsLayout_ = new QVBoxLayout(cardsBox);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(12);
    column->addWidget(cardsBox);
    table_ = new ItemsTable(body_);
    table_->hide();
    column->addWidget(table_);
    addItem_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18, body_);
    addItem_->setObjectName(u"addItem"_s);
    column->addWidget(addItem_, 0, Qt::AlignLeft);

    // The total box.
    auto* total = new QFrame(body_);
    total->setObjectName(u"totalBox"_s);
    auto* totalRow = new QHBoxLayout(total);
    totalRow->setContentsMargins(16, 14, 16, 14);
    totalRow->setSpacing(10);
    auto* totalIcon = new ui::IconView(u"square_foot"_s, 22, ui::ColorRole::onPrimaryContainer, total);
    totalCaption_ = new ui::Text({}, ui::TextRole::titleSmall, total);
    totalCaption_->setColorRole(ui::ColorRole::onPrimaryContainer);
    totalFigure_ = monoText(true, total);
    totalFigure_->setObjectName(u"totalFigure"_s);
    totalFigure_->setColorRole(ui::ColorRole::onPrimaryContainer);
    totalFigure_->setPixelSize(18);
    totalRow->addWidget(totalIcon);
    totalRow->addWidget(totalCaption_, 1);
    totalRow->addWidget(totalFigure_);
    const auto paintTotal = [total] {
        // The #totalBox selector limits the background to the frame; without it the labels inside
        // would take the style too.
        total->setStyleSheet(u"#totalBox { background: %1; border-radius: 14px; }"_s.arg(
            ui::Theme::of().colorScheme.primaryContainer.name()));
    };
    paintTotal();
    ui::onThemeChanged(total, paintTotal);
    column->addSpacing(4);
    column->addWidget(total);
    column->addSpacing(4);

    description_ = new QPlainTextEdit(body_);
    description_->setObjectName(u"sheetDescription"_s);
    description_->setTabChangesFocus(true);
    {
        const int line = QFontMetrics(description_->font()).lineSpacing();
        // Two to four lines tall plus 20 pixels: with a line spacing of 18 that is 56 to 92.
        description_->setMinimumHeight(2 * line + 20);
        description_->setMaximumHeight(4 * line + 20);
    }
    column->addWidget(description_);
    column->addSpacing(8);

    linesTitle_ = fieldCaption(body_, ui::TextRole::labelMedium);
    linesTitle_->setUpperCase(true);
    linesHint_ = new ui::Text({}, ui::TextRole::bodySmall, body_);
    linesHint_->setColorRole(ui::ColorRole::onSurfaceVariant);
    linesHint_->setWordWrap(true);
    column->addWidget(linesTitle_);
    column->addWidget(linesHint_);
    auto* addPhoto = new AddPhotoTile;
    addPhoto_ = addPhoto;
    photos_ = new PhotoGrid(container,
                            {.onRemove = [this](const Attachment& a) { editor().removePhoto(a.id); },
                             .trailing = addPhoto,
                             .tileSize = 92,
                             .onOpen = [this](int index) { annotate(index); },
                             .badge =
                                 [this](const Attachment& a) {
                                     // Reads sheet_ when the grid asks, so the number of lines is
                                     // that of the latest copy; a photo without lines gets an
                                     // empty text.
                                     for (const MeasurePhoto& p : sheet_.photos)
                                         if (p.id() == a.id && !p.lines.isEmpty())
                                             return QString::number(p.lines.size());
                                     return QString();
                                 }},
                            body_);
    column->addWidget(photos_);
    column->addStretch(1);
    scroll->setWidget(body_);
    page_->setForm(scroll);
    pageColumn->addWidget(page_, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ModulePanel({.body = page, .maxWidth = 900}));

    connect(toggle_, &QPushButton::clicked, this, [this] { setTableMode(!tableMode_); });
    connect(addItem_, &QPushButton::clicked, this, [this] { editor().addItem(); });
    connect(addPhoto, &QAbstractButton::clicked, this,
            [this] { async::spawn(addPhotos(), u"adding photos failed"_s, u"measures"_s); });
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // editor() needs key_, and filled_ is false while render sets the texts, so filling the
        // fields doesn't send them back to the copy halfway through.
        if (key_ && filled_) editor().setName(t);
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (key_ && filled_) editor().setDescription(description_->toPlainText());
    });

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    // Without an id this is a new sheet: its month is today's, and there is no list to wait for.
    if (!sheetId_) {
        const QDate today = QDate::currentDate();
        fixKey({.year = today.year(), .month = today.month()});
        page_->showForm();
        return;
    }
    // Which sheet this is can only be told once the list is there; after that
    // it never changes, whatever the list does. A list that is being read
    // again, or whose last read failed, may hold a copy from before the
    // last save: the editor waits for the list as it is stored now, and a
    // failed read keeps it waiting.
    watcher_.watch(allSheetsProvider, [this](const state::AsyncValue<QList<MeasureSheet>>& value) {
        page_->settle({.ready = value.hasValue() && !value.isLoading() && !value.hasError()}, [&] {
            // The key takes year and month from the stored sheet, so an older sheet is edited in
            // its own month. An id that isn't in the list leaves key_ unset and answers false.
            const std::optional<MeasureSheet> s = listedRecord(value.requireValue(), *sheetId_);
            if (s) fixKey({.year = s->year, .month = s->month, .sheetId = s->id});
            return s.has_value();
        });
    });
}

MeasureEditorScreen::Mode MeasureEditorScreen::mode() const {
    // A failed read keeps the editor waiting.
    return page_->shownAs(Mode::loading, Mode::editing, Mode::notFound, Mode::loading);
}

PageHeader* MeasureEditorScreen::header() const { return page_->header(); }
ui::Text* MeasureEditorScreen::titleText() const { return page_->titleText(); }
QPushButton* MeasureEditorScreen::saveButton() const { return page_->saveButton(); }
bool MeasureEditorScreen::isBusy() const { return page_->isBusy(); }

void MeasureEditorScreen::fixKey(MeasureEditorKey key) {
    // key_ comes first: watching can lead to render, and the cards made there have callbacks that
    // call editor(), which reads key_.
    key_ = std::move(key);
    toggle_->setEnabled(true);
    watcher_.watch(measureEditorProvider(*key_), [this](const MeasureSheet& sheet) { render(sheet); });
}

// Requires key_, which is dereferenced here without a test; the text handlers, addPhotos and save
// test it first. The notifier is looked up on each call instead of being kept.
MeasureEditor& MeasureEditorScreen::editor() {
    return watcher_.container().read(measureEditorProvider(*key_).notifier());
}

void MeasureEditorScreen::render(const MeasureSheet& sheet) {
    // Stored before anything else, because syncCards and the photo badges read sheet_, not the
    // argument.
    sheet_ = sheet;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    if (!filled_) {
        // The texts are taken from the working copy once; later copies come
        // from what is typed here.
        name_->setText(sheet.name);
        description_->setPlainText(sheet.description);
        filled_ = true;
    }
    // Only the visible view is brought up to date; setTableMode fills the other one when it is
    // switched to.
    if (tableMode_) table_->setItems(sheet.items, l10n);
    else syncCards();
    totalFigure_->setText(numberText(sheet.totalArea()) + u" m²"_s);

    QList<QPair<QString, qsizetype>> shown;
    QList<Attachment> attachments;
    for (const MeasurePhoto& p : sheet.photos) {
        // Stands for what is compared of a photo: id and caption, joined by a control character so
        // that "a" with "bc" differs from "ab" with "c", and the line count for the badge.
        shown.append({p.id() + u'\x1f' + p.attachment.caption, p.lines.size()});
        attachments << p.attachment;
    }
    // Leaves the grid alone when none of this has changed, so typing in the name field doesn't set
    // its photos again. Drawing a second line on a photo changes its count from 1 to 2 and does
    // refill the grid.
    if (shown != shownPhotos_) {
        shownPhotos_ = shown;
        photos_->setPhotos(attachments);
    }
}

void MeasureEditorScreen::syncCards() {
    // A card keeps its fields while its surface exists; only its number,
    // dimensions, area and remove button follow the sheet.
    syncItemCards(
        cards_, cardsLayout_, sheet_.items, watcher_.read(appL10nProvider),
        [this](const MeasureItem& changed) { editor().updateItem(changed); },
        [this](const QString& id) { editor().removeItem(id); }, &ItemCard::setItem);
}

void MeasureEditorScreen::setTableMode(bool table) {
    // Set first because retext reads it below for the button's text and icon.
    tableMode_ = table;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    if (table) {
        // The cards go; coming back builds them anew from the working copy.
        cards_.clear(cardsLayout_);
        table_->setItems(sheet_.items, l10n);
    } else {
        syncCards();
    }
    table_->setVisible(table);
    cardsLayout_->parentWidget()->setVisible(!table);
    // The table can't be edited, so adding a surface is offered with the cards only.
    addItem_->setVisible(!table);
    retext(l10n);
}

// The total as one piece of text, such as "Total: 6.26 m²", for the photo annotator; the total box
// shows caption and figure separately.
QString MeasureEditorScreen::totalLabel(const AppL10n& l) const {
    return l.pick(u"Gesamt: "_s, u"Total: "_s, u"Gjithsej: "_s) + numberText(sheet_.totalArea()) + u" m²"_s;
}

QString MeasureEditorScreen::totalText() const { return totalFigure_->text(); }

// Writes the texts that depend on the language or the view. It runs on a language change and after
// a switch between cards and table.
void MeasureEditorScreen::retext(const AppL10n& l) {
    page_->setTexts(l, sheetId_ ? l.pick(u"Berechnung bearbeiten"_s, u"Edit calculation"_s, u"Ndrysho llogaritjen"_s)
                                : l.pick(u"Neue Berechnung"_s, u"New calculation"_s, u"Llogaritje e re"_s));
    // Names the view a click leads to, not the present one.
    const QString toggle = tableMode_ ? l.pick(u"Als Karten anzeigen"_s, u"Show as cards"_s, u"Shfaq si karta"_s)
                                      : l.pick(u"Als Tabelle anzeigen"_s, u"Show as table"_s, u"Shfaq si tabelë"_s);
    toggle_->setText(toggle);
    toggle_->setAccessibleName(toggle);
    ui::setButtonIcon(toggle_, tableMode_ ? u"grid_view"_s : u"table_chart"_s, 18);
    notFound_->setMessage(l.pick(u"Diese Berechnung gibt es nicht mehr."_s, u"This calculation no longer exists."_s,
                                 u"Kjo llogaritje nuk ekziston më."_s));
    const QString name = l.pick(u"Name der Berechnung"_s, u"Name of the calculation"_s, u"Emri i llogaritjes"_s);
    name_->setPlaceholderText(name);
    name_->setAccessibleName(name);
    surfacesTitle_->setText(l.pick(u"Flächen"_s, u"Surfaces"_s, u"Sipërfaqet"_s));
    const QString add = l.pick(u"Weitere Fläche"_s, u"Add surface"_s, u"Shto sipërfaqe"_s);
    addItem_->setText(add);
    addItem_->setAccessibleName(add);
    totalCaption_->setText(l.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s));
    const QString description =
        l.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s);
    description_->setPlaceholderText(description);
    description_->setAccessibleName(description);
    linesTitle_->setText(l.pick(u"Messlinien"_s, u"Measuring lines"_s, u"Vijat matëse"_s));
    linesHint_->setText(l.pick(u"Zwei Punkte auf dem Foto antippen, dann die Messung eintragen."_s,
                               u"Tap two points on the photo, then write the measurement."_s,
                               u"Prekni dy pika mbi foto, pastaj shkruani matjen."_s));
    setTip(addPhoto_, l.pick(u"Foto hinzufügen"_s, u"Add photo"_s, u"Shto foto"_s));
    // Texts such as "Width (m)" are made inside the cards and the table, so these are refreshed
    // too. Before key_ is set there is no sheet to show, and the cards' callbacks would reach
    // editor() without a key.
    if (key_) {
        if (tableMode_) table_->setItems(sheet_.items, l);
        else syncCards();
    }
}

void MeasureEditorScreen::showError() { page_->toast(EditorPage::genericError(watcher_.read(appL10nProvider))); }

// The index is a place in sheet_.photos; render hands the grid the attachments in the same order.
// The bounds check covers an index that doesn't fit the current list.
void MeasureEditorScreen::annotate(int index) {
    if (page_->isBusy() || index < 0 || index >= sheet_.photos.size()) return;
    async::spawn(annotatePhoto(sheet_.photos[index]), u"annotating a photo failed"_s, u"measures"_s);
}

// The photo is taken by value: it stays intact in the coroutine while later copies replace sheet_.
QCoro::Task<void> MeasureEditorScreen::annotatePhoto(MeasurePhoto photo) {
    // The screen can be destroyed while the annotator is open; self is then null, and no member
    // may be touched after the co_await without testing it.
    QPointer<MeasureEditorScreen> self = this;
    const QString badge = totalLabel(watcher_.read(appL10nProvider));
    auto annotating = showPhotoAnnotator(watcher_.container(), this, std::move(photo), badge);
    const std::optional<MeasurePhoto> changed = co_await std::move(annotating);
    if (!self || !changed || !key_) co_return;
    editor().updatePhoto(*changed);
}

// Asks for a source, picks photos and adds them to the working copy. There are two waits, each
// followed by a test of self, as the screen may be gone after either.
QCoro::Task<void> MeasureEditorScreen::addPhotos() {
    QPointer<MeasureEditorScreen> self = this;
    auto asking = askPhotoSource(this);
    const std::optional<PhotoSource> source = co_await std::move(asking);
    if (!self || !source || !key_) co_return;
    auto picking = page_->whileBusy(pickPhotosFor(watcher_.read(photoServiceProvider), *source, u"measures"_s));
    const std::optional<PickedPhotos> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    // A failure shows the message and adds nothing, even if some photos were picked; an empty pick
    // leaves the copy unchanged.
    if (picked->failed) showError();
    else if (!picked->photos.isEmpty()) editor().addPhotos(picked->photos);
}

void MeasureEditorScreen::reloadFrom(const MeasureSheet& stored) {
    // Fresh cards and texts: kept ones would keep what was typed into them.
    cards_.clear(cardsLayout_);
    // Has to be false before reload: the render that follows then takes name and description from
    // the stored sheet, and the text handlers stay quiet while it does.
    filled_ = false;
    editor().reload(stored);
}

QCoro::Task<void> MeasureEditorScreen::save() {
    if (!key_) co_return;
    // Copied into the check below, so it stays valid across the waits and keeps its language even
    // if the app's changes meanwhile.
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // A side that is no usable number is never stored as 0.
    Frame::SaveSteps steps{.check = [this, l10n] { return page_->numbersRead(l10n, this); },
                           .store = [this] { return store(); },
                           .failed = [this] { showError(); },
                           .stored = [this] { watcher_.read(goRouterProvider)->goNamed(u"measureMonths"_s); }};
    // Hands over the sheet as loaded, the base for telling whether the stored one has changed
    // since. The steps carry the rest: checking the typed numbers, writing through store(),
    // showing the error and opening the month list.
    auto saving = frame_.save(this, l10n, editor().loaded(), std::move(steps));
    co_await std::move(saving);
}

// Turns an exception into false after logging it, so the save steps get a plain answer instead of
// a throw.
QCoro::Task<bool> MeasureEditorScreen::store() {
    try {
        auto saving = editor().save();
        co_await std::move(saving);
    } catch (...) {
        devlog::write(u"saving a sheet failed"_s, u"measures"_s, std::current_exception());
        co_return false;
    }
    co_return true;
}
