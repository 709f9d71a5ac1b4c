/*
 * Builds the work log page: a month stepper, a search field, summary pills and one card per listed
 * site. Provider changes arrive through `watcher_`; language, role, site list, month and query
 * changes end in `relist()`, which filters the sites, feeds the cards and finishes with
 * `refreshFigures()`. Work entries take a second path: `regroupRows()` sorts them into
 * `rowsBySite_`, and `giveRows()` hands each card its share. Both paths meet in
 * `SiteCard::refresh()`, which redraws a card from its stored site and figures. State such as
 * `month_` and `rowsBySite_` must be updated before the step that reads it.
 */
#include "features/sites/presentation/month_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/responsive.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/avatar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/month_stepper.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/print/site_report_preview.h"
#include "features/sites/data/month_figures.h"
#include "features/sites/data/providers.h"
#include "features/sites/presentation/month_calendar.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using month_screen_detail::Crew;
using month_screen_detail::SiteCard;

// Collects each worker once, in order of first appearance in the rows. Names are compared after
// trimming but with case, so " Anna" and "Anna" merge while "anna" stays separate; blank names are
// dropped.
QStringList siteCrew(const QList<WorkEntry>& rows) {
    QStringList names;
    for (const WorkEntry& row : rows)
        for (const WorkerShift& shift : row.shifts) {
            const QString name = shift.workerName.trimmed();
            if (!name.isEmpty() && !names.contains(name)) names << name;
        }
    return names;
}

// Takes the first letter of the first two words, in upper case: "anna maria berg" gives "AM", a
// single word gives one letter, and a blank name gives an empty string.
QString crewInitials(const QString& name) {
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    QString out;
    for (const QString& word : words.mid(0, 2)) out += word.left(1).toUpper();
    return out;
}

namespace {

QString newSiteText(const AppL10n& l10n) { return l10n.pick(u"Neue Baustelle"_s, u"New site"_s, u"Punishte e re"_s); }

void goToSite(state::ProviderContainer& c, const QString& siteId, int year, int month) {
    c.read(goRouterProvider)
        ->goNamed(u"site"_s, {{u"siteId"_s, siteId}},
                  {{u"year"_s, QString::number(year)}, {u"month"_s, QString::number(month)}});
}

// Text wrapped into at most `maxLines` lines, the last one ending in "…"
// when the text is longer.
class ClampedText final : public QWidget {
public:
    // The height depends on the width because the text wraps, so the size policy has to announce
    // height-for-width or the layout would reserve a single line. A theme change can alter the
    // font, hence new geometry as well as a repaint.
    ClampedText(ui::TextRole role, int maxLines, QWidget* parent = nullptr)
        : QWidget(parent), role_(role), maxLines_(maxLines) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        ui::onThemeChanged(this, [this] {
            updateGeometry();
            update();
        });
    }

    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    // Counts the wrapped lines at this width: two lines of 24 px ask for 48. Empty text still
    // yields one entry from `lines()`, so an unnamed site keeps one line of height.
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).size() * lineHeight())); }
    // Asks for the whole text on one line. The rounding up and the extra pixel keep fractional
    // glyph widths from forcing a wrap when the hint is granted.
    QSize sizeHint() const override {
        const QFontMetricsF fm(style().font());
        return {int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(lineHeight()))};
    }
    QSize minimumSizeHint() const override { return {40, int(std::ceil(lineHeight()))}; }

protected:
    // Paints exactly the lines that `heightForWidth()` counted, since both use `lines()`. The
    // starting offset centres the glyphs in the line box: with a line height of 24 and a font
    // height of 20 the first line starts at 2.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ui::TextStyle s = style();
        p.setFont(s.font());
        p.setPen(s.color);
        const QFontMetricsF fm(s.font());
        qreal y = (lineHeight() - fm.height()) / 2;
        for (const QString& line : lines(width())) {
            p.drawText(QRectF(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight();
        }
    }

private:
    ui::TextStyle style() const { return ui::roleStyle(ui::Theme::of().textTheme, role_); }
    // Never less than the font's own height, so lines cannot overlap and the centring offset in
    // `paintEvent()` cannot turn negative.
    qreal lineHeight() const { return std::max(style().lineHeight(), QFontMetricsF(style().font()).height()); }

    // Breaks the text with QTextLayout and returns at most `maxLines_` strings. With a limit of 2,
    // the first string is a normal wrapped line and the second is everything that remains,
    // shortened to the width. The limit must be at least 1; with 0 the clamping test never
    // matches. Empty text or a width of zero skips the layout and returns the text as it is.
    QStringList lines(int width) const {
        if (text_.isEmpty() || width <= 0) return {text_};
        QTextLayout layout(text_, style().font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList out;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width must be set before `textStart()` and `textLength()` are used, because it
            // decides how much text the line takes.
            line.setLineWidth(width);
            // On the last permitted line the whole remainder is taken, not just this line's part,
            // so `elidedText()` can tell whether anything is cut off. A remainder that fits comes
            // back without an ellipsis.
            if (out.size() == maxLines_ - 1) {
                const QString rest = text_.mid(line.textStart()).simplified();
                out << QFontMetricsF(style().font()).elidedText(rest, Qt::ElideRight, width);
                break;
            }
            out << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    QString text_;
    ui::TextRole role_;
    int maxLines_;
};

// The round 26 x 26 bubble of one crew member, ringed in the surface colour.
Avatar* newBubble(const QString& text, QWidget* parent) {
    auto* bubble = new Avatar({.size = 26,
                               .tone = {.fill = ui::ColorRole::secondaryContainer,
                                        .ink = ui::ColorRole::onSecondaryContainer},
                               .ring = ui::ColorRole::surface,
                               .ringWidth = 1.5,
                               .textRole = ui::TextRole::labelSmall,
                               .textWeight = 700,
                               .textSize = 10},
                              parent);
    bubble->setLetter(text);
    return bubble;
}

// The 48 x 48 rounded square with the site icon.
class SiteIcon final : public QWidget {
public:
    explicit SiteIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(48, 48);
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& s = ui::Theme::of().colorScheme;
        p.setPen(Qt::NoPen);
        p.setBrush(s.primaryContainer);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::paintSymbol(p, QRectF(rect()), u"construction"_s, s.onPrimaryContainer, 24);
    }
};

// The anchor and the site are taken by value so they stay valid while the coroutine is suspended;
// the container is a reference and must outlive it. Exceptions end here, in the log and a snack
// bar.
QCoro::Task<void> previewSite(state::ProviderContainer& container, QPointer<QWidget> anchor, Site site) {
    try {
        auto task = showSiteReportPreview(container, anchor.data(), site);
        co_await std::move(task);
    } catch (...) {
        devlog::write(u"site preview failed"_s, u"sites"_s, std::current_exception());
        // The window may have been destroyed during the wait, in which case the QPointer is null
        // and the failure is only logged.
        if (anchor) ui::showSnackBar(anchor, container.read(appL10nProvider).somethingWentWrong());
    }
}

}  // namespace

// ---------------------------------------------------------------------------

Crew::Crew(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The trailing stretch keeps the bubbles at the left; `setNames()` inserts by index from 0,
    // which places them in front of it.
    row->addStretch(1);
}

// Rebuilds the bubbles from scratch. Up to three names get their own bubble and the rest share
// one: five names show three sets of initials and "+2".
void Crew::setNames(const QStringList& names) {
    // Deleting a widget also takes it out of the layout, so only the stretch remains and the
    // insert index can start again at 0.
    for (QWidget* b : bubbles_) delete b;
    bubbles_.clear();
    auto* row = static_cast<QHBoxLayout*>(layout());
    int at = 0;
    for (const QString& name : names.mid(0, 3)) {
        auto* bubble = newBubble(crewInitials(name), this);
        bubble->setToolTip(ui::plainToolTip(name));
        bubble->setAccessibleName(name);
        row->insertWidget(at++, bubble);
        bubbles_ << bubble;
    }
    if (names.size() > 3) {
        auto* more = newBubble(u"+"_s + QString::number(names.size() - 3), this);
        more->setAccessibleName(more->letter());
        row->insertWidget(at, more);
        bubbles_ << more;
    }
    // With nobody to show, the row is hidden so that the card's layout gives it no height.
    setVisible(!names.isEmpty());
}

QStringList Crew::bubbleTexts() const {
    QStringList out;
    for (QWidget* b : bubbles_) out << static_cast<Avatar*>(b)->letter();
    return out;
}

// The "+n" bubble is given no tooltip in `setNames()`, so its entry adds no name; the list still
// runs parallel to `bubbleTexts()`.
QStringList Crew::bubbleTooltips() const {
    QStringList out;
    for (QWidget* b : bubbles_) out << b->toolTip();
    return out;
}

// ---------------------------------------------------------------------------

SiteCard::SiteCard(state::ProviderContainer& container, const Site& site, QWidget* parent)
    : AppCard({.child = nullptr, .insets = {16, 16, 16, 8}, .radius = 16}, parent), watcher_(container), site_(site) {
    setOnTap([this] { openSite(); });
    auto* column = contentLayout();
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(new SiteIcon(this), 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* name = new ClampedText(ui::TextRole::titleMedium, 2, this);
    name->setObjectName(u"siteName"_s);
    // `name_` holds the widget under a more general type; `name()` and `refresh()` cast it back to
    // ClampedText, so nothing else may be stored here.
    name_ = name;
    middle->addWidget(name_);
    subtitle_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setElide(true);
    middle->addWidget(subtitle_);
    error_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    error_->setColorRole(ui::ColorRole::error);
    error_->hide();
    middle->addWidget(error_);
    crew_ = new Crew(this);
    crew_->hide();
    middle->addSpacing(2);
    middle->addWidget(crew_);
    top->addLayout(middle, 1);

    auto* figures = new QWidget(this);
    // The same 104 px is the limit against which `refresh()` shrinks the total's font; change both
    // together.
    figures->setMaximumWidth(104);
    auto* right = new QVBoxLayout(figures);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    total_ = new ui::Text({}, ui::TextRole::titleMedium, figures);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(total_);
    count_ = new ui::Text({}, ui::TextRole::bodySmall, figures);
    count_->setColorRole(ui::ColorRole::onSurfaceVariant);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(count_);
    right->addStretch(1);
    top->addWidget(figures, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addSpacing(12);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(4);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    preview_ = ui::makeButton(ui::ButtonVariant::text, {}, u"description"_s, 18, this);
    preview_->setMinimumHeight(44);
    connect(preview_, &QPushButton::clicked, this, [this] { openPreview(); });
    bottom->addWidget(preview_);
    bottom->addStretch(1);
    auto* chevron = new ui::IconView(u"chevron_right"_s, 22, ui::ColorRole::onSurfaceVariant, this);
    // Lets clicks on the arrow fall through to the card, whose tap opens the site.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    bottom->addWidget(chevron);
    column->addLayout(bottom);

    watcher_.watch(appL10nProvider, [this](const AppL10n&) { refresh(); });
    // The total's font is set explicitly in `refresh()` from the theme's text styles, so it has to
    // be computed again when the theme changes.
    ui::onThemeChanged(total_, [this] { refresh(); });
}

// Replaces only the site's own data; the figures from the last `setRows()` stay and are shown with
// it.
void SiteCard::setSite(const Site& site) {
    site_ = site;
    refresh();
}

// Condenses the rows into crew, latest date, minutes and count, and keeps only those figures. The
// latest date is found by comparison, so it does not rely on the order of the rows; the crew order
// does follow it.
void SiteCard::setRows(const QList<WorkEntry>& rows, bool failed) {
    Figures next;
    next.crew = siteCrew(rows);
    for (const WorkEntry& row : rows)
        if (!next.last.isValid() || row.date > next.last) next.last = row.date;
    next.minutes = siteTotalMinutes(rows);
    next.count = rows.size();
    next.failed = failed;
    // Entry changes reach every card, so unchanged figures skip the redraw. The check for an empty
    // count label lets a card that has not shown anything yet through, even when a site without
    // rows matches the default figures.
    if (next == figures_ && !count_->sourceText().isEmpty()) return;
    figures_ = std::move(next);
    refresh();
}

QString SiteCard::name() const { return static_cast<ClampedText*>(name_)->text(); }
QString SiteCard::subtitle() const { return subtitle_->sourceText(); }
QString SiteCard::total() const { return total_->sourceText(); }
QString SiteCard::entryCount() const { return count_->sourceText(); }

// Writes every text of the card anew from `site_`, `figures_` and the current language, so callers
// only store their change and call this.
void SiteCard::refresh() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const int minutes = figures_.minutes;

    static_cast<ClampedText*>(name_)->setText(site_.name);
    QString line = monthYearLabel(l10n, site_.year, site_.month);
    // Without any dated row there is no last day, and the line ends after the month.
    if (figures_.last.isValid())
        line += u" · "_s + AppL10n::fill(l10n.pick(u"Zuletzt {date}"_s, u"Last worked {date}"_s, u"Së fundi {date}"_s),
                                         {{u"date", formatShortDate(l10n, figures_.last)}});
    subtitle_->setText(line);
    error_->setText(l10n.somethingWentWrong());
    error_->setVisible(figures_.failed);
    crew_->setNames(figures_.crew);

    // The total in monospaced bold 18, smaller when it would not fit.
    const QString total = formatHoursMinutes(minutes, l10n);
    total_->setText(total);
    qreal size = 18;
    // Captures `size` by reference, so each pass of the loop measures the reduced font. The size
    // falls in steps of 0.5 and stops at 9: a total 130 px wide at 18 needs about 101 px at 14,
    // the first step that fits into 104.
    auto font = [&size] {
        return MonoTextStyle::mono(ui::Theme::of().textTheme).withSize(size).withWeight(700).font();
    };
    while (size > 9 && QFontMetricsF(font()).horizontalAdvance(total) > 104) size -= 0.5;
    total_->setFont(font());
    count_->setText(entriesCount(l10n, figures_.count));

    preview_->setText(l10n.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s));
    preview_->setAccessibleName(preview_->text() + u" – "_s + site_.name);
    // A site without entries has nothing to preview; this also covers a failed load, where the
    // card receives no rows.
    preview_->setEnabled(figures_.count > 0);
    setAccessibleName(site_.name);
}

void SiteCard::openSite() { goToSite(watcher_.container(), site_.id, site_.year, site_.month); }

// Anchored to the window instead of the card, because the card can be removed by a new listing
// while the preview is open.
void SiteCard::openPreview() {
    async::spawn(previewSite(watcher_.container(), QPointer<QWidget>(window()), site_), u"site preview failed"_s,
                 u"sites"_s);
}

// ---------------------------------------------------------------------------

MonthScreen::MonthScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), summaries_(container) {
    setObjectName(u"monthScreen"_s);
    const QDate today = QDate::currentDate();
    // The month is kept as its first day, here and in the stepper's callback; the code elsewhere
    // compares only year and month.
    month_ = QDate(today.year(), today.month(), 1);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    auto* pills = new QWidget;
    auto* pillFlow = new ui::FlowLayout(pills, 8, 6);
    sitesPill_ = new AppPill({.icon = u"construction"_s, .tone = PillTone::neutral});
    entriesPill_ = new AppPill({.icon = u"list"_s, .tone = PillTone::neutral});
    hoursPill_ = new AppPill({.icon = u"schedule"_s, .tone = PillTone::success, .mono = true});
    for (auto* pill : {sitesPill_, entriesPill_, hoursPill_}) pillFlow->addWidget(pill);
    sitesPill_->setObjectName(u"sitesPill"_s);
    entriesPill_->setObjectName(u"entriesPill"_s);
    hoursPill_->setObjectName(u"hoursPill"_s);
    newSite_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s);
    connect(newSite_, &QPushButton::clicked, this, [this] { watcher_.container().read(goRouterProvider)->goNamed(u"entryNew"_s); });
    header_ = new PageHeader({.title = title_, .subtitle = pills, .actions = {newSite_}});
    column->addWidget(header_);
    column->addSpacing(16);

    stepper_ = new MonthStepper(container, {.month = month_,
                                            .allMonths = false,
                                            .onChanged =
                                                [this](QDate month) {
                                                    // `month_` is set first because `watchSummaries()`
                                                    // and `relist()` both read it. Within the same year
                                                    // `watchSummaries()` does nothing, and the pills are
                                                    // updated by the `relist()` call.
                                                    month_ = QDate(month.year(), month.month(), 1);
                                                    stepper_->setMonth(month_);
                                                    watchSummaries();
                                                    relist();
                                                },
                                            .onTapLabel = [this] { openCalendar(); },
                                            .onAllToggled =
                                                [this](bool all) {
                                                    // `month_` is left untouched, so switching back from
                                                    // all months returns to the month shown before.
                                                    allMonths_ = all;
                                                    stepper_->setAllMonths(all);
                                                    relist();
                                                }});
    column->addWidget(stepper_);
    column->addSpacing(12);

    search_ = new QLineEdit;
    search_->setObjectName(u"siteSearch"_s);
    search_->setClearButtonEnabled(true);
    search_->addAction(ui::symbolIcon(u"search"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        relist();
    });
    column->addWidget(search_);
    column->addSpacing(16);

    // Cards are kept by site: a listed site keeps its card (and what it has
    // loaded), a site no longer listed loses it.
    cards_ = new LazyRows<SiteCard, Site>(
        {.make =
             [this](const Site& site, QWidget* parent) {
                 auto* card = new SiteCard(watcher_.container(), site, parent);
                 // A card created after the entries arrived would otherwise stay empty until their
                 // next change, since the entries watch serves only the cards that exist at that
                 // moment.
                 giveRows(card);
                 return card;
             },
         .refit = [](SiteCard* card, const Site& site) { card->setSite(site); },
         .spacing = 12});
    column->addWidget(cards_);
    empty_ = new EmptyState({.icon = u"construction"_s});
    empty_->hide();
    column->addWidget(empty_);
    column->addSpacing(0);
    bottomSpace_ = new QWidget;
    bottomSpace_->setFixedHeight(24);
    column->addWidget(bottomSpace_);
    column->addStretch(1);

    scroll->setWidget(new ModulePanel({.body = body, .maxWidth = 1320}));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The floating "Neue Baustelle" of compact windows.
    fab_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s, 20, this);
    // A child of the screen and not of the scrolled body, so it stays in place while the list
    // moves. No layout manages it; `placeFab()` sets its geometry.
    fab_->setObjectName(u"newSiteFab"_s);
    fab_->setMinimumHeight(56);
    connect(fab_, &QPushButton::clicked, this, [this] { watcher_.container().read(goRouterProvider)->goNamed(u"entryNew"_s); });
    fab_->hide();

    watcher_.watch(appL10nProvider, [this](const AppL10n&) {
        retext();
        relist();
    });
    // Besides the buttons, the role decides the wording of the empty message, which `relist()`
    // sets.
    watcher_.watch(canManageTeamProvider, [this](bool) {
        updateRole();
        relist();
    });
    watcher_.watch(allSitesProvider, [this](const auto&) { relist(); });
    // The cards' rows come from the one list of every row (which the month
    // figures read too), never from a list per site: one query and one
    // realtime channel however many sites are listed.
    watcher_.watch(allEntriesProvider, [this](const auto&) {
        // Regrouping comes first because `giveRows()` reads `rowsBySite_` and `rowsFailed_`.
        regroupRows();
        cards_->forEachRow([this](SiteCard* card, const Site&) { giveRows(card); });
    });
    watchSummaries();
}

// Groups the entries by site. It counts as failed only when there is an error and no value at all,
// so a failed reload that still carries earlier rows keeps showing them. The stable sort puts the
// oldest day first and leaves rows of the same day in their given order.
void MonthScreen::regroupRows() {
    const auto value = watcher_.read(allEntriesProvider);
    rowsFailed_ = !value.hasValue() && value.hasError();
    rowsBySite_.clear();
    for (const WorkEntry& row : value.valueOr({})) rowsBySite_[row.siteId].append(row);
    for (QList<WorkEntry>& rows : rowsBySite_)
        std::stable_sort(rows.begin(), rows.end(), [](const WorkEntry& a, const WorkEntry& b) { return a.date < b.date; });
}

// A site without entries gets an empty list from `value()`, which adds no key to the hash, so the
// method can stay const.
void MonthScreen::giveRows(SiteCard* card) const {
    card->setRows(rowsBySite_.value(card->site().id), rowsFailed_);
}

QList<SiteCard*> MonthScreen::siteCards() const { return cards_->rows(); }
SiteCard* MonthScreen::revealCard(int index) { return cards_->reveal(index); }

QStringList MonthScreen::figures() const {
    QStringList out;
    // Asks `isHidden()` and not `isVisible()`, so the answer depends on the pill's own state and
    // is right even before the window is shown.
    for (auto* pill : {sitesPill_, entriesPill_, hoursPill_})
        if (!pill->isHidden()) out << pill->label();
    return out;
}

// Keeps a subscription to one year at a time. Going from March to April 2025 returns early; going
// from December 2025 to January 2026 drops the old year and watches the new one.
void MonthScreen::watchSummaries() {
    if (summariesYear_ == month_.year()) return;
    // Set before watching, because `refreshFigures()` compares it with the year of `month_`.
    summariesYear_ = month_.year();
    summaries_.clear();
    summaries_.watch(monthSummariesProvider(summariesYear_), [this](const MonthSummaries&) { refreshFigures(); });
}

void MonthScreen::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    title_->setText(l10n.pick(u"Arbeitsplan"_s, u"Work log"_s, u"Ditari i punës"_s));
    newSite_->setText(newSiteText(l10n));
    newSite_->setAccessibleName(newSite_->text());
    fab_->setText(newSiteText(l10n));
    fab_->setAccessibleName(fab_->text());
    // The button is outside any layout, so a longer or shorter label does not resize it by itself;
    // `placeFab()` below then aligns it to the right edge again.
    fab_->adjustSize();
    search_->setPlaceholderText(
        l10n.pick(u"Baustelle oder Person suchen …"_s, u"Search a site or a person …"_s, u"Kërko punishte ose person …"_s));
    search_->setAccessibleName(search_->placeholderText());
    placeFab();
}

// Managers see exactly one of the two buttons, the header's in wide windows and the floating one
// in compact ones; others see neither.
void MonthScreen::updateRole() {
    const bool manager = watcher_.read(canManageTeamProvider);
    const bool compact = ResponsiveContext::isCompact(this);
    newSite_->setVisible(manager && !compact);
    fab_->setVisible(manager && compact);
    // The floating button covers at least 56 + 16 = 72 px at the bottom, so 96 px lets the last
    // card scroll clear of it.
    bottomSpace_->setFixedHeight(compact ? 96 : 24);
    // Must follow the visibility change, as `placeFab()` returns at once for a hidden button.
    placeFab();
}

// Pins the button 16 px from the right and bottom edges. In a 400 x 800 screen a button of 180 x
// 56 lands at x = 204, y = 728. Raising it keeps it above the scroll area.
void MonthScreen::placeFab() {
    if (fab_->isHidden()) return;
    const QSize size = fab_->sizeHint().expandedTo(QSize(0, 56));
    fab_->setGeometry(width() - 16 - size.width(), height() - 16 - size.height(), size.width(), size.height());
    fab_->raise();
}

void MonthScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width may have crossed the compact limit; the call also moves the floating button to the
    // new corner.
    updateRole();
}

void MonthScreen::relist() {
    auto& c = watcher_.container();
    const AppL10n l10n = c.read(appL10nProvider);
    const auto value = c.read(allSitesProvider);

    // A list that failed before it ever arrived shows the failure with a retry.
    const bool failed = !value.hasValue() && value.hasError();
    if (failed) {
        if (!errorView_) {
            // Created on the first failure and reused afterwards. Retrying invalidates
            // `allSitesProvider`, whose watch brings control back to `relist()`.
            errorView_ = new ErrorView(c, value.error(), [this] { watcher_.container().invalidate(allSitesProvider); });
            // The empty state sits in the scrolled column, so its parent's layout is that column;
            // the error view goes directly before it.
            auto* column = static_cast<QVBoxLayout*>(empty_->parentWidget()->layout());
            column->insertWidget(column->indexOf(empty_), errorView_);
        } else {
            errorView_->setError(value.error());
        }
        errorView_->show();
    } else if (errorView_) {
        errorView_->hide();
    }

    // A query of blanks counts as no query, and lower case on both sides makes the match ignore
    // case.
    const QString query = query_.trimmed().toLower();
    QList<Site> listed;
    for (const Site& site : value.valueOr({})) {
        const bool inMonth = allMonths_ || (site.year == month_.year() && site.month == month_.month());
        if (inMonth && (query.isEmpty() || site.name.toLower().contains(query))) listed << site;
    }
    // Newest month first: (2026, 1) comes before (2025, 12) because the year is compared first.
    // Sites of the same month keep the provider's order.
    std::stable_sort(listed.begin(), listed.end(), [](const Site& a, const Site& b) {
        return std::pair(a.year, a.month) > std::pair(b.year, b.month);
    });

    // The id ties a card to its site across listings. The second text is built from the name, year
    // and month, the site fields a card displays, so it differs when one of them changes.
    cards_->setItems(listed, [](const Site& site) { return site.id; },
                     [](const Site& site) { return u"%1|%2|%3"_s.arg(site.name).arg(site.year).arg(site.month); });
    // Stored before `refreshFigures()` runs, which reads it for the sites pill.
    listed_ = int(listed.size());

    const bool manager = c.read(canManageTeamProvider);
    empty_->setMessage(manager ? l10n.pick(u"Für diesen Monat gibt es noch keine Baustelle. Klicke auf „Neue Baustelle“, "
                                           u"um zu beginnen."_s,
                                           u"No site for this month yet. Tap “New site” to begin."_s,
                                           u"Ende asnjë punishte për këtë muaj. Shtypni „Punishte e re“ për të filluar."_s)
                               : l10n.pick(u"Für diesen Monat hat der Administrator noch keine Baustelle angelegt."_s,
                                           u"The admin has not opened a site for this month yet."_s,
                                           u"Administratori ende nuk ka hapur punishte për këtë muaj."_s));
    // After a failure the list is empty too, but then the error view explains it and this hint
    // would mislead.
    empty_->setVisible(listed.isEmpty() && !failed);
    refreshFigures();
}

// The sites pill counts what is listed, so it follows the search. Entries and hours come from the
// month's summary regardless of the query, and are hidden when all months are shown or the month
// has no entries.
void MonthScreen::refreshFigures() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    sitesPill_->setLabel(l10n.count(listed_, {u"1 Baustelle"_s, u"{n} Baustellen"_s}, {u"1 site"_s, u"{n} sites"_s},
                                    {u"1 punishte"_s, u"{n} punishte"_s}));
    bool monthFigures = false;
    // Reads the summaries only for the year being watched, so the pills do not rest on a year
    // without a subscription.
    if (!allMonths_ && summariesYear_ == month_.year()) {
        const MonthSummaries summaries = watcher_.read(monthSummariesProvider(month_.year()));
        if (summaries.contains(month_.month())) {
            const MonthSummary summary = summaries.value(month_.month());
            if (summary.entryCount > 0) {
                monthFigures = true;
                entriesPill_->setLabel(entriesCount(l10n, summary.entryCount));
                hoursPill_->setLabel(formatHoursMinutes(summary.minutes, l10n));
            }
        }
    }
    entriesPill_->setVisible(monthFigures);
    hoursPill_->setVisible(monthFigures);
}

void MonthScreen::openCalendar() {
    // With all months listed there is no single month for the calendar to open.
    if (allMonths_) return;
    async::spawn(showMonthCalendar(watcher_.container(), this, month_), u"month calendar failed"_s, u"sites"_s);
}
