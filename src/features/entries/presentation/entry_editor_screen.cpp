/*
 * Builds the form for one site-log row and ties it to a draft held in a provider. Handlers call
 * the draft's editor instead of updating other widgets; the watch on the draft then leads back to
 * render(), which refreshes the date, person cards, total and photos. The description, extra
 * fields and a manager's site name are filled when built, then left to the user. For a known site,
 * checkLoaded() waits for the data; startEditing() then makes the draft, the form and the watches,
 * in that order. Saving runs through the frame, which is handed checkForm() and store() as steps.
 */
#include "features/entries/presentation/entry_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/add_photo_tile.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "core/widgets/stored_version_check.h"
#include "features/auth/data/providers.h"
#include "features/columns/data/providers.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/data/providers.h"
#include "features/entries/presentation/entry_form_fields.h"
#include "features/entries/presentation/person_card.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/sites/data/providers.h"
#include "features/sites/data/site_names.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/sentence_capitals.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the editor writes of a row, to tell whether the stored one changed
// since it was loaded: its row, shifts and photos.
QJsonObject editedForm(const WorkEntry& row) {
    QJsonObject form = row.toRow(std::nullopt);
    QJsonArray shifts;
    // A JSON array keeps its order, so the same shifts in another order give a different form.
    for (qsizetype i = 0; i < row.shifts.size(); ++i) shifts.append(row.shifts[i].toRow(row.id, static_cast<int>(i)));
    form.insert(u"shifts"_s, shifts);
    form.insert(u"photos"_s, storedPhotosForm(row.photos));
    return form;
}

}  // namespace

namespace entry_editor_detail {

// An icon and an upper-cased label above a part of the form.
class FieldLabel final : public QWidget {
public:
    FieldLabel(const QString& icon, QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new ui::IconView(icon, 16, ui::ColorRole::onSurfaceVariant, this));
        text_ = new ui::Text({}, ui::TextRole::labelMedium, this);
        text_->setColorRole(ui::ColorRole::onSurfaceVariant);
        text_->setWeightOverride(600);
        text_->setUpperCase(true);
        row->addWidget(text_, 1);
    }
    // The label is made empty; retext() fills it and calls this again when the language changes.
    void setText(const QString& text) { text_->setText(text); }
    // Gives back the source text, which retext() reuses as the accessible name of the field below
    // the label.
    QString text() const { return text_->sourceText(); }

private:
    ui::Text* text_;
};

// One of the firm's extra columns: its label above a field that passes on
// every change as typed. Number columns take digits and one decimal mark.
class CustomColumnField final : public CaptionedField<QLineEdit> {
public:
    CustomColumnField(const CustomColumn& column, const QString& initial, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr)
        : CaptionedField(new QLineEdit(initial), parent), column_(column) {
        edit()->setObjectName(u"customValue"_s);
        edit()->setMinimumHeight(44);
        // textEdited fires for typing but not for setText(), so only the user's own changes reach
        // the draft.
        connect(edit(), &QLineEdit::textEdited, this, [onChanged](const QString& text) { onChanged(text); });
        setColumn(column);
    }
    // Runs once from the constructor and again from renderColumns() for a field that already
    // exists, so it has to handle a column whose label or type changed. The text in the field is
    // left as it is.
    void setColumn(const CustomColumn& column) {
        column_ = column;
        setCaption(column.label);
        QLineEdit* input = field();
        if (column.type == CustomColumnType::number) {
            input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // The whole text has to match the pattern: "-3,5", "12." and an empty field pass,
            // while "1.2.3" and "abc" do not. The check for an existing validator keeps repeated
            // calls from adding another one each time.
            if (!input->validator())
                input->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[-+]?\\d*([.,]\\d*)?"_s), input));
        } else {
            input->setInputMethodHints(Qt::ImhNone);
            // Back to free text: QLineEdit does not own its validator, so clearing it alone would
            // leave the old object alive as a child of the input until the field goes. It is
            // detached first and then deleted.
            if (auto* v = input->validator()) {
                input->setValidator(nullptr);
                delete v;
            }
        }
    }
    const QString& columnId() const { return column_.id; }
    QLineEdit* edit() const { return field(); }
    QString label() const { return caption()->sourceText(); }

private:
    CustomColumn column_;
};

}  // namespace entry_editor_detail

using entry_editor_detail::CustomColumnField;
using entry_editor_detail::FieldLabel;

// The frame gets callbacks instead of values, so the stored rows are read at the moment it asks
// for them. Without a site id there are no stored rows to offer and the list is empty, as it also
// is while the stream has no value.
EntryEditorScreen::EntryEditorScreen(state::ProviderContainer& container, EntryEditorArgs args, QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      loadWatcher_(container),
      args_(std::move(args)),
      frame_({.storedForm = editedForm,
              .storedList = [this]() -> QList<WorkEntry> {
                  if (!args_.siteId) return {};
                  return watcher_.container().read(siteEntriesStreamProvider(*args_.siteId)).valueOr({});
              },
              .reload = [this](const WorkEntry& stored) { reloadFrom(stored); }}) {
    setObjectName(u"entryEditorScreen"_s);
    ui::markSurface(this);
    page_ = new EditorPage(container,
                           {.saveName = u"saveEntry"_s,
                            .saveInHeader = false,
                            .onBack = [this] { goBack(); },
                            .onSave = [this] { async::spawn(save(), u"saving the row failed"_s, u"entries"_s); },
                            .spinner = {.stretchAbove = 1, .stretchBelow = 1},
                            .busyRing = true,
                            .makeNotFound = [this] { return new NotFoundScreen(watcher_.container()); },
                            .onBusy =
                                [this](bool busy) {
                                    // The busy state can change before buildForm() has made the
                                    // tile, hence the null check.
                                    if (addPhoto_) addPhoto_->setEnabled(!busy);
                                }},
                           this);
    frame_.setPage(page_);
    page_->fill(this);

    // Without a site id there is nothing to load, so the page is settled as ready at once and the
    // two streams are not watched.
    if (!args_.siteId) {
        page_->settle({.ready = true}, [this] { return startEditing(); });
        return;
    }
    // The draft is made from the site and its rows as loaded: wait for both.
    loadWatcher_.watch(siteStreamProvider(*args_.siteId), [this](const auto&) { checkLoaded(); });
    // Both streams report to the same method, which looks at the two together; the order in which
    // they arrive does not matter.
    loadWatcher_.watch(siteEntriesStreamProvider(*args_.siteId), [this](const auto&) { checkLoaded(); });
}

// Defined here because the header only forward-declares the person card and extra field types that
// the keyed rows are built on; here they are complete.
EntryEditorScreen::~EntryEditorScreen() = default;

// Looks the editor up on each call instead of keeping a reference. The arguments are the key to
// the draft, so args_ must stay unchanged for the life of the screen, or this would reach a
// different draft.
EntryEditor& EntryEditorScreen::editor() { return watcher_.container().read(entryEditorProvider(args_).notifier()); }

// Needs args_.siteId to be set, which holds because the constructor registers it only in that
// case. Readiness and failure are worked out afresh from both streams on each call.
void EntryEditorScreen::checkLoaded() {
    auto& c = watcher_.container();
    const QString siteId = *args_.siteId;
    const auto site = c.read(siteStreamProvider(siteId));
    const auto rows = c.read(siteEntriesStreamProvider(siteId));
    // An error counts only while its stream has no value, so a failed refresh does not hide data
    // already loaded. With the site loaded and the rows failed without a value, the rows' error is
    // passed on; when both failed, the site's error wins.
    const std::exception_ptr failure = !site.hasValue() && site.hasError()   ? site.error()
                                       : !rows.hasValue() && rows.hasError() ? rows.error()
                                                                             : nullptr;
    page_->settle({.ready = site.hasValue() && rows.hasValue(),
                   .error = failure,
                   .retry =
                       [&c, siteId] {
                           // Both streams are restarted, whichever one failed. The lambda runs
                           // after this call has returned: the id is copied into it, while c
                           // refers to the container itself and not to a local object.
                           c.invalidate(siteStreamProvider(siteId));
                           c.invalidate(siteEntriesStreamProvider(siteId));
                       }},
                  [this] { return startEditing(); });
}

bool EntryEditorScreen::startEditing() {
    // Watching the draft makes it; it lives as long as this screen.
    watcher_.watch(entryEditorProvider(args_), [this](const EntryDraft& draft) { render(draft); });
    // Has to follow the watch above, since the answer comes from the draft just made. Returning
    // false here leaves the form unbuilt and the role, column and language watches unset.
    if (!editor().found()) return false;
    // The form comes before the next three watches because their callbacks work on its widgets and
    // return early when there are none.
    buildForm();
    watcher_.watch(canManageTeamProvider, [this](bool) { updateRole(); });
    watcher_.watch(customColumnsStreamProvider, [this](const auto& value) {
        columns_ = value.valueOr({});
        renderColumns();
    });
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    // The draft may have reached render() before the form existed, when it could only be stored;
    // this call draws it.
    render(watcher_.read(entryEditorProvider(args_)));
    return true;
}

EntryEditorScreen::View EntryEditorScreen::view() const {
    return page_->shownAs(View::loading, View::form, View::notFound, View::failed);
}

PageHeader* EntryEditorScreen::header() const { return page_->formHeader(); }
QPushButton* EntryEditorScreen::saveButton() const { return page_->formSaveButton(); }
bool EntryEditorScreen::isBusy() const { return page_->isBusy(); }

// Creates the widgets, connects them and hands the form to the page. Labels stay empty until
// retext(), and the cards and extra fields until render() and renderColumns(). It runs again after
// a reload, pointing the widget members at the new form, so nothing should hold on to the old
// widgets.
void EntryEditorScreen::buildForm() {
    const EntryDraft draft = watcher_.read(entryEditorProvider(args_));
    form_ = new QWidget(this);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QWidget;
    body->setLayout(column);

    // The header goes above the scroll area and the save button below it, so both stay in view
    // while the fields scroll.
    column->addWidget(page_->header());
    column->addSpacing(12);

    auto* scroll = makeVerticalScroll();
    scroll->setObjectName(u"entryForm"_s);
    auto* list = new QWidget;
    auto* fields = new QVBoxLayout(list);
    fields->setContentsMargins(0, 0, 4, 16);
    fields->setSpacing(8);

    // Site.
    siteLabel_ = new FieldLabel(u"location_on"_s, list);
    fields->addWidget(siteLabel_);
    siteName_ = new QLineEdit(list);
    siteName_->setObjectName(u"siteName"_s);
    siteName_->setMinimumHeight(48);
    siteName_->setText(draft.siteName);
    ui::SentenceCapitals::install(siteName_);
    // The action is a child of the site name field and goes with it. It is only created here;
    // updateRole() decides whether it is shown.
    lock_ = new QAction(ui::symbolIcon(u"lock"_s, ui::ColorRole::onSurfaceVariant), {}, siteName_);
    // textEdited stays silent when render() or updateRole() sets the text, so showing the draft
    // does not write back into it.
    connect(siteName_, &QLineEdit::textEdited, this, [this](const QString& text) { editor().setSiteName(text); });
    fields->addWidget(siteName_);
    fields->addSpacing(12);

    // Date.
    dateLabel_ = new FieldLabel(u"calendar_today"_s, list);
    fields->addWidget(dateLabel_);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(12);
    date_ = new entry_form::TapField(u"calendar_today"_s, list);
    date_->setObjectName(u"entryDate"_s);
    date_->setMaximumWidth(190);
    connect(date_, &QAbstractButton::clicked, this,
            [this] { async::spawn(pickDate(), u"picking a date failed"_s, u"entries"_s); });
    dateRow->addWidget(date_, 1);
    weekday_ = new ui::Text({}, ui::TextRole::bodyMedium, list);
    weekday_->setColorRole(ui::ColorRole::onSurfaceVariant);
    dateRow->addWidget(weekday_, 1);
    fields->addLayout(dateRow);
    fields->addSpacing(12);

    // People.
    peopleLabel_ = new FieldLabel(u"person"_s, list);
    fields->addWidget(peopleLabel_);
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(10);
    fields->addLayout(cardsLayout_);
    addPerson_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18, list);
    addPerson_->setObjectName(u"addPerson"_s);
    // Only the draft is changed here; the new card appears when render() receives the longer list
    // of shifts.
    connect(addPerson_, &QPushButton::clicked, this, [this] { editor().addShift(); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addPerson_);
    addRow->addStretch(1);
    fields->addLayout(addRow);
    fields->addSpacing(4);

    // Total of the row.
    auto* totalBar = new QWidget(list);
    totalBar->setObjectName(u"totalBar"_s);
    auto* totalRow = new QHBoxLayout(totalBar);
    totalRow->setContentsMargins(16, 12, 16, 12);
    totalLabel_ = new ui::Text({}, ui::TextRole::titleSmall, totalBar);
    totalLabel_->setColorRole(ui::ColorRole::onPrimaryContainer);
    totalRow->addWidget(totalLabel_, 1);
    total_ = new ui::Text({}, ui::TextRole::titleSmall, totalBar);
    total_->setColorRole(ui::ColorRole::onPrimaryContainer);
    totalRow->addWidget(total_);
    // Colour and number font both come from the theme, so they are set together: once below for
    // the first display and again on each theme change. The #totalBar selector keeps the
    // background and rounded corners off the texts inside the bar.
    auto paintTotalBar = [totalBar, this] {
        const ui::ThemeData& theme = ui::Theme::of();
        totalBar->setStyleSheet(u"#totalBar { background: %1; border-radius: 12px; }"_s.arg(
            theme.colorScheme.primaryContainer.name(QColor::HexArgb)));
        total_->setFont(MonoTextStyle::monoStrong(theme.textTheme).font());
    };
    ui::onThemeChanged(totalBar, paintTotalBar);
    paintTotalBar();
    fields->addWidget(totalBar);
    fields->addSpacing(16);

    // Description.
    descriptionHeading_ = new ui::Text({}, ui::TextRole::titleSmall, list);
    fields->addWidget(descriptionHeading_);
    description_ = new GrowingTextEdit(3, 6, list);
    description_->setSpare(0);
    description_->setObjectName(u"description"_s);
    // Filled before the signal is connected, because textChanged also fires for text set by code.
    // render() does not write the description, so this is the only place where the draft's text
    // enters the field.
    description_->setPlainText(draft.entry.description);
    ui::SentenceCapitals::install(description_);
    connect(description_, &QPlainTextEdit::textChanged, this,
            [this] { editor().setDescription(description_->toPlainText()); });
    fields->addWidget(description_);
    fields->addSpacing(8);

    // The firm's extra columns.
    columnsLayout_ = new QVBoxLayout;
    columnsLayout_->setContentsMargins(0, 0, 0, 0);
    columnsLayout_->setSpacing(12);
    fields->addLayout(columnsLayout_);
    fields->addSpacing(8);

    // Photos.
    photosHeading_ = new ui::Text({}, ui::TextRole::titleSmall, list);
    fields->addWidget(photosHeading_);
    addPhoto_ = new AddPhotoTile(92, u"add_photo_alternate"_s);
    addPhoto_->setObjectName(u"addPhoto"_s);
    connect(addPhoto_, &QAbstractButton::clicked, this,
            [this] { async::spawn(addPhotos(), u"adding photos failed"_s, u"entries"_s); });
    // Removing a photo goes through the draft by its id; the grid gets the shortened list back
    // from render(). The add tile is passed in as the trailing item, so it is not put into a
    // layout here.
    photos_ = new PhotoGrid(watcher_.container(),
                            {.photos = draft.entry.photos,
                             .onRemove = [this](const Attachment& photo) { editor().removePhoto(photo.id); },
                             .trailing = addPhoto_,
                             .tileSize = 92},
                            list);
    fields->addWidget(photos_);

    errorLabel_ = formErrorLine(u"formError"_s, list);
    fields->addSpacing(8);
    fields->addWidget(errorLabel_);
    fields->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addSpacing(12);
    // The button belongs to the page, which was told not to place it in the header, so the form
    // has to give it its place.
    QPushButton* save = page_->saveButton();
    save->setMinimumHeight(52);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(save);
    column->addSpacing(16);

    auto* panel = new ModulePanel({.body = body, .maxWidth = 1000});
    auto* outer = new QVBoxLayout(form_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    page_->setForm(form_);
}

void EntryEditorScreen::render(const EntryDraft& draft) {
    // Stored before the form check so that updateRole(), retext() and renderColumns() can use the
    // draft later. Some callers pass *draft_ itself, in which case this assigns the draft to
    // itself.
    draft_ = draft;
    if (!form_) return;
    const AppL10n l = watcher_.read(appL10nProvider);
    // Skipped for managers, who type in this field: setText() moves the cursor to the end, so
    // writing back after each keystroke would break editing in the middle of the name.
    if (!manager_) siteName_->setText(draft.siteName);
    date_->setText(formatShortDate(l, draft.entry.date));
    date_->updateGeometry();
    weekday_->setText(weekdayName(l, draft.entry.date));

    // Person cards, kept per shift id and ordered as the shifts are.
    // A card that goes is deleted later: the removal may come from its own button.
    const QList<WorkerShift>& shifts = draft.entry.shifts;
    // The last person cannot be removed. With two shifts a manager can remove either one; the
    // render that follows sees one shift and takes the option away from the remaining card.
    const bool removable = manager_ && shifts.size() >= 2;
    QList<PersonCard::Options> cards;
    for (int i = 0; i < shifts.size(); ++i) {
        // The remove callback holds the id and not the index, since positions shift. When the
        // second of three shifts goes, the third moves from position 2 to 1, yet its id still
        // finds it.
        const QString id = shifts[i].id;
        cards << PersonCard::Options{.shift = shifts[i],
                                     .position = i,
                                     .onChanged = [this](const WorkerShift& changed) { editor().updateShift(changed); },
                                     .onRemove = [this, id] { editor().removeShift(id); },
                                     .removable = removable,
                                     .nameReadOnly = !manager_};
    }
    cards_.update(
        cardsLayout_, cards, [](const PersonCard::Options& card) { return card.shift.id; },
        [](const PersonCard::Options&) { return QString(); },
        [this](const PersonCard::Options& card) { return new PersonCard(watcher_.container(), card); });
    // Cards that were kept need the new values too: position, removability and read-only state can
    // change without the shift itself changing. The index pairing relies on the rows standing in
    // the same order as the options.
    for (int i = 0; i < cards.size(); ++i) cards_.rows()[i]->setOptions(cards[i]);

    total_->setText(formatHoursMinutes(draft.entry.totalMinutes(), l));
    photos_->setPhotos(draft.entry.photos);
}

void EntryEditorScreen::renderColumns() {
    // The draft is needed as well as the form, because new fields take their starting value from
    // it.
    if (!form_ || !draft_) return;
    columnFields_.update(
        columnsLayout_, columns_, [](const CustomColumn& column) { return column.id; },
        [](const CustomColumn&) { return QString(); },
        [this](const CustomColumn& column) {
            const QString id = column.id;
            // The value as the draft holds it when the field first shows.
            return new CustomColumnField(column, draft_->entry.customValues.value(id),
                                         [this, id](const QString& text) { editor().setCustomValue(id, text); });
        });
    // Brings changed labels and types to fields that already exist. Their text is not reset from
    // the draft, so what the user is typing stays.
    for (int i = 0; i < columns_.size(); ++i) columnFields_.rows()[i]->setColumn(columns_[i]);
}

void EntryEditorScreen::updateRole() {
    // Set even without a form, so that a form built later is drawn for the right role.
    manager_ = watcher_.read(canManageTeamProvider);
    if (!form_) return;
    siteName_->setReadOnly(!manager_);
    // Taken off first in either case, so repeated calls leave one lock for a read-only name and
    // none for a manager.
    siteName_->removeAction(lock_);
    if (!manager_) {
        siteName_->addAction(lock_, QLineEdit::LeadingPosition);
        // From here on the field is read-only, so it is set to the name the draft holds.
        if (draft_) siteName_->setText(draft_->siteName);
    }
    addPerson_->setVisible(manager_);
    // The placeholder depends on the role, so the texts are set again. render() then renews what
    // else the role decides: whether cards can be removed and whether names can be edited.
    retext();
    if (draft_) render(*draft_);
}

void EntryEditorScreen::retext() {
    // Leaving early is harmless to the language shown, because the texts are looked up anew on the
    // next call and none are cached here.
    if (!form_) return;
    const AppL10n l = watcher_.read(appL10nProvider);
    page_->setTexts(l, args_.entryId ? l.pick(u"Zeile bearbeiten"_s, u"Edit row"_s, u"Ndrysho rreshtin"_s)
                                     : l.pick(u"Neue Zeile"_s, u"New row"_s, u"Rresht i ri"_s));
    siteLabel_->setText(l.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s));
    // The accessible names are read back from the labels, so each label has to be set before the
    // field that borrows its text.
    siteName_->setAccessibleName(siteLabel_->text());
    siteName_->setPlaceholderText(manager_ ? l.pick(u"z. B. Lindengasse 12, Graz"_s, u"e.g. 12 Linden Street, Leeds"_s,
                                                    u"p.sh. Rruga e Lirisë 12, Prizren"_s)
                                           : QString());
    dateLabel_->setText(l.pick(u"Datum"_s, u"Date"_s, u"Data"_s));
    date_->setAccessibleName(dateLabel_->text());
    peopleLabel_->setText(l.pick(u"Personen & Arbeitszeiten"_s, u"People & working hours"_s, u"Personat & oraret"_s));
    addPerson_->setText(l.pick(u"Weitere Person"_s, u"Add person"_s, u"Shto person"_s));
    addPerson_->setAccessibleName(addPerson_->text());
    totalLabel_->setText(l.pick(u"Gesamt (Personen)"_s, u"Total (people)"_s, u"Totali (personat)"_s));
    descriptionHeading_->setText(
        l.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s));
    description_->setAccessibleName(descriptionHeading_->sourceText());
    description_->setPlaceholderText(l.pick(u"Was wurde an diesem Tag gemacht?"_s, u"What was done on this day?"_s,
                                            u"Çfarë u punua këtë ditë?"_s));
    photosHeading_->setText(
        l.pick(u"Fotos (beliebig viele)"_s, u"Photos (as many as you like)"_s, u"Foto (sa të doni)"_s));
    addPhoto_->setAccessibleName(photosHeading_->sourceText());
    // Only the kind of error is stored, not its text, so setting the same error again puts the
    // message into the new language.
    setError(error_);
    // The weekday, date and total are formatted by language as well, and render() is where that
    // happens.
    if (draft_) render(*draft_);
}

// The message under the form, in the language shown.
void EntryEditorScreen::setError(FormError error) {
    // Remembered even when there is no label yet, so that retext() can show it once the form is
    // there.
    error_ = error;
    if (!errorLabel_) return;
    const AppL10n l = watcher_.read(appL10nProvider);
    QString text;
    switch (error) {
    case FormError::none: break;
    case FormError::siteNameMissing: text = l.pick(u"Pflichtfeld"_s, u"Required"_s, u"E detyrueshme"_s); break;
    case FormError::nobodyNamed:
        text = l.pick(u"Mindestens eine Person hinzufügen"_s, u"Add at least one person"_s,
                      u"Shtoni të paktën një person"_s);
        break;
    // The wording is derived from the exception kept by store(), so failure_ must be set before
    // this case is used. If no specific text comes out of it, the general message is shown.
    case FormError::siteNameTaken: text = siteNameTakenText(l, failure_).value_or(EditorPage::genericError(l)); break;
    case FormError::failed: text = EditorPage::genericError(l); break;
    }
    errorLabel_->setText(text);
    // The line is hidden when there is no message; errorText() relies on this to return an empty
    // string.
    errorLabel_->setVisible(!text.isEmpty());
}

// Leaves without saving. A row opened for editing returns to its site with the year and month from
// the arguments, so year 2024 and month 5 become year=2024 and month=5 in the query. A new row
// returns to the site without them, and an editor opened without a site goes to the month plan.
void EntryEditorScreen::goBack() {
    auto router = watcher_.read(goRouterProvider);
    if (args_.siteId) {
        router::Params query;
        if (args_.entryId) {
            query = {{u"year"_s, QString::number(args_.year)}, {u"month"_s, QString::number(args_.month)}};
        }
        router->goNamed(u"site"_s, {{u"siteId"_s, *args_.siteId}}, query);
    } else {
        router->goNamed(u"planMonths"_s);
    }
}

QString EntryEditorScreen::title() const { return form_ ? page_->titleText()->sourceText() : QString(); }
QString EntryEditorScreen::weekdayText() const { return weekday_ ? weekday_->sourceText() : QString(); }
QString EntryEditorScreen::totalText() const { return total_ ? total_->sourceText() : QString(); }
QPlainTextEdit* EntryEditorScreen::descriptionField() const { return description_; }
// isVisibleTo() asks whether the label itself is hidden within this screen, so the answer is right
// even when the screen has not been shown.
QString EntryEditorScreen::errorText() const { return errorLabel_ && errorLabel_->isVisibleTo(this) ? errorLabel_->sourceText() : QString(); }

QList<PersonCard*> EntryEditorScreen::personCards() const { return cards_.rows(); }

// Searches the fields now on the form; null when the column is unknown or its field has not been
// made yet.
QLineEdit* EntryEditorScreen::customField(const QString& columnId) const {
    for (const CustomColumnField* field : columnFields_.rows())
        if (field->columnId() == columnId) return field->edit();
    return nullptr;
}

QStringList EntryEditorScreen::customLabels() const {
    QStringList out;
    for (const CustomColumnField* field : columnFields_.rows()) out << field->label();
    return out;
}

void EntryEditorScreen::reloadFrom(const WorkEntry& stored) {
    // The draft is replaced first because buildForm() copies the site name and description from
    // it, and the description is not written again later.
    editor().reload(stored);
    // A new form: the fields and cards keep what was typed into them.
    cards_ = {};
    columnFields_ = {};
    buildForm();
    // The new widgets have no texts, lock or read-only state yet; the role and texts are applied
    // here without waiting for a change from a provider.
    updateRole();
    renderColumns();
    render(watcher_.read(entryEditorProvider(args_)));
}

QCoro::Task<void> EntryEditorScreen::save() {
    Frame::SaveSteps steps{
        .check = [this] { return checkForm(); },
        .store = [this] { return store(); },
        .failed =
            [this] {
                // store() has already kept the exception in failure_ when this runs, which is how
                // a taken site name is told apart from other failures.
                setError(siteNameTakenText(watcher_.read(appL10nProvider), failure_) ? FormError::siteNameTaken
                                                                                     : FormError::failed);
            },
        .stored = [this] { watcher_.read(goRouterProvider)->goNamed(u"site"_s, {{u"siteId"_s, savedSite_->id}}); }};
    // The row as loaded is what the stored one is compared with; an editor opened without a site
    // has none to pass.
    auto saving = frame_.save(this, watcher_.read(appL10nProvider), args_.siteId ? editor().loaded() : std::nullopt,
                              std::move(steps));
    co_await std::move(saving);
}

// Reports one problem at a time, the site name first. It does not clear an old message on success;
// store() does that.
bool EntryEditorScreen::checkForm() {
    const EntryDraft draft = watcher_.read(entryEditorProvider(args_));
    if (draft.siteName.trimmed().isEmpty()) {
        setError(FormError::siteNameMissing);
        return false;
    }
    // One named person is enough: with the names "" and "Ana" the check passes, while names of
    // spaces only or an empty list of shifts do not.
    const bool named = std::any_of(draft.entry.shifts.cbegin(), draft.entry.shifts.cend(),
                                   [](const WorkerShift& s) { return !s.workerName.trimmed().isEmpty(); });
    if (!named) {
        setError(FormError::nobodyNamed);
        return false;
    }
    return true;
}

QCoro::Task<bool> EntryEditorScreen::store() {
    // The screen can be destroyed while the save is pending. After the wait, only locals may be
    // touched until this pointer has been checked.
    QPointer<EntryEditorScreen> self = this;
    setError(FormError::none);
    std::optional<Site> site;
    std::exception_ptr failure;
    try {
        auto saving = editor().save();
        site = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check on the screen, so a failure is recorded even if the user has already
    // left.
    if (failure) devlog::write(u"saving a site-log row failed"_s, u"entries"_s, failure);
    if (!self) co_return false;
    // Both results are replaced together, so after a failure no site from an earlier save remains.
    failure_ = failure;
    savedSite_ = site;
    co_return !failure;
}

QCoro::Task<void> EntryEditorScreen::pickDate() {
    if (!form_ || !draft_) co_return;
    QPointer<EntryEditorScreen> self = this;
    const AppL10n l = watcher_.read(appL10nProvider);
    // The range runs from January two years before the year in the arguments to December two years
    // after it: for 2024, from 1 January 2022 to 31 December 2026. It does not move with the date
    // picked.
    DatePickerOptions options{.initial = draft_->entry.date,
                              .first = QDate(args_.year - 2, 1, 1),
                              .last = QDate(args_.year + 2, 12, 31)};
    auto picking = showDatePicker(this, l, options);
    const std::optional<QDate> picked = co_await std::move(picking);
    // Ends quietly when the screen has gone or no date was picked. Otherwise the date goes to the
    // draft, and render() updates the field and weekday.
    if (!self || !picked) co_return;
    editor().setDate(*picked);
}

QCoro::Task<void> EntryEditorScreen::addPhotos() {
    // The tile is disabled while the page is busy, but this method is public and can be called
    // without it, so the state is checked here too.
    if (page_->isBusy() || !form_) co_return;
    QPointer<EntryEditorScreen> self = this;
    auto asking = askPhotoSource(this);
    const std::optional<PhotoSource> source = co_await std::move(asking);
    // Each of the two waits needs its own check: the next line already uses page_ and watcher_,
    // which belong to the screen.
    if (!self || !source) co_return;
    auto picking = page_->whileBusy(pickPhotosFor(watcher_.read(photoServiceProvider), *source, u"entries"_s));
    const std::optional<PickedPhotos> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    // Photos are added only when the pick did not fail, so a failed pick leaves the draft
    // unchanged and shows the general message.
    if (!picked->failed && !picked->photos.isEmpty()) editor().addPhotos(picked->photos);
    if (picked->failed) setError(FormError::failed);
}
