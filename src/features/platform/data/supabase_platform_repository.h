/*
 * Declares the repository for the hosted backend, whose methods are coroutines that finish when
 * the service has answered. It caches nothing, so each call is a new request.
 */
#pragma once

#include "backend/supabase_client.h"
#include "features/platform/data/platform_repository.h"

#include <memory>

// Every operation is one remote procedure of the hosted service; the
// broadcast is the server function "admin-broadcast".
class SupabasePlatformRepository final : public PlatformRepository {
public:
    // The client must not be null: the operations use it without a check.
    explicit SupabasePlatformRepository(std::shared_ptr<backend::SupabaseClient> client) : client_(std::move(client)) {}

    QCoro::Task<PlatformOverview> overview() override;
    QCoro::Task<QList<PlatformCompany>> companies() override;
    QCoro::Task<QList<PlatformPerson>> people() override;
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString id) override;
    QCoro::Task<std::optional<QString>> viewingCompany() override;
    QCoro::Task<void> openCompany(QString id) override;
    QCoro::Task<void> closeCompany() override;
    QCoro::Task<void> setCompanyActive(QString id, bool active) override;
    QCoro::Task<void> setPersonStatus(QString personId, QString status) override;
    QCoro::Task<void> deleteCompany(QString id) override;
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override;

private:
    // Shared, because running operations hold their own copies and may outlast the repository.
    std::shared_ptr<backend::SupabaseClient> client_;
};
