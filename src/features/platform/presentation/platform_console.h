#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/card_row.h"
#include "core/widgets/keyed_rows.h"
#include "features/platform/domain/platform_models.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>

class BroadcastPanel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class StatStrip;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The label of a stored role or status text ("foreman", "pending", ...).
QString roleLabel(const AppL10n& l10n, const QString& role);
QString statusLabel(const AppL10n& l10n, const QString& status);

// The administrator's view over every firm of the hosted service: three
// figures, then under tabs the firms, the accounts (one search for both) or
// the broadcast panel. It keeps no data: it watches the platform providers
// and, after every action, fetches them again (refresh). Rows are kept per
// firm and per account; which firms have an action running is the
// console's, so a row made anew by a search or a refresh still shows it.
class PlatformConsole : public QWidget {
    Q_OBJECT
public:
    class FirmRow;
    class PersonRow;

    explicit PlatformConsole(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~PlatformConsole() override;

    // Fetches the viewed firm, the figures, the firms and the accounts again.
    void refresh();

    StatStrip* stats() const { return stats_; }
    ui::SegmentedButton* tabs() const { return tabs_; }
    QLineEdit* searchField() const { return search_; }
    QList<FirmRow*> firmRows() const;
    QList<PersonRow*> personRows() const;
    BroadcastPanel* broadcastPanel() const { return broadcast_; }
    // What the current list shows instead of rows (empty text, failure), or "".
    QString listMessage() const;
    // The failure of the current list's last fetch, shown above the rows
    // it still holds (or alone), or "".
    QString failureText() const;

    // The guarded run of an action on firm `firmId`: the firm is busy until
    // it ends; success refreshes the console, a failure is shown in a snack
    // bar as long as the console is on screen.
    QCoro::Task<void> runOnFirm(QString firmId, std::function<QCoro::Task<void>()> action);
    bool firmBusy(const QString& firmId) const { return busyFirms_.contains(firmId); }

private:
    void selectTab(int tab);
    void retext();
    void showFirms();
    void showPeople();
    void showMessages();
    void setFirmBusy(const QString& firmId, bool busy);

    state::Watcher watcher_;
    AppL10n l10n_;
    int tab_ = 0;
    QString searchText_;
    std::optional<state::AsyncValue<QList<PlatformCompany>>> firms_;
    std::optional<state::AsyncValue<QList<PlatformPerson>>> people_;
    QSet<QString> busyFirms_;
    ui::Text* title_;
    ui::Text* subtitle_;
    QWidget* refreshButton_;
    StatStrip* stats_;
    ui::SegmentedButton* tabs_;
    QLineEdit* search_;
    QStackedWidget* content_;
    QWidget* listPage_;
    QWidget* failureCard_;
    ui::Text* failure_;
    QWidget* spinner_;
    ui::Text* empty_;
    QWidget* firmBox_;
    QVBoxLayout* firmList_;
    QWidget* personBox_;
    QVBoxLayout* personList_;
    KeyedRows<FirmRow> firmRows_;
    KeyedRows<PersonRow> personRows_;
    BroadcastPanel* broadcast_ = nullptr;
};

// One firm: name (or "—") with a pill when deactivated, owner e-mail, city
// and industry, its figures, and the actions open, (de)activate and delete.
// The card opens the firm's detail.
class PlatformConsole::FirmRow : public CardRow {
    Q_OBJECT
public:
    FirmRow(PlatformConsole* console, state::ProviderContainer& container, PlatformCompany firm);
    // What the row shows of `firm` in the language `l10n`.
    static QString shownKey(const PlatformCompany& firm, const AppL10n& l10n);

    const PlatformCompany& firm() const { return firm_; }
    QString titleText() const;
    QString factsText() const;
    QStringList metrics() const { return metrics_; }
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    QWidget* openButton() const { return open_; }
    QWidget* activeButton() const { return active_; }
    QWidget* deleteButton() const { return delete_; }

    QCoro::Task<void> openFirm();
    QCoro::Task<void> setActive(bool active);
    QCoro::Task<void> deleteFirm();

private:
    PlatformConsole* console_;
    state::ProviderContainer& container_;
    PlatformCompany firm_;
    bool busy_ = false;
    QStringList metrics_;
    ui::Text* title_;
    ui::Text* facts_;
    QWidget* spinner_;
    QWidget* open_;
    QWidget* active_;
    QWidget* delete_;
};

// One account: name and e-mail, firm, role, status pill and the button that
// blocks (an active account) or approves (any other).
class PlatformConsole::PersonRow : public CardRow {
    Q_OBJECT
public:
    PersonRow(PlatformConsole* console, state::ProviderContainer& container, PlatformPerson person);
    // What the row shows of `person` in the language `l10n` for the account
    // `myId` (whose own row cannot block itself).
    static QString shownKey(const PlatformPerson& person, const AppL10n& l10n, const QString& myId);

    const PlatformPerson& person() const { return person_; }
    QString nameText() const;
    QString statusText() const;
    QWidget* actionButton() const { return action_; }

    QCoro::Task<void> changeStatus();

private:
    PlatformConsole* console_;
    state::ProviderContainer& container_;
    PlatformPerson person_;
    ui::Text* name_;
    QString status_;
    QWidget* action_;
};
