/*
 * Passes the name, notification and logo changes to the company repository inside guard(), whose
 * result is each method's answer.
 */
#include "features/company/presentation/company_controller.h"

#include "features/company/data/providers.h"

QCoro::Task<bool> CompanyController::saveName(QString name) {
    return guard([this, name]() -> QCoro::Task<void> { co_await ref().read(companyRepositoryProvider)->saveName(name); });
}

QCoro::Task<bool> CompanyController::saveNotifications(QString email, bool enabled) {
    return guard([this, email, enabled]() -> QCoro::Task<void> {
        co_await ref().read(companyRepositoryProvider)->saveNotifications(email, enabled);
    });
}

// An empty optional goes on to saveLogo() as it is, the same call with which
// CompanyProfileScreen::removeLogo() removes the logo.
QCoro::Task<bool> CompanyController::setLogo(std::optional<QByteArray> bytes) {
    return guard([this, bytes]() -> QCoro::Task<void> { co_await ref().read(companyRepositoryProvider)->saveLogo(bytes); });
}

const state::NotifierProvider<CompanyController> companyControllerProvider =
    state::notifierProvider<CompanyController>("companyControllerProvider");
