// Renders every shared component to PNG files, in both themes, for people to
// look at. Runs only when VELTRANO_GALLERY_DIR names a folder:
//   VELTRANO_GALLERY_DIR=/tmp/gallery build-tests/tests/test_core_widgets --gtest_filter='Gallery.*'
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/error_view.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/language_menu.h"
#include "core/widgets/month_stepper.h"
#include "core/widgets/period_picker.h"
#include "core/widgets/pickers.h"
#include "ui/date_time_pickers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/choice_grid.h"
#include "core/widgets/dashed_box.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/wizard_scaffold.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QMenu>

#include <stdexcept>

namespace {

// A small heading in capitals. The text itself is passed as written and the label changes only how
// it is shown.
ui::Text* caption(const QString& text, QWidget* parent) {
    auto* t = new ui::Text(text, ui::TextRole::labelSmall, parent);
    t->setUpperCase(true);
    t->setColorRole(ui::ColorRole::onSurfaceVariant);
    return t;
}

// Without a parent the text belongs to nobody until it is added to a layout or handed to a widget,
// so each result has to be placed somewhere.
ui::Text* text(const QString& s, ui::TextRole role, QWidget* parent = nullptr) { return new ui::Text(s, role, parent); }

// A page background with a column of labelled samples.
class Sheet : public QWidget {
public:
    // The background is filled because the sheet is grabbed as a picture and should show the
    // theme's page colour. The width is fixed, so only the height is left for save() to work out.
    explicit Sheet(int width) {
        setAutoFillBackground(true);
        column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(10);
        setFixedWidth(width);
    }
    // The sample becomes a child of the sheet when it is added, so callers create it with new and
    // do not delete it.
    void add(const QString& title, QWidget* sample) {
        column->addSpacing(6);
        column->addWidget(caption(title, this));
        column->addWidget(sample);
    }
    QVBoxLayout* column;
};

// Puts the samples side by side and wraps them onto further lines where the width runs out. The
// same spacing is used between samples and between lines. The items become children of the
// returned widget.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = 8) {
    auto* w = new QWidget();
    auto* flow = new ui::FlowLayout(w, spacing, spacing);
    for (QWidget* item : items) flow->addWidget(item);
    return w;
}

// Writes the widget as a PNG with a height that fits its content. The widget has to be shown
// first, because layouts only settle once it is visible and events have run.
void save(QWidget& w, const QString& dir, const QString& name) {
    w.show();
    QTest::qWait(30);
    // Wrapping text and rows know their height only after they have been given a width, and a new
    // height can start another layout pass. Repeating the resize with a short wait lets the size
    // settle.
    for (int i = 0; i < 3; ++i) {
        const int hfw = w.heightForWidth(w.width());
        // heightForWidth() is -1 for a widget whose height does not depend on its width, and the
        // size hint wins in that case.
        w.resize(w.width(), std::max(w.sizeHint().height(), hfw));
        QTest::qWait(20);
    }
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // A failed write marks the test as failed but does not stop it, so the remaining pictures are
    // still made.
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
}

// Draws the basic controls on one sheet: text, buttons, fields, chips, progress and icons. The
// sheet lives on the stack and owns the samples, so they are gone before the next page is drawn.
void toolkitPage(const QString& dir, const QString& suffix) {
    Sheet s(980);
    auto* texts = new QWidget();
    auto* tl = new QVBoxLayout(texts);
    tl->setSpacing(2);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(text(u"Display small 32"_qs, ui::TextRole::displaySmall));
    tl->addWidget(text(u"Headline small — Baustellen im März"_qs, ui::TextRole::headlineSmall));
    tl->addWidget(text(u"Title medium — Kartentitel"_qs, ui::TextRole::titleMedium));
    tl->addWidget(text(u"Body medium — Ein ganz normaler Satz mit Umlauten äöü ß ë ç."_qs, ui::TextRole::bodyMedium));
    tl->addWidget(text(u"Body small — Nebenzeile, Untertitel"_qs, ui::TextRole::bodySmall));
    auto* mono = text(u"1.234,50 € · 07:30 · RE2026-014"_qs, ui::TextRole::bodyMedium);
    // The font is computed from the theme that is applied at this moment, so the theme has to be
    // set before this page is built.
    mono->setFont(MonoTextStyle::monoStrong(ui::Theme::of().textTheme).font());
    tl->addWidget(mono);
    s.add(u"Text roles"_qs, texts);

    auto* disabled = ui::makeButton(ui::ButtonVariant::filled, u"Deaktiviert"_qs);
    disabled->setEnabled(false);
    auto* danger = ui::makeButton(ui::ButtonVariant::filled, u"Löschen"_qs, u"delete"_qs);
    ui::setDanger(danger, true);
    s.add(u"Buttons"_qs,
          row({ui::makeButton(ui::ButtonVariant::filled, u"Speichern"_qs),
               ui::makeButton(ui::ButtonVariant::filled, u"Neuer Eintrag"_qs, u"add"_qs),
               ui::makeButton(ui::ButtonVariant::outlined, u"Erneut versuchen"_qs, u"refresh"_qs),
               ui::makeButton(ui::ButtonVariant::text, u"Abbrechen"_qs), disabled, danger,
               ui::makeIconButton(u"more_horiz"_qs, u"Mehr"_qs), ui::makeIconButton(u"close"_qs, u"Schließen"_qs)}));

    auto* field = new QLineEdit();
    field->setPlaceholderText(u"Suchen …"_qs);
    field->setFixedWidth(280);
    auto* filled = new QLineEdit(u"Malerarbeiten Haus Berisha"_qs);
    filled->setFixedWidth(280);
    auto* error = new QLineEdit();
    // The error look is switched on through a dynamic property, because a plain QLineEdit has no
    // method for it.
    error->setProperty("error", true);
    error->setPlaceholderText(u"Pflichtfeld"_qs);
    error->setFixedWidth(200);
    auto* combo = new QComboBox();
    combo->addItems({u"Alle Personen"_qs, u"Telo Quarnet"_qs});
    combo->setFixedWidth(220);
    s.add(u"Text fields"_qs, row({field, filled, error, combo}));

    auto* chipA = new ui::Chip(u"Alle"_qs);
    chipA->setCheckable(true);
    chipA->setChecked(true);
    auto* chipB = new ui::Chip(u"Nur offene"_qs);
    chipB->setCheckable(true);
    auto* chipC = new ui::Chip(u"Material"_qs);
    chipC->setLeadingIcon(u"inventory_2"_qs);
    auto* seg = new ui::SegmentedButton({{u"Tabelle"_qs, u"table_rows"_qs}, {u"Karten"_qs, u"view_agenda"_qs}});
    seg->setSelected(0);
    auto* swOn = new ui::Switch();
    swOn->setChecked(true);
    auto* swOff = new ui::Switch();
    s.add(u"Chips, segmented button, switch"_qs, row({chipA, chipB, chipC, seg, swOn, swOff}, 12));

    // This ring gets no value, while the next one is set to 0.65, so the picture shows both states
    // of the same widget side by side.
    auto* spin = new ui::CircularProgress(26, 2.5);
    auto* part = new ui::CircularProgress(26, 2.5);
    part->setValue(0.65);
    auto* bar = new ui::LinearProgress();
    bar->setValue(0.4);
    bar->setFixedWidth(300);
    s.add(u"Progress"_qs, row({spin, part, bar}, 16));

    auto* icons = new QWidget();
    auto* il = new QHBoxLayout(icons);
    il->setContentsMargins(0, 0, 0, 0);
    // The names are plain ASCII, so reading them as Latin-1 loses nothing.
    for (const char* name : {"home", "calendar_today", "receipt_long", "group", "settings", "cloud_off", "search",
                             "filter_list", "person", "photo_camera", "straighten"})
        il->addWidget(new ui::IconView(QString::fromLatin1(name), 24, ui::ColorRole::onSurfaceVariant));
    auto* filledMore = new ui::IconView(u"more_horiz"_qs, 24, ui::ColorRole::primary);
    filledMore->setIconStyle(ui::IconStyle::filled);
    il->addWidget(filledMore);
    // Takes up the rest of the line, which keeps the icons together on the left instead of spread
    // over the sheet's width.
    il->addStretch(1);
    s.add(u"Icons (outlined; last one filled)"_qs, icons);
    // The suffix becomes part of the file name, so the light run writes toolkit-light.png and the
    // dark run does not overwrite it.
    save(s, dir, u"toolkit-"_qs + suffix);
}

// Draws the widgets that frame a page: cards, pills, the dashed box, headers in both layouts and
// the empty state.
void framePage(const QString& dir, const QString& suffix) {
    Sheet s(980);
    auto* cardBody = new QWidget();
    auto* cb = new QVBoxLayout(cardBody);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->addWidget(text(u"Haus Berisha, Fassade"_qs, ui::TextRole::titleMedium));
    cb->addWidget(text(u"12 Einträge · 86 Std. 30 Min."_qs, ui::TextRole::bodySmall));
    auto* pills = row({new AppPill({.label = u"Neutral"_qs}),
                       new AppPill({.label = u"12 / 40"_qs, .tone = PillTone::accent, .mono = true}),
                       new AppPill({.label = u"Bezahlt"_qs, .icon = u"check_circle"_qs, .tone = PillTone::success}),
                       new AppPill({.label = u"Überfällig"_qs, .icon = u"error"_qs, .tone = PillTone::danger})});
    cb->addSpacing(8);
    cb->addWidget(pills);
    // The empty tap action does nothing when called, but it makes this the tappable kind of card.
    auto* card = new AppCard({.child = cardBody, .onTap = [] {}});
    auto* wrap = new QWidget();
    auto* wl = new QHBoxLayout(wrap);
    wl->setContentsMargins(0, 4, 0, 12);
    wl->addWidget(card);
    auto* dashed = new DashedBox({.child = new ui::IconView(u"add_a_photo"_qs, 28, ui::ColorRole::onSurfaceVariant),
                                  .radius = 16});
    dashed->setFixedSize(120, 120);
    wl->addWidget(dashed);
    s.add(u"AppCard, AppPill, DashedBox"_qs, wrap);

    auto* narrowPill = new AppPill({.label = u"Ein sehr langer Pillentext, der nicht passt"_qs, .tone = PillTone::accent});
    // Narrower than the label needs, so the picture shows the text cut off with an ellipsis.
    narrowPill->setFixedWidth(160);
    s.add(u"AppPill, narrow"_qs, narrowPill);

    auto* subtitle = text(u"März 2027 · 4 Baustellen"_qs, ui::TextRole::bodySmall);
    // The sheet is 980 wide with margins of 24, which leaves 932 for the header. That is above the
    // limit of 760, so everything stands in one row.
    auto* header = new PageHeader({.title = text(u"Bautagebuch"_qs, ui::TextRole::headlineSmall),
                                   .subtitle = subtitle,
                                   .onBack = [] {},
                                   .backTooltip = u"Zurück"_qs,
                                   .actions = {ui::makeButton(ui::ButtonVariant::outlined, u"Drucken"_qs, u"print"_qs),
                                               ui::makeButton(ui::ButtonVariant::filled, u"Neue Zeile"_qs, u"add"_qs)},
                                   .onClose = [] {}});
    s.add(u"PageHeader, wide"_qs, header);
    auto* narrowBox = new QWidget();
    // The box holds the header at 420, well under 760, so the same kind of header is drawn in its
    // stacked form.
    narrowBox->setFixedWidth(420);
    auto* nl = new QVBoxLayout(narrowBox);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(new PageHeader({.title = text(u"Bautagebuch"_qs, ui::TextRole::headlineSmall),
                                  .subtitle = text(u"März 2027"_qs, ui::TextRole::bodySmall),
                                  .onBack = [] {},
                                  .actions = {ui::makeButton(ui::ButtonVariant::outlined, u"Drucken"_qs, u"print"_qs),
                                              ui::makeButton(ui::ButtonVariant::filled, u"Neue Zeile"_qs, u"add"_qs)},
                                  .onClose = [] {}}));
    s.add(u"PageHeader, stacked (420 wide)"_qs, narrowBox);

    s.add(u"EmptyState"_qs,
          new EmptyState({.icon = u"event_note"_qs,
                          .title = u"Noch keine Einträge"_qs,
                          .message = u"Lege die erste Zeile für diesen Monat an."_qs,
                          .action = ui::makeButton(ui::ButtonVariant::filled, u"Neue Zeile"_qs, u"add"_qs)}));
    save(s, dir, u"frame-"_qs + suffix);
}

// Draws the wizard twice, first at rest with every optional part filled in, including an error,
// and then busy. It has a fixed size and does not go through save(), because the scaffold is meant
// to fill a window and not to shrink to its content.
void wizardPage(const QString& dir, const QString& suffix) {
    auto* grid = new ChoiceGrid({.options = {{u"Maler"_qs, u"format_paint"_qs},
                                             {u"Bau"_qs, u"construction"_qs},
                                             {u"Elektro"_qs, u"bolt"_qs},
                                             {u"Sanitär"_qs, u"plumbing"_qs},
                                             {u"Tischler"_qs, u"carpenter"_qs}},
                                 .selected = u"Bau"_qs});
    WizardScaffold w({.stepLabel = u"Schritt 2 von 4 · Gewerk"_qs,
                      .title = u"Was macht deine Firma?"_qs,
                      .subtitle = u"Wir passen Vorlagen und Beispiele an dein Gewerk an."_qs,
                      .body = grid,
                      .topAction = ui::makeButton(ui::ButtonVariant::text, u"Später"_qs),
                      .error = u"Bitte wähle ein Gewerk."_qs,
                      .stepCount = 4,
                      .currentStep = 1,
                      .primaryLabel = u"Weiter"_qs,
                      .onPrimary = [] {},
                      .onBack = [] {},
                      .backLabel = u"Zurück"_qs,
                      .secondaryLabel = u"Überspringen"_qs,
                      .onSecondary = [] {}});
    w.resize(760, 900);
    w.show();
    // Lets the layout and the first paint finish before the picture is taken.
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(u"wizard-"_qs + suffix + u".png"_qs)));
    // Starts from the options the wizard holds now, so the second picture differs from the first
    // in the busy state only. The grid, the buttons and the texts are passed back in unchanged.
    auto busy = w.options();
    busy.busy = true;
    w.setOptions(busy);
    QTest::qWait(30);
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(u"wizard-busy-"_qs + suffix + u".png"_qs)));
}

// Shows a bottom sheet and a snack bar over a page. The whole window is grabbed and not the
// overlays alone, so the picture also shows how they lie over the page.
void overlayPage(const QString& dir, const QString& suffix) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(900, 640);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new PageHeader({.title = text(u"Einstellungen"_qs, ui::TextRole::headlineSmall)}));
    column->addStretch(1);
    window.show();
    // The window is the parent, so the sheet is drawn inside it and is deleted with it.
    auto* sheet = new ui::ModalSheet(&window);
    sheet->contentLayout()->addWidget(text(u"Spalte hinzufügen"_qs, ui::TextRole::titleLarge));
    auto* field = new QLineEdit();
    field->setPlaceholderText(u"Spaltenname"_qs);
    sheet->contentLayout()->addWidget(field);
    sheet->contentLayout()->addWidget(ui::makeButton(ui::ButtonVariant::filled, u"Speichern"_qs));
    sheet->open();
    // The action has a label but an empty callback; it is there for the picture and is not
    // pressed.
    ui::showSnackBar(&window, u"Gespeichert"_qs, ui::SnackBarAction{u"Rückgängig"_qs, {}});
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(QDir(dir).filePath(u"overlays-"_qs + suffix + u".png"_qs)));
    // Both overlays are taken down while the window still exists, since the window is a local
    // object and goes at the end of this function.
    sheet->reject();
    ui::hideSnackBars(&window);
}

// Draws the controls that read their texts and settings from the container, followed by a menu and
// the dialogs. The container must outlive every widget made here, and its language has to be set
// before the call.
void controlsPage(state::ProviderContainer& container, const QString& dir, const QString& suffix) {
    Sheet s(980);
    const QStringList people{u"Telo Quarnet"_qs, u"Orvena Dakli"_qs, u"Ravin Sholla"_qs};
    // Each call creates its own pill when the filters are active. A widget can have only one
    // parent, so two bars could not share one.
    auto filterOptions = [&](bool inlineLayout, bool active) {
        return FilterBar::Options{.inlineLayout = inlineLayout,
                                  .initialQuery = active ? u"Fassade"_qs : QString(),
                                  .hint = u"Suchen …"_qs,
                                  .people = people,
                                  .selectedPerson = active ? std::optional<QString>(people[0]) : std::nullopt,
                                  .extra = active ? new AppPill({.label = u"3 / 12"_qs, .tone = PillTone::accent, .mono = true})
                                                  : nullptr,
                                  .hasActiveFilters = active};
    };
    s.add(u"FilterBar (card, active)"_qs, new FilterBar(container, filterOptions(false, true)));
    s.add(u"FilterBar (inline)"_qs, new FilterBar(container, filterOptions(true, false)));
    auto* narrowBox = new QWidget();
    narrowBox->setFixedWidth(420);
    auto* nl = new QVBoxLayout(narrowBox);
    nl->setContentsMargins(0, 0, 0, 0);
    // This bar has no active filter and the next one does, which is what makes one folded and the
    // other open at the same narrow width.
    nl->addWidget(new FilterBar(container, filterOptions(false, false)));
    auto* open = new FilterBar(container, filterOptions(false, true));
    nl->addWidget(open);
    s.add(u"FilterBar, 420 wide: folded, and opened"_qs, narrowBox);

    s.add(u"PeriodPicker"_qs, new PeriodPicker(container, Period::lastMonth, {}));
    auto* steppers = new QWidget();
    auto* sl = new QVBoxLayout(steppers);
    sl->setContentsMargins(0, 0, 0, 0);
    auto* one = new MonthStepper(container, {.month = QDate(2027, 3, 1)});
    one->setFixedWidth(420);
    // Uses the same month as the stepper above, so the only difference between the two is the
    // choice of all months.
    auto* all = new MonthStepper(container, {.month = QDate(2027, 3, 1), .allMonths = true});
    all->setFixedWidth(420);
    sl->addWidget(one);
    sl->addWidget(all);
    s.add(u"MonthStepper: one month, all months"_qs, steppers);
    s.add(u"LanguageMenu"_qs, row({new LanguageMenu(container)}));
    auto* errors = new QWidget();
    auto* el = new QHBoxLayout(errors);
    el->setContentsMargins(0, 0, 0, 0);
    // make_exception_ptr packs the error without a throw and catch, so the view gets the same kind
    // of value that a failed load would hand over.
    el->addWidget(new ErrorView(container, std::make_exception_ptr(std::runtime_error("HTTP 503: service unavailable")),
                                [] {}));
    // No value is ever passed to this widget here, so it stays in its loading state. The minimum
    // size gives that state some room, as the content is an empty widget.
    auto* loading = new AsyncValueWidget<int>(container, new QWidget(), {});
    loading->setMinimumSize(200, 120);
    el->addWidget(loading);
    s.add(u"ErrorView with retry; AsyncValueWidget loading"_qs, errors);
    save(s, dir, u"controls-"_qs + suffix);

    // The language menu opened.
    QWidget host;
    // The menu hangs on a small window of its own, because the position for opening it is taken
    // from that window.
    host.setAutoFillBackground(true);
    host.resize(240, 220);
    auto* menu = new LanguageMenu(container, &host);
    menu->move(16, 16);
    host.show();
    // popup() returns at once, whereas exec() would wait here until somebody closed the menu. The
    // position has to be in screen coordinates, hence the mapping.
    menu->menu()->popup(host.mapToGlobal(QPoint(16, 60)));
    QTest::qWait(50);
    // The menu is a separate top-level window, so it is grabbed itself; a picture of the host
    // would not contain it.
    EXPECT_TRUE(menu->menu()->grab().save(QDir(dir).filePath(u"language-menu-"_qs + suffix + u".png"_qs)));
    menu->menu()->hide();

    // A confirmation dialog.
    QWidget parent;
    parent.show();
    // Starts the question and returns a task instead of waiting for the answer, so this function
    // can go on, take the picture and then close the dialog itself.
    auto task = ui::confirm(&parent, {.title = u"Spalte löschen"_qs,
                                      .message = u"„Material“ wird aus allen Zeilen entfernt."_qs,
                                      .cancelLabel = u"Abbrechen"_qs,
                                      .confirmLabel = u"Löschen"_qs,
                                      .danger = true});
    QTest::qWait(50);
    // The function does not hand out the dialog, so it is looked up among the children of the
    // parent after the event loop has had time to open it.
    if (auto* dialog = parent.findChild<ui::AppDialog*>()) {
        dialog->adjustSize();
        EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(u"confirm-"_qs + suffix + u".png"_qs)));
        // Answers the question with no, which lets the pending task finish.
        dialog->reject();
    }
    // Gives the closed dialog and its task time to finish before the next dialog opens on the same
    // parent.
    QTest::qWait(10);

    // The date and time pickers.
    auto date = showDatePicker(&parent, AppL10nSq(), {.initial = QDate(2026, 3, 10), .first = QDate(2024, 1, 1),
                                                      .last = QDate(2028, 12, 31)});
    QTest::qWait(50);
    // The search goes by type, so a confirmation dialog that is still being closed is not mistaken
    // for the picker.
    if (auto* dialog = parent.findChild<ui::DatePickerDialog*>()) {
        dialog->adjustSize();
        EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(u"date-picker-"_qs + suffix + u".png"_qs)));
        dialog->reject();
    }
    QTest::qWait(10);
    // The picker's texts are passed in directly and do not come from the container: the date
    // picker is always Albanian and this one German, whichever language the page is drawn in. The
    // time 07:05 shows how single digits are written.
    auto time = showTimePicker(&parent, AppL10nDe(), QTime(7, 5));
    QTest::qWait(50);
    if (auto* dialog = parent.findChild<ui::TimePickerDialog*>()) {
        dialog->adjustSize();
        EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(u"time-picker-"_qs + suffix + u".png"_qs)));
        dialog->reject();
    }
    QTest::qWait(10);
}

// Draws all pages once for each brightness, and the controls page once more for each language.
// Each brightness gives five pictures without a language (toolkit, frame, two wizards, overlays)
// and five for each of the two languages, so a full run writes 2 * (5 + 2 * 5) = 30 files.
TEST(Gallery, WritesPngs) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // An unset and an empty variable are treated alike: the test is reported as skipped, so
    // ordinary test runs write nothing.
    if (dir.isEmpty()) GTEST_SKIP() << "set VELTRANO_GALLERY_DIR to write the gallery";
    // Creates missing parent folders too, and does no harm when the folder already exists.
    QDir().mkpath(dir);
    for (auto brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        // Has to come before any page is built, since the pages read fonts and colours from the
        // applied theme while they are put together.
        ui::Theme::apply(AppTheme::forBrightness(brightness));
        const QString suffix = brightness == ui::Brightness::light ? u"light"_qs : u"dark"_qs;
        toolkitPage(dir, suffix);
        framePage(dir, suffix);
        wizardPage(dir, suffix);
        overlayPage(dir, suffix);
        // The settings live in a temporary folder, so the run neither reads nor changes the user's
        // own preferences. The folder is declared before the settings and the container, so it is
        // removed after both of them are gone.
        QTemporaryDir prefsDir;
        auto prefs = std::make_shared<QSettings>(prefsDir.filePath(u"p.ini"_qs), QSettings::IniFormat);
        state::ProviderContainer container(
            state::ContainerOptions{.overrides = {sharedPreferencesProvider.overrideWithValue(prefs)}});
        for (auto language : {QLocale::German, QLocale::Albanian}) {
            // Setting the language is a coroutine. It is waited for here, because otherwise the
            // page could be built with the texts of the previous language.
            QCoro::waitFor(container.read(localeControllerProvider.notifier()).set(QLocale(language)));
            QTest::qWait(5);
            const QString code = language == QLocale::German ? u"de"_qs : u"sq"_qs;
            // Language and brightness both go into the suffix, which gives names such as
            // controls-de-light.png and keeps the four runs from overwriting each other.
            controlsPage(container, dir, code + u"-"_qs + suffix);
        }
    }
    // The theme is shared by the whole program and the loop ends on the dark one, so the light
    // theme is put back for any test that runs afterwards.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
