#pragma once

#include "backend/supabase_client.h"
#include "features/company/data/company_repository.h"

#include <chrono>
#include <memory>

// The firm's profile over the hosted backend: table `companies` (the
// service shows each account only its own firm) and the logo in bucket
// `company` at "<firm id>/logo.jpg". Every write refreshes the open
// watchCompany stream.
class SupabaseCompanyRepository final : public CompanyRepository,
                                        public std::enable_shared_from_this<SupabaseCompanyRepository> {
public:
    static constexpr int idAttempts = 10;
    static constexpr std::chrono::milliseconds idRetryDelay{400};

    explicit SupabaseCompanyRepository(std::shared_ptr<backend::SupabaseClient> client);

    async::Stream<Company> watchCompany() override;
    QCoro::Task<void> saveProfile(Company company) override;
    QCoro::Task<void> saveOnboarding(QString industry, QString name, QString teamSize) override;
    QCoro::Task<void> saveName(QString name) override;
    QCoro::Task<void> saveNotifications(QString email, bool enabled) override;
    QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) override;
    void dispose() override;

private:
    QCoro::Task<void> writeFirm(QString id, QJsonObject values);
    struct Cache;
    // The firm's id, cached per signed-in auth user. A new firm's row can
    // appear shortly after its owner signed up, so the look-up is tried
    // several times.
    QCoro::Task<QString> firmId();
    QCoro::Task<void> update(QJsonObject values);
    void touch();

    std::shared_ptr<backend::SupabaseClient> client_;
    std::shared_ptr<Cache> cache_;
    async::StreamController<async::Signal> refresh_{async::StreamOptions{.broadcast = true}};
};
