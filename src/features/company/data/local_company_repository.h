#pragma once

#include "features/company/data/company_repository.h"

#include <memory>

// The firm of the in-memory demo. Every save makes its result the current
// company and publishes it.
class LocalCompanyRepository final : public CompanyRepository {
public:
    LocalCompanyRepository();
    static Company demoCompany();

    // First the current company, then every company published afterwards.
    async::Stream<Company> watchCompany() override;
    QCoro::Task<void> saveProfile(Company company) override;
    QCoro::Task<void> saveOnboarding(QString industry, QString name, QString teamSize) override;
    QCoro::Task<void> saveName(QString name) override;
    QCoro::Task<void> saveNotifications(QString email, bool enabled) override;
    QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) override;
    void dispose() override;

    const Company& current() const { return state_->current; }

private:
    struct State {
        Company current;
        async::StreamController<Company> changes{async::StreamOptions{.broadcast = true}};
    };
    void emitCompany(Company company);

    std::shared_ptr<State> state_;
};
