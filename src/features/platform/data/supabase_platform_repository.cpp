#include "features/platform/data/supabase_platform_repository.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

QCoro::Task<std::optional<QString>> SupabasePlatformRepository::viewingCompany() {
    auto client = client_;
    const QString procedure = QStringLiteral("admin_viewing_company");
    const QJsonValue answer = co_await client->rpc(procedure);
    if (!answer.isArray()) throw std::runtime_error("admin_viewing_company: expected a list of rows");
    const QJsonArray rows = answer.toArray();
    if (rows.isEmpty()) co_return std::nullopt;
    if (!rows.first().isObject()) throw std::runtime_error("admin_viewing_company: a row is not an object");
    const QJsonValue name = rows.first().toObject().value(QStringLiteral("company_name"));
    if (name.isNull() || name.isUndefined()) co_return std::nullopt;
    if (!name.isString()) throw std::runtime_error("admin_viewing_company: company_name is not text");
    co_return name.toString().trimmed();
}

QCoro::Task<void> SupabasePlatformRepository::closeCompany() {
    auto client = client_;
    const QString procedure = QStringLiteral("set_admin_company_view");
    QJsonObject args;
    args.insert(QStringLiteral("target"), QJsonValue::Null);
    co_await client->rpc(procedure, args);
}
