/*
 * Shows a checklist of setup steps and works out from the firm's data which of them are done.
 * Changes in the data, the language, the theme or the dismissed flag all lead to render(), which
 * reads the current values again and writes them into the pill, the bar and the rows. The first
 * open step is highlighted and holds the single start button; clicks on it and on open rows end in
 * runStep. The card hides itself when every step is done or the user dismisses it, and emits
 * showsChanged when that outcome changes.
 */
#include "features/home/presentation/getting_started_card.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/employees/presentation/employee_form_sheet.h"
#include "features/entries/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <array>

using namespace Qt::StringLiterals;

namespace getting_started_detail {

// The 6-high bar of the share of steps done, with fully rounded ends.
class ProgressBar final : public QWidget {
public:
    explicit ProgressBar(QWidget* parent) : QWidget(parent) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui::onThemeChanged(this, [this] { update(); });
    }
    // Takes a share from 0 to 1 and does not clamp it; render passes the done steps divided by all
    // steps.
    void setValue(double value) {
        value_ = value;
        update();
    }
    double value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF all(rect());
        const qreal r = all.height() / 2;
        // Falls back to the plain surface colour when the scheme has no valid colour for the
        // track.
        p.setBrush(s.surfaceContainerHighest.isValid() ? s.surfaceContainerHighest : s.surface);
        p.drawRoundedRect(all, r, r);
        // Without this return the minimum width below would show a dot at zero progress.
        if (value_ <= 0) return;
        p.setBrush(s.primary);
        // At least as wide as high, so that both ends stay round. At 1/6, a bar 300 wide fills 50;
        // one 30 wide would fill 5 and gets 6 instead.
        p.drawRoundedRect(QRectF(0, 0, std::max(all.height(), all.width() * value_), all.height()), r, r);
    }

private:
    double value_ = 0;
};

namespace {

// A label that is struck through while `struck` is set.
class StrikeText final : public ui::Text {
public:
    using ui::Text::Text;
    void setStruck(bool struck) {
        struck_ = struck;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The label paints first, so that the line lies on top of the text.
        ui::Text::paintEvent(event);
        if (!struck_) return;
        QPainter p(this);
        const QFontMetricsF fm(font());
        // The line is as long as the text but stops at the label's content width.
        const qreal w = std::min<qreal>(fm.horizontalAdvance(text()), contentsRect().width());
        const qreal y = contentsRect().center().y() + 0.5;
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        p.drawLine(QPointF(contentsRect().left(), y), QPointF(contentsRect().left() + w, y));
    }

private:
    bool struck_ = false;
};

}  // namespace

// One step: icon, title (struck through when done), hint while open, and the
// start button (highlighted) or a chevron (other open steps).
class StepRow final : public QWidget {
public:
    // `start` is one button shared by all rows. The row just remembers it here and takes it into
    // its layout in set() once it is highlighted.
    StepRow(QString icon, std::function<void()> action, QPushButton* start, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), action_(std::move(action)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        iconView_ = new ui::IconView(icon_, 20, ui::ColorRole::onSurfaceVariant, this);
        row->addWidget(iconView_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        title_ = new StrikeText({}, ui::TextRole::bodyMedium, this);
        title_->setWordWrap(true);
        hint_ = new ui::Text({}, ui::TextRole::bodySmall, this);
        hint_->setColorRole(ui::ColorRole::onSurfaceVariant);
        hint_->setWordWrap(true);
        texts->addWidget(title_);
        texts->addWidget(hint_);
        row->addLayout(texts, 1);
        trailing_ = new QHBoxLayout;
        trailing_->setContentsMargins(0, 0, 0, 0);
        chevron_ = new ui::IconView(u"chevron_right"_s, 18, ui::ColorRole::onSurfaceVariant, this);
        trailing_->addWidget(chevron_);
        row->addLayout(trailing_);
        start_ = start;
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(200);
        // The animation drives fill_, the strength of the highlight from 0 to 1, and paintEvent
        // turns it into opacity.
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            fill_ = v.toReal();
            update();
        });
        ui::onThemeChanged(this, [this] { update(); });
    }

    // Writes the complete look of the row for the given state. It can be called again at any time,
    // and a done step can become open again, for example when the last row of its list goes away,
    // so each branch also resets what the other one set.
    void set(const QString& title, const QString& hint, bool done, bool highlighted) {
        done_ = done;
        title_->setText(title);
        title_->setWeightOverride(highlighted ? 600 : 500);
        if (done) title_->setColorRole(ui::ColorRole::onSurfaceVariant);
        else title_->clearColor();
        title_->setStruck(done);
        hint_->setText(hint);
        hint_->setVisible(!done);
        if (done) {
            iconView_->setName(u"check_circle"_s);
            const ui::ColorScheme& s = ui::Theme::of().colorScheme;
            // This colour is taken from the theme as a fixed value, so the card has to call set()
            // again after a theme change.
            iconView_->setColor(s.tertiary.isValid() ? s.tertiary : s.secondary);
        } else {
            iconView_->setName(icon_);
            iconView_->setRole(highlighted ? ui::ColorRole::primary : ui::ColorRole::onSurfaceVariant);
        }
        // The highlighted row has the start button in this place, a done row has neither.
        chevron_->setVisible(!done && !highlighted);
        if (highlighted) {
            // Moves the button over from the row that had it. Changing the parent also takes it
            // out of the old row's layout; the check avoids adding it twice when the same row
            // stays highlighted.
            if (start_->parentWidget() != this) {
                start_->setParent(this);
                trailing_->addWidget(start_);
            }
            // Needed after the move because QWidget::setParent hides the widget.
            start_->show();
        }
        setCursor(done ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Done rows leave the Tab order, as they have no action left.
        setFocusPolicy(done ? Qt::NoFocus : Qt::TabFocus);
        setAccessibleName(title);
        // Renders come with every data change, so the fade starts only when the highlight really
        // changes.
        if (highlighted != highlighted_) {
            highlighted_ = highlighted;
            fade_->stop();
            // Starts from the current strength, so that a fade turned round halfway does not jump.
            fade_->setStartValue(fill_);
            fade_->setEndValue(highlighted ? 1.0 : 0.0);
            // A row that is not visible takes the final strength at once; this is the case when
            // the card is filled before it is first shown.
            if (isVisible()) fade_->start();
            else {
                fill_ = highlighted ? 1.0 : 0.0;
                update();
            }
        }
    }
    bool done() const { return done_; }
    bool highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (fill_ <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The tint reaches 6 % opacity at full strength; halfway through the fade it is 3 %.
        p.setBrush(ui::withOpacity(ui::Theme::of().colorScheme.primary, 0.06 * fill_));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the row, after dragging away, does not count as a click. Clicks on the
        // start button are handled by the button and reach runStep through its own connection.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) run();
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) run();
        else QWidget::keyPressEvent(event);
    }

private:
    void run() {
        // Mouse clicks still arrive at a done row, so the check has to be here and not just in the
        // focus policy.
        if (done_) return;
        auto action = action_;  // the action may change this row
        action();
    }

    QString icon_;
    std::function<void()> action_;
    ui::IconView* iconView_;
    StrikeText* title_;
    ui::Text* hint_;
    QHBoxLayout* trailing_;
    ui::IconView* chevron_;
    QPushButton* start_;
    QVariantAnimation* fade_;
    qreal fill_ = 0;
    bool done_ = false;
    bool highlighted_ = false;
};

}  // namespace getting_started_detail

using getting_started_detail::ProgressBar;
using getting_started_detail::StepRow;

namespace {

// One step's texts in the order German, English, Albanian, which is the order pick() hands them to
// AppL10n::pick.
struct StepText {
    std::array<QString, 3> title;
    std::array<QString, 3> hint;
};

// The position in this table is the step's number. The icons in the constructor, the done flags in
// render and the cases in runStep use the same order, so a step has to be added or moved in all
// four places.
const std::array<StepText, GettingStartedCard::stepCount>& stepTexts() {
    static const std::array<StepText, GettingStartedCard::stepCount> texts{{
        {{u"Firmenprofil und Logo"_s, u"Company profile and logo"_s, u"Profili i firmës dhe logoja"_s},
         {u"Adresse, UID und Logo stehen auf jeder Rechnung."_s, u"Address, VAT ID and logo appear on every invoice."_s,
          u"Adresa, NIPT-i dhe logoja dalin në çdo faturë."_s}},
        {{u"Mitarbeiter freigeben"_s, u"Approve workers"_s, u"Aprovo punëtorët"_s},
         {u"Sie legen Ihre Leute an – registrieren müssen sie sich nicht."_s,
          u"You add your people — they never sign up themselves."_s,
          u"Ju i shtoni punëtorët – ata nuk regjistrohen vetë."_s}},
        {{u"Baustelle anlegen"_s, u"Open a site"_s, u"Hap punishte"_s},
         {u"Jede Baustelle sammelt Stunden, Fotos und Flächen."_s, u"Every site collects hours, photos and areas."_s,
          u"Çdo kantier mbledh orë, foto dhe sipërfaqe."_s}},
        {{u"Stunden erfassen"_s, u"Record hours"_s, u"Regjistro orët"_s},
         {u"Wer war heute wo und wie lange?"_s, u"Who was where today, and for how long?"_s,
          u"Kush ishte sot ku, dhe sa gjatë?"_s}},
        {{u"Ersten Kunden anlegen"_s, u"Add your first customer"_s, u"Shto klientin e parë"_s},
         {u"Kunden hängen an Angeboten, Rechnungen und Baustellen."_s,
          u"Customers tie quotes, invoices and sites together."_s, u"Klientët lidhin ofertat, faturat dhe kantieret."_s}},
        {{u"Erste Rechnung schreiben"_s, u"Write your first invoice"_s, u"Shkruaj faturën e parë"_s},
         {u"Aus den erfassten Stunden wird eine fertige Rechnung."_s, u"Recorded hours turn into a finished invoice."_s,
          u"Orët e regjistruara bëhen faturë e gatshme."_s}},
    }};
    return texts;
}

QString pick(const AppL10n& l10n, const std::array<QString, 3>& t) { return l10n.pick(t[0], t[1], t[2]); }

// A list that has a value and at least one row; loading or failed without a
// value counts as none.
template <typename T>
bool hasRows(const state::AsyncValue<QList<T>>& value) {
    // A list that is reloading but still has its earlier value is judged by that value.
    return value.hasValue() && !value.valueOr({}).isEmpty();
}

}  // namespace

// Uses two watchers: watcher_ holds the subscriptions that last as long as the card, while data_
// holds those on the firm's data and is emptied while the card is dismissed.
GettingStartedCard::GettingStartedCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), data_(container) {
    setObjectName(u"gettingStartedCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::titleLarge);
    subtitle_ = new ui::Text({}, ui::TextRole::bodySmall);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    pill_ = new AppPill({.tone = PillTone::accent, .mono = true});
    pill_->setObjectName(u"guideProgress"_s);
    header->addWidget(pill_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(14);
    bar_ = new ProgressBar(body);
    column->addWidget(bar_);
    column->addSpacing(10);

    start_ = ui::makeButton(ui::ButtonVariant::filled, {});
    start_->setObjectName(u"guideStart"_s);
    // Asks for the highlighted step at the time of the click, because the button moves from row to
    // row.
    connect(start_, &QPushButton::clicked, this, [this] { runStep(highlightedStep()); });
    const std::array<QString, stepCount> icons{u"image"_s,   u"person_add"_s, u"add_location_alt"_s,
                                               u"schedule"_s, u"contacts"_s,  u"receipt_long"_s};
    for (int i = 0; i < stepCount; ++i) {
        auto* row = new StepRow(icons[size_t(i)], [this, i] { runStep(i); }, start_, body);
        rows_.append(row);
        column->addWidget(row);
        column->addSpacing(4);
    }
    column->addSpacing(8);
    hide_ = ui::makeButton(ui::ButtonVariant::text, {});
    hide_->setObjectName(u"guideHide"_s);
    // Just stores the flag. The card disappears when the watch on guideDismissedProvider below
    // reports the new value.
    connect(hide_, &QPushButton::clicked, this, [this] {
        async::spawn(watcher_.container().read(guideDismissedProvider.notifier()).set(true),
                     u"saving the guide flag failed"_s, u"home"_s);
    });
    column->addWidget(hide_, 0, Qt::AlignRight);

    card_ = new AppCard({.child = body, .insets = {16, 16, 16, 12}, .radius = 16});
    outer->addWidget(card_);
    // Stays hidden until render has found out that there is something to show.
    hide();

    watcher_.watch(guideDismissedProvider, [this](bool dismissed) {
        dismissed_ = dismissed;
        // While dismissed the card reads none of the firm's data.
        if (dismissed) data_.clear();
        else watchData();
        // Needed in both cases: it hides a dismissed card and fills one that has come back.
        render();
    });
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { render(); });
    // A repaint would not be enough here, since the rows hold a colour copied from the old theme.
    ui::onThemeChanged(this, [this] { render(); });
}

GettingStartedCard::~GettingStartedCard() = default;

void GettingStartedCard::watchData() {
    // Drops earlier subscriptions first, so that a repeated call does not make each change render
    // twice.
    data_.clear();
    // Generic, because the providers deliver different types. The value is ignored, as render
    // reads all of them from the container.
    auto later = [this](const auto&) { render(); };
    data_.watch(companyStreamProvider, later);
    data_.watch(employeesStreamProvider, later);
    data_.watch(allSitesProvider, later);
    data_.watch(allEntriesProvider, later);
    data_.watch(customersProvider, later);
    data_.watch(allInvoicesProvider, later);
}

// Derives everything from the current values and keeps no count between calls. With steps 0, 1 and
// 3 done, count is 3 and firstOpen is 2: the pill says "3/6", the bar is half full and the third
// row is highlighted.
void GettingStartedCard::render() {
    auto& c = watcher_.container();
    bool showing = false;
    if (!dismissed_) {
        const auto company = c.read(companyStreamProvider);
        // The company step needs a logo; a company record without one leaves it open. The other
        // steps are done as soon as their list has a row.
        const std::array<bool, stepCount> done{
            company.hasValue() && company.valueOrNull()->logo.has_value(),
            hasRows(c.read(employeesStreamProvider)),
            hasRows(c.read(allSitesProvider)),
            hasRows(c.read(allEntriesProvider)),
            hasRows(c.read(customersProvider)),
            hasRows(c.read(allInvoicesProvider)),
        };
        int count = 0;
        int firstOpen = -1;
        for (int i = 0; i < stepCount; ++i) {
            if (done[size_t(i)]) ++count;
            else if (firstOpen < 0) firstOpen = i;
        }
        showing = count < stepCount;
        // Inside this block at least one step is open, so firstOpen is a valid index for the texts
        // below. A card that is not showing keeps the texts and row states of its last display.
        if (showing) {
            const AppL10n l10n = c.read(appL10nProvider);
            title_->setText(l10n.pick(u"Erste Schritte"_s, u"Getting started"_s, u"Hapat e parë"_s));
            subtitle_->setText(l10n.pick(u"In wenigen Minuten ist Ihr Betrieb eingerichtet."_s,
                                         u"A few minutes and your business is set up."_s,
                                         u"Për pak minuta biznesi juaj është gati."_s));
            pill_->setLabel(u"%1/%2"_s.arg(count).arg(stepCount));
            bar_->setValue(double(count) / stepCount);
            start_->setText(l10n.pick(u"Los"_s, u"Start"_s, u"Fillo"_s));
            const auto& texts = stepTexts();
            for (int i = 0; i < stepCount; ++i)
                rows_[i]->set(pick(l10n, texts[size_t(i)].title), pick(l10n, texts[size_t(i)].hint), done[size_t(i)],
                              i == firstOpen);
            // Adds the step's title, as in "Start – Record hours", because the visible label alone
            // does not say what is started.
            start_->setAccessibleName(start_->text() + u" – "_s + pick(l10n, texts[size_t(firstOpen)].title));
            hide_->setText(l10n.pick(u"Ausblenden"_s, u"Hide"_s, u"Fshihe"_s));
            hide_->setAccessibleName(hide_->text());
        }
    }
    setVisible(showing);
    // Compares with the last outcome and not with isVisible(), which also depends on the parents.
    // The signal comes after setVisible, so listeners find the card already in its new state.
    if (showing != shows_) {
        shows_ = showing;
        Q_EMIT showsChanged(showing);
    }
}

void GettingStartedCard::runStep(int index) {
    auto& c = watcher_.container();
    auto go = [&c](const QString& name) { c.read(goRouterProvider)->goNamed(name); };
    switch (index) {
    case 0: go(u"companyProfile"_s); break;
    // This step opens a form over the card's window instead of going to a route, and runs as a
    // task of its own.
    case 1: async::spawn(showEmployeeFormSheet(c, window()), u"employee form failed"_s, u"home"_s); break;
    case 2:
    case 3: go(u"entryNew"_s); break;
    case 4: go(u"customerNew"_s); break;
    case 5: go(u"invoiceNew"_s); break;
    // Also takes the -1 that highlightedStep answers when no row is highlighted.
    default: break;
    }
}

QString GettingStartedCard::progressText() const { return pill_->label(); }
double GettingStartedCard::progress() const { return bar_->value(); }
// QList::value answers null for an index out of range, so such a step counts as not done.
bool GettingStartedCard::stepDone(int index) const { return rows_.value(index) && rows_[index]->done(); }

// Reads the answer from the rows, as the last render that filled them left it, instead of working
// it out from the data again.
int GettingStartedCard::highlightedStep() const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i]->highlighted() && !rows_[i]->done()) return i;
    return -1;
}

// Null for an index out of range.
QWidget* GettingStartedCard::stepRow(int index) const { return rows_.value(index); }
