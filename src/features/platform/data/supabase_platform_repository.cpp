/*
 * Carries out the console's operations on the hosted service. Reads send a procedure through
 * `call`, wait for its JSON and have it checked and converted, mostly by platform_json. Writes
 * wait for the answer and drop it, so a failure shows only as an exception out of the wait. The
 * broadcast goes through the client's `invoke` instead. The client is the only state, and each
 * coroutine hands on its own copy of the pointer.
 */
#include "features/platform/data/supabase_platform_repository.h"

#include "core/data/row_fields.h"
#include "features/platform/data/platform_json.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// One remote procedure; its answer of any JSON kind.
QCoro::Task<QJsonValue> call(std::shared_ptr<backend::SupabaseClient> client, QString procedure,
                             QJsonObject args = {}) {
    // `client` is taken by value, so the coroutine's frame keeps it alive during the wait even if
    // the repository is destroyed meanwhile.
    auto answering = client->rpc(procedure, args);
    const QJsonValue answer = co_await std::move(answering);
    co_return answer;
}

// An empty array passes, but null or an object throws, so an unexpected answer is not mistaken for
// an empty list.
QJsonArray requireArray(const QJsonValue& answer, const char* procedure) {
    if (!answer.isArray()) throw rows::RowFormatError(std::string(procedure) + ": expected a list of rows");
    return answer.toArray();
}

}  // namespace

// Has no check of its own: an answer that is no object becomes all zeros in the reader.
QCoro::Task<PlatformOverview> SupabasePlatformRepository::overview() {
    auto answering = call(client_, u"platform_overview"_s);
    const QJsonValue answer = co_await std::move(answering);
    co_return platform_json::overview(answer);
}

QCoro::Task<QList<PlatformCompany>> SupabasePlatformRepository::companies() {
    auto answering = call(client_, u"platform_companies"_s);
    const QJsonArray found = requireArray(co_await std::move(answering), "platform_companies");
    QList<PlatformCompany> list;
    list.reserve(found.size());
    // Keeps the service's order and any duplicates. If a row throws, the rows already in `list`
    // are lost with it.
    for (const QJsonValue& row : found) list.append(platform_json::company(row));
    co_return list;
}

QCoro::Task<QList<PlatformPerson>> SupabasePlatformRepository::people() {
    auto answering = call(client_, u"platform_people"_s);
    const QJsonArray found = requireArray(co_await std::move(answering), "platform_people");
    QList<PlatformPerson> list;
    list.reserve(found.size());
    // Same all-or-nothing reading as in `companies`.
    for (const QJsonValue& row : found) list.append(platform_json::person(row));
    co_return list;
}

QCoro::Task<std::optional<PlatformCompanyDetail>> SupabasePlatformRepository::companyDetail(QString id) {
    auto answering = call(client_, u"platform_company_detail"_s, {{u"target"_s, id}});
    const QJsonValue answer = co_await std::move(answering);
    // `id` is a by-value parameter, so it is still valid after the wait, when the reader may need
    // it as the fallback id.
    co_return platform_json::companyDetail(answer, id);
}

QCoro::Task<std::optional<QString>> SupabasePlatformRepository::viewingCompany() {
    auto answering = call(client_, u"admin_viewing_company"_s);
    const QJsonArray found = requireArray(co_await std::move(answering), "admin_viewing_company");
    // No row means that no other firm is being viewed. Only the first row is read; further rows
    // are ignored.
    if (found.isEmpty()) co_return std::nullopt;
    if (!found.first().isObject()) throw rows::RowFormatError("admin_viewing_company: a row is not an object");
    const QJsonValue name = found.first().toObject().value("company_name"_L1);
    // A row without a name counts as no view as well, while a name of another kind throws below.
    if (name.isNull() || name.isUndefined()) co_return std::nullopt;
    if (!name.isString()) throw rows::RowFormatError("admin_viewing_company: company_name is not text");
    // A blank name gives an empty string, which is not the same as none.
    co_return name.toString().trimmed();
}

// The object remembers no current firm; the switch is entirely the effect of the procedure.
QCoro::Task<void> SupabasePlatformRepository::openCompany(QString id) {
    auto answering = call(client_, u"switch_company"_s, {{u"target_company"_s, id}});
    co_await std::move(answering);
}

QCoro::Task<void> SupabasePlatformRepository::closeCompany() {
    // Leaving the view uses another procedure than entering it, and sends "target" as an explicit
    // null rather than leaving it out.
    auto answering = call(client_, u"set_admin_company_view"_s, {{u"target"_s, QJsonValue::Null}});
    co_await std::move(answering);
}

// The argument keys differ between procedures ("target_company" here, "target" for the detail and
// the deletion), so they cannot be copied from one call to another.
QCoro::Task<void> SupabasePlatformRepository::setCompanyActive(QString id, bool active) {
    auto answering = call(client_, u"set_company_active"_s, {{u"target_company"_s, id}, {u"active"_s, active}});
    co_await std::move(answering);
}

// The status goes out as given, so the caller must keep to the stored texts.
QCoro::Task<void> SupabasePlatformRepository::setPersonStatus(QString personId, QString status) {
    auto answering =
        call(client_, u"set_person_status"_s, {{u"target_person"_s, personId}, {u"new_status"_s, status}});
    co_await std::move(answering);
}

QCoro::Task<void> SupabasePlatformRepository::deleteCompany(QString id) {
    auto answering = call(client_, u"platform_delete_company"_s, {{u"target"_s, id}});
    co_await std::move(answering);
}

QCoro::Task<BroadcastResult> SupabasePlatformRepository::broadcast(Audience audience, QString body,
                                                                   NoticeChannel channel, QString subject, bool test) {
    // The local copy keeps the client alive during the wait; after this line the coroutine touches
    // no member.
    auto client = client_;
    const QJsonObject request{{u"channel"_s, channelName(channel)},
                              {u"segment"_s, segment(audience)},
                              {u"subject"_s, subject},
                              {u"body"_s, body},
                              {u"test"_s, test}};
    auto sending = client->invoke(u"admin-broadcast"_s, request);
    const backend::FunctionResponse response = co_await std::move(sending);
    // An error code in the answer comes back as `BroadcastResult::error`, not as an exception.
    co_return platform_json::broadcastResult(response.json());
}
