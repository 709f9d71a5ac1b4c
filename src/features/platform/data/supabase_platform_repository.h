#pragma once

#include "backend/supabase_client.h"
#include "features/platform/data/platform_repository.h"

#include <memory>

// Every operation is one remote procedure of the hosted service.
class SupabasePlatformRepository final : public PlatformRepository {
public:
    explicit SupabasePlatformRepository(std::shared_ptr<backend::SupabaseClient> client) : client_(std::move(client)) {}

    QCoro::Task<std::optional<QString>> viewingCompany() override;
    QCoro::Task<void> closeCompany() override;

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
