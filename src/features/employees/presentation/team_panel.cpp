/*
 * Lists the foreman's team under a heading with a count of open approvals. A change of the
 * language, the team or the pending list runs the same render(), which reads all three afresh and
 * brings the widgets in line. Rows are matched to users by account id, so a row whose status
 * change is still running survives an update with its state. The panel only hands users down; the
 * rows send status changes themselves.
 */
#include "features/employees/presentation/team_panel.h"

#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "features/auth/data/providers.h"
#include "features/employees/presentation/member_row.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The count selects the form: 1 gives "1 approval pending", 3 gives "3 approvals pending".
QString pendingApprovalsText(const AppL10n& l10n, qsizetype n) {
    return l10n.count(n, {u"1 Freigabe offen"_s, u"{n} Freigaben offen"_s},
                      {u"1 approval pending"_s, u"{n} approvals pending"_s},
                      {u"1 aprovim në pritje"_s, u"{n} aprovime në pritje"_s});
}

TeamPanel::TeamPanel(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), watcher_(container) {
    setObjectName(u"teamPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::titleMedium, this);
    subtitle_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    pending_ = new AppPill({.icon = u"hourglass_empty"_s, .tone = PillTone::accent}, this);
    header->addWidget(pending_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(12);

    auto* emptyBody = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyBody);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyText_ = new ui::Text({}, ui::TextRole::bodyMedium);
    emptyText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    empty_ = new AppCard({.child = emptyBody, .radius = 16}, this);
    column->addWidget(empty_);
    // The rows have a layout of their own, so that a position in it equals the position in the
    // team list; render() inserts by that index.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);

    // The published value is ignored and render() reads the current ones, so one callback fits
    // three providers of different types. The watches come last because render() needs every
    // widget above.
    auto later = [this](const auto&) { render(); };
    watcher_.watch(appL10nProvider, later);
    watcher_.watch(myTeamProvider, later);
    watcher_.watch(pendingTeamProvider, later);
}

// Walks the layout and not rows_, because the hash has no order while the layout follows the team
// list. Items that are not a MemberRow are skipped.
QList<MemberRow*> TeamPanel::rows() const {
    QList<MemberRow*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = qobject_cast<MemberRow*>(rowsLayout_->itemAt(i)->widget())) out << row;
    return out;
}

// isHidden() reports what render() decided, even before the panel itself is on screen.
QString TeamPanel::pendingText() const { return pending_->isHidden() ? QString() : pending_->label(); }

void TeamPanel::render() {
    auto& c = watcher_.container();
    const AppL10n l10n = c.read(appL10nProvider);
    const QList<AppUser> team = c.read(myTeamProvider);
    const qsizetype pending = c.read(pendingTeamProvider).size();

    title_->setText(l10n.pick(u"Mein Team"_s, u"My team"_s, u"Ekipi im"_s));
    subtitle_->setText(l10n.pick(u"Mitarbeiter freigeben und verwalten."_s, u"Approve and manage your workers."_s,
                                 u"Aprovoni dhe menaxhoni punëtorët tuaj."_s));
    pending_->setLabel(pendingApprovalsText(l10n, pending));
    // The count comes from its own provider and is not derived from the team list. At zero the
    // pill disappears, so its text for zero is not seen.
    pending_->setVisible(pending > 0);
    emptyText_->setText(
        l10n.pick(u"Noch keine Mitarbeiter zugeordnet."_s, u"No workers assigned yet."_s, u"Ende asnjë punëtor i caktuar."_s));
    empty_->setVisible(team.isEmpty());

    // Reuses rows by moving them from rows_ to kept. With rows for a and b and a new team of b, c:
    // b is taken and placed at 0, c is created at 1, and a stays behind in rows_ as the one to
    // remove.
    QHash<QString, MemberRow*> kept;
    for (int i = 0; i < team.size(); ++i) {
        // take() yields a null pointer for an unknown id, which marks a new member.
        MemberRow* row = rows_.take(team[i].id);
        if (row) {
            row->setUser(team[i]);
            // Taken out first so that it can be inserted at its new place; positions below i
            // already hold their final rows.
            rowsLayout_->removeWidget(row);
        } else {
            row = new MemberRow(c, team[i], this);
        }
        rowsLayout_->insertWidget(i, row);
        row->show();
        kept.insert(team[i].id, row);
    }
    // What is left in rows_ has no user in the team any more. Removing it from the layout drops it
    // from rows() at once, while deleteLater() puts off the deletion until control is back in the
    // event loop, in case one of the row's own handlers is still on the stack.
    for (MemberRow* gone : std::as_const(rows_)) {
        rowsLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    rows_ = std::move(kept);
}
