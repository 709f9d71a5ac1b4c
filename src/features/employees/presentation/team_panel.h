#pragma once

#include "state/container.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AppCard;
class AppL10n;
class AppPill;
class MemberRow;
class QVBoxLayout;
namespace ui {
class Text;
}  // namespace ui

// "1 Freigabe offen" / "{n} Freigaben offen" in the language of l10n.
QString pendingApprovalsText(const AppL10n& l10n, qsizetype n);

// All of the signed-in foreman's workers, pending and blocked ones included,
// each with its approve, unblock or block button; a pill counts the pending
// ones. Rows are kept per account and updated in place.
class TeamPanel : public QWidget {
    Q_OBJECT
public:
    explicit TeamPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    QList<MemberRow*> rows() const;
    // The pending pill's text; empty when it is hidden.
    QString pendingText() const;
    // The card shown while the team is empty.
    AppCard* emptyCard() const { return empty_; }

private:
    void render();

    state::Watcher watcher_;
    ui::Text* title_;
    ui::Text* subtitle_;
    AppPill* pending_;
    AppCard* empty_;
    ui::Text* emptyText_;
    QVBoxLayout* rowsLayout_;
    QHash<QString, MemberRow*> rows_;
};
