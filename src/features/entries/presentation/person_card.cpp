/*
 * Builds the editor card for one person's shift and keeps its controls in step with options_,
 * which holds the current shift. An edit copies the shift with one value changed and hands it to
 * change(), which stores it, refreshes the card and then calls onChanged. setOptions() goes the
 * other way: it replaces options_ and refreshes without calling onChanged, so the owner can push
 * values back without starting another report. The break and note fields are filled once in the
 * constructor, before their signals are connected.
 */
#include "features/entries/presentation/person_card.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/responsive.h"
#include "core/utils/duration_format.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/pickers.h"
#include "features/employees/presentation/worker_name_field.h"
#include "features/entries/presentation/entry_form_fields.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/sentence_capitals.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The person's number in a 28 x 28 rounded square.
class NumberBadge final : public QWidget {
public:
    explicit NumberBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(28, 28);
        ui::onThemeChanged(this, [this] { update(); });
    }
    void setNumber(int number) {
        text_ = QString::number(number);
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ThemeData& theme = ui::Theme::of();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, theme.colorScheme.primaryContainer);
        p.setFont(MonoTextStyle::monoStrong(theme.textTheme).font());
        p.setPen(theme.colorScheme.onPrimaryContainer);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The strip at the foot of the card with the worked time.
class WorkedStrip final : public QWidget {
public:
    explicit WorkedStrip(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(new ui::IconView(u"schedule"_s, 18, ui::ColorRole::onSurfaceVariant, this));
        text = new ui::Text({}, ui::TextRole::bodyMedium, this);
        row->addWidget(text, 1);
        ui::onThemeChanged(this, [this] {
            restyle();
            update();
        });
        restyle();
    }
    ui::Text* text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, ui::Theme::of().colorScheme.surfaceContainerHigh);
    }

private:
    void restyle() {
        const ui::TextStyle mono = MonoTextStyle::monoStrong(ui::Theme::of().textTheme);
        QFont font = mono.font();
        text->setFont(font);
    }
};

}  // namespace

PersonCard::PersonCard(state::ProviderContainer& container, Options options, QWidget* parent)
    : AppCard({.insets = {16, 14, 16, 14}}, parent), watcher_(container), options_(std::move(options)) {
    setObjectName(u"personCard"_s);
    auto* body = contentLayout();
    body->setSpacing(12);

    // Number, name, remove.
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    badge_ = new NumberBadge(this);
    head->addWidget(badge_, 0, Qt::AlignVCenter);
    nameBox_ = new QWidget(this);
    auto* nameLayout = new QVBoxLayout(nameBox_);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    head->addWidget(nameBox_, 1);
    remove_ = ui::makeIconButton(u"person_remove"_s, {}, this);
    remove_->setObjectName(u"removePerson"_s);
    remove_->setIcon(ui::symbolIcon(u"person_remove"_s, ui::ColorRole::error));
    // The callback is looked up in options_ at the click, so one given later through setOptions()
    // takes effect without connecting again.
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (options_.onRemove) options_.onRemove();
    });
    head->addWidget(remove_, 0, Qt::AlignVCenter);
    body->addLayout(head);

    // Times and break.
    startLabel_ = fieldCaption(this, ui::TextRole::labelMedium);
    endLabel_ = fieldCaption(this, ui::TextRole::labelMedium);
    breakLabel_ = fieldCaption(this, ui::TextRole::labelMedium);
    start_ = new entry_form::TapField(u"schedule"_s, this);
    start_->setObjectName(u"startTime"_s);
    end_ = new entry_form::TapField(u"schedule"_s, this);
    end_->setObjectName(u"endTime"_s);
    // pickTime() is a coroutine and a slot cannot await it, so it is handed to async::spawn
    // together with the text for a failure.
    connect(start_, &QAbstractButton::clicked, this,
            [this] { async::spawn(pickTime(true), u"picking a time failed"_s, u"entries"_s); });
    connect(end_, &QAbstractButton::clicked, this,
            [this] { async::spawn(pickTime(false), u"picking a time failed"_s, u"entries"_s); });
    break_ = new QLineEdit(this);
    break_->setObjectName(u"breakMinutes"_s);
    // At most four digits, so the value lies between 0 and 9999; the empty text is accepted too.
    break_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,4}"_s), break_));
    break_->setInputMethodHints(Qt::ImhDigitsOnly);
    break_->setText(QString::number(options_.shift.breakMinutes));
    break_->setMinimumHeight(48);
    // textEdited fires for typing only, not for setText(). An emptied field fails toInt() and
    // counts as 0 minutes, yet stays empty on screen, because refresh() does not write to it.
    connect(break_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int minutes = text.toInt(&ok);
        change(options_.shift.copyWith({.breakMinutes = ok ? minutes : 0}));
    });
    startCell_ = labelledField(startLabel_, start_, this);
    endCell_ = labelledField(endLabel_, end_, this);
    breakCell_ = labelledField(breakLabel_, break_, this);
    times_ = new QGridLayout;
    times_->setHorizontalSpacing(10);
    times_->setVerticalSpacing(10);
    body->addLayout(times_);

    // What the person did.
    noteLabel_ = fieldCaption(this, ui::TextRole::labelMedium);
    note_ = new GrowingTextEdit(2, 4, this);
    note_->setSpare(0);
    note_->setObjectName(u"personNote"_s);
    // Set before the connection below: textChanged also fires for text set by code, and would
    // report a change while the card is still being built.
    note_->setPlainText(options_.shift.note);
    ui::SentenceCapitals::install(note_);
    connect(note_, &QPlainTextEdit::textChanged, this,
            [this] { change(options_.shift.copyWith({.note = note_->toPlainText()})); });
    body->addWidget(labelledField(noteLabel_, note_, this));

    auto* strip = new WorkedStrip(this);
    worked_ = strip->text;
    body->addWidget(strip);

    // Figures in the monospaced face (the style sheet sets the fields' font).
    auto monoBreak = [this] {
        const ui::TextStyle mono = MonoTextStyle::mono(ui::Theme::of().textTheme);
        break_->setStyleSheet(u"QLineEdit { font-family: \"%1\"; }"_s.arg(mono.family));
    };
    ui::onThemeChanged(this, monoBreak);
    monoBreak();

    // arrange() needs the three cells and refresh() the fields and the worked text, so both have
    // to come after everything above.
    arrange();
    refresh();
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
}

QPlainTextEdit* PersonCard::noteField() const { return note_; }

// badge_ is declared as a plain QWidget because NumberBadge is local to this file; the cast holds
// as long as the constructor puts nothing else there.
QString PersonCard::numberText() const { return static_cast<NumberBadge*>(badge_)->text(); }

QString PersonCard::workedText() const { return worked_->sourceText(); }

void PersonCard::setOptions(Options options) {
    options_ = std::move(options);
    refresh();
}

// Stores before it reports, so shift() already gives the new value while onChanged runs.
void PersonCard::change(const WorkerShift& shift) {
    options_.shift = shift;
    refresh();
    if (options_.onChanged) options_.onChanged(shift);
}

// Brings the card in line with options_. The two name widgets are made on demand and then swapped
// by showing and hiding, so text typed into the editable one survives a spell of read-only.
// Position 0 shows as number 1.
void PersonCard::refresh() {
    static_cast<NumberBadge*>(badge_)->setNumber(options_.position + 1);
    remove_->setVisible(options_.removable);
    if (options_.nameReadOnly) {
        if (!readOnlyName_) {
            readOnlyName_ = new QLineEdit(nameBox_);
            readOnlyName_->setObjectName(u"readOnlyName"_s);
            readOnlyName_->setReadOnly(true);
            readOnlyName_->setMinimumHeight(44);
            readOnlyName_->addAction(ui::symbolIcon(u"person"_s, ui::ColorRole::onSurfaceVariant),
                                     QLineEdit::LeadingPosition);
            nameBox_->layout()->addWidget(readOnlyName_);
        }
        // Nobody can type here, so the text is simply rewritten on each refresh; the editable
        // field gets its name only when it is made.
        readOnlyName_->setText(options_.shift.workerName);
        readOnlyName_->setAccessibleName(options_.shift.workerName);
        readOnlyName_->show();
        if (nameField_) nameField_->hide();
    } else {
        if (!nameField_) {
            // Made the first time it shows; from then on it keeps what is typed.
            nameField_ = new WorkerNameField(watcher_.container(), options_.shift.workerName,
                                             [this](const QString& name) {
                                                 change(options_.shift.copyWith({.workerName = name}));
                                             },
                                             nameBox_);
            nameField_->field()->edit()->setMinimumHeight(44);
            nameBox_->layout()->addWidget(nameField_);
        }
        nameField_->show();
        if (readOnlyName_) readOnlyName_->hide();
    }
    start_->setText(asClockTime(options_.shift.startMinutes));
    end_->setText(asClockTime(options_.shift.endMinutes));
    // The size hint of a TapField depends on its text, so the layout has to be told to ask again.
    start_->updateGeometry();
    end_->updateGeometry();
    const AppL10n l10n = watcher_.read(appL10nProvider);
    worked_->setText(formatHoursMinutes(options_.shift.workedMinutes(), l10n));
}

void PersonCard::retext() {
    const AppL10n l = watcher_.read(appL10nProvider);
    const QString removeText = l.pick(u"Person entfernen"_s, u"Remove person"_s, u"Hiq personin"_s);
    remove_->setToolTip(removeText);
    remove_->setAccessibleName(removeText);
    startLabel_->setText(l.pick(u"Von"_s, u"From"_s, u"Nga"_s));
    endLabel_->setText(l.pick(u"Bis"_s, u"To"_s, u"Deri"_s));
    breakLabel_->setText(l.pick(u"Pause (Min)"_s, u"Break (min)"_s, u"Pushimi (min)"_s));
    // The accessible names are read back from the captions, so the captions must have their new
    // text first.
    start_->setAccessibleName(startLabel_->sourceText());
    end_->setAccessibleName(endLabel_->sourceText());
    break_->setAccessibleName(breakLabel_->sourceText());
    noteLabel_->setText(l.pick(u"Was hat diese Person gemacht?"_s, u"What did this person do?"_s,
                               u"Çfarë bëri ky person?"_s));
    note_->setAccessibleName(noteLabel_->sourceText());
    note_->setPlaceholderText(l.pick(u"z. B. Wände gespachtelt, Fenster abgeklebt …"_s,
                                     u"e.g. filled walls, masked windows …"_s,
                                     u"p.sh. suvatoi muret, mbuloi dritaret …"_s));
    // The worked time is formatted with the language's texts, so it has to be written again too.
    refresh();
}

// Runs on each resize, but arrange() returns at once unless the compact limit was crossed.
void PersonCard::resizeEvent(QResizeEvent* event) {
    AppCard::resizeEvent(event);
    arrange();
}

// Wide windows: "Von", "Bis" and the break side by side in equal widths;
// compact ones: the two times side by side and the break below them.
void PersonCard::arrange() {
    const bool beside = !ResponsiveContext::isCompact(this);
    // arranged_ lets the first call through: breakBeside_ starts as false, which in a compact
    // window would look as if the cells were already in place.
    if (arranged_ && beside == breakBeside_) return;
    arranged_ = true;
    breakBeside_ = beside;
    // Takes the cells out of the grid only; they remain children of the card and are added again
    // below.
    for (QWidget* cell : {startCell_, endCell_, breakCell_}) times_->removeWidget(cell);
    times_->addWidget(startCell_, 0, 0);
    times_->addWidget(endCell_, 0, 1);
    if (beside) {
        times_->addWidget(breakCell_, 0, 2);
    } else {
        // Second row, spanning the two time columns.
        times_->addWidget(breakCell_, 1, 0, 1, 2);
    }
    // Stretches are 1, 1, 1 when wide and 1, 1, 0 when compact. The third has to go back to 0, or
    // the empty column would still claim a share of the width.
    for (int c = 0; c < 3; ++c) times_->setColumnStretch(c, beside || c < 2 ? 1 : 0);
}

QCoro::Task<void> PersonCard::pickTime(bool start) {
    // The card can be deleted while the picker is open; the guarded pointer shows that after the
    // wait, before a member is touched.
    QPointer<PersonCard> self = this;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const int stored = start ? options_.shift.startMinutes : options_.shift.endMinutes;
    // Brings the stored minutes into 0 to 1439, as QTime takes no hour above 23: 1500 becomes 60
    // (01:00). C++ keeps the sign of a remainder, hence the added day: -30 becomes 1410 (23:30).
    const int minutes = (stored % 1440 + 1440) % 1440;
    const QTime initial(minutes / 60, minutes % 60);
    auto picking = showTimePicker(this, l10n, initial);
    const std::optional<QTime> picked = co_await std::move(picking);
    // Without a picked time the shift stays as it is and nothing is reported.
    if (!self || !picked) co_return;
    const int value = picked->hour() * 60 + picked->minute();
    // Copies options_.shift as it is now, not as it was before the wait, so changes made in the
    // meantime are kept. A picked 07:45 is stored as 465.
    change(start ? options_.shift.copyWith({.startMinutes = value}) : options_.shift.copyWith({.endMinutes = value}));
}
