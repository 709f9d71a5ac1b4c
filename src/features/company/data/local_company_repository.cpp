/*
 * Holds one company in memory and publishes each change to those watching. Saves build a complete
 * company from the current one and pass it to emitCompany, the one place that replaces the value
 * after construction. The state sits behind a shared_ptr that streams capture as well, so an open
 * stream does not depend on the repository object.
 */
#include "features/company/data/local_company_repository.h"

LocalCompanyRepository::LocalCompanyRepository() : state_(std::make_shared<State>()) { state_->current = demoCompany(); }

Company LocalCompanyRepository::demoCompany() {
    Company c;
    c.name = QStringLiteral("Tarvik Malerei");
    c.street = QStringLiteral("Lindenweg 12");
    c.postalCode = QStringLiteral("8400");
    c.city = QStringLiteral("Winterthur");
    c.notificationEmail = QStringLiteral("buero@tarvik-malerei.demo");
    c.setupDone = true;
    c.sendDocumentCopy = true;
    c.notificationsEnabled = true;
    return c;
}

async::Stream<Company> LocalCompanyRepository::watchCompany() {
    std::shared_ptr<State> state = state_;
    return async::Stream<Company>(
        [state](async::Listener<Company> listener) {
            // The listener is shared because the posted first value and the change handlers both
            // call it.
            auto shared = std::make_shared<async::Listener<Company>>(std::move(listener));
            auto active = std::make_shared<bool>(true);
            const Company current = state->current;
            // The change stream carries later saves only, so the company current at this moment is
            // sent separately. It is posted rather than delivered from inside the listen call.
            async::post([shared, active, current] {
                if (*active && shared->onData) shared->onData(current);
            });
            auto inner = std::make_shared<async::Subscription>(state->changes.stream().listen(
                [shared](const Company& c) {
                    if (shared->onData) shared->onData(c);
                },
                {},
                [shared] {
                    if (shared->onDone) shared->onDone();
                }));
            // Cancelling has two parts: the flag holds back a first value that is still waiting to
            // be delivered, and the inner cancel ends the later changes.
            return async::Subscription([active, inner] {
                *active = false;
                inner->cancel();
            });
        },
        true);
}

QCoro::Task<void> LocalCompanyRepository::saveProfile(Company company) {
    // The logo is not part of the profile (saveLogo stores it), as in the
    // hosted store: a profile copied before the logo changed keeps the new one.
    company.logo = state_->current.logo;
    company.logoPath = state_->current.logoPath;
    emitCompany(std::move(company));
    co_return;
}

QCoro::Task<void> LocalCompanyRepository::saveOnboarding(QString industry, QString name, QString teamSize) {
    const QString trimmed = name.trimmed();
    // A name of "  " trims to empty and keeps the current one, while setupDone becomes true in
    // either case.
    emitCompany(state_->current.copyWith({.name = trimmed.isEmpty() ? state_->current.name : trimmed,
                                          .setupDone = true,
                                          .industry = industry,
                                          .teamSize = teamSize}));
    co_return;
}

QCoro::Task<void> LocalCompanyRepository::saveName(QString name) {
    // Unlike in saveOnboarding, a blank name is not replaced here: it is stored as an empty one.
    emitCompany(state_->current.copyWith({.name = name.trimmed()}));
    co_return;
}

QCoro::Task<void> LocalCompanyRepository::saveNotifications(QString email, bool enabled) {
    emitCompany(state_->current.copyWith({.notificationEmail = email.trimmed(), .notificationsEnabled = enabled}));
    co_return;
}

QCoro::Task<void> LocalCompanyRepository::saveLogo(std::optional<QByteArray> bytes) {
    // Only a missing value clears the logo. An empty byte array still counts as present and is
    // stored as the logo.
    emitCompany(bytes ? state_->current.copyWith({.logo = *bytes}) : state_->current.copyWith({.clearLogo = true}));
    co_return;
}

// Closing the controller ends the open streams through their onDone; the current company stays
// readable.
void LocalCompanyRepository::dispose() { state_->changes.close(); }

void LocalCompanyRepository::emitCompany(Company company) {
    // The value is stored before it is published, so a listener that asks for current() already
    // gets the new company. After dispose, a save still updates the value but publishes nothing.
    state_->current = std::move(company);
    if (!state_->changes.isClosed()) state_->changes.add(state_->current);
}
