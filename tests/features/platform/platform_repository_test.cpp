#include "features/platform/data/providers.h"
#include "support/await.h"
#include "support/fake_hosted_service.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using testing_support::await;
using testing_support::FakeHostedService;
using testing_support::FakeReply;

namespace {

std::shared_ptr<backend::SupabaseClient> clientFor(FakeHostedService& service) {
    return backend::SupabaseClient::create(service.url(), service.key(), {});
}

}  // namespace

TEST(PlatformRepositoryTest, HostedViewingCompanyReadsTheFirstRow) {
    FakeHostedService service;
    SupabasePlatformRepository repo(clientFor(service));
    struct Case {
        const char* name;
        QJsonValue answer;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"no row", QJsonArray{}, std::nullopt},
        {"a name, trimmed", QJsonArray{QJsonObject{{"company_name", "  Bau Quarnet "}}}, QString("Bau Quarnet")},
        {"spaces give the empty text", QJsonArray{QJsonObject{{"company_name", "   "}}}, QString("")},
        {"null name", QJsonArray{QJsonObject{{"company_name", QJsonValue::Null}}}, std::nullopt},
    };
    for (const auto& tc : cases) {
        service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::json(tc.answer));
        EXPECT_EQ(await(repo.viewingCompany()), tc.expected) << tc.name;
    }
    service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::json(QJsonArray{1}));
    EXPECT_THROW(await(repo.viewingCompany()), std::runtime_error) << "a row that is no object";
    service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::error(403, "42501", "permission denied"));
    EXPECT_THROW(await(repo.viewingCompany()), backend::ServiceError);
}

TEST(PlatformRepositoryTest, HostedCloseCompanySendsANullTarget) {
    FakeHostedService service;
    service.on("POST", "/rest/v1/rpc/set_admin_company_view", FakeReply::json(QJsonValue::Null));
    SupabasePlatformRepository repo(clientFor(service));
    await(repo.closeCompany());
    const auto calls = service.requests("POST", "/rest/v1/rpc/set_admin_company_view");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].json().toObject(), (QJsonObject{{"target", QJsonValue::Null}}));
}

TEST(PlatformRepositoryTest, InMemoryViewsNoFirmAfterClosing) {
    state::ProviderContainer c;
    EXPECT_FALSE(await(c.read(platformRepositoryProvider)->viewingCompany()).has_value());
    await(c.read(platformRepositoryProvider)->closeCompany());
    EXPECT_FALSE(await(c.read(platformRepositoryProvider)->viewingCompany()).has_value());
}
