/*
 * Keeps the firm's profile in a hosted row and its logo in file storage. A write first finds the
 * firm's id, from the cache or by a query, then changes that row and finally signals a refresh, so
 * the watched query reads the company again. The id is cached together with the auth user it was
 * read for, and another user causes a new lookup. Member coroutines hold a shared_ptr to the
 * repository, so it outlives their awaits.
 */
#include "features/company/data/supabase_company_repository.h"

#include "backend/completion.h"
#include "core/data/photo_limits.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> authUserId(backend::SupabaseClient& client) {
    if (const auto user = client.auth().currentUser()) return user->id;
    return std::nullopt;
}

// Waits by the given clock instead of the system's, so whoever supplies the clock controls the
// delay. The timer is a local of the coroutine and so stays alive until the wait is over.
QCoro::Task<void> sleepOn(async::Clock& clock, std::chrono::milliseconds delay) {
    auto done = std::make_shared<backend::Completion>();
    auto timer = clock.createTimer();
    timer->start(delay, [done] { done->complete(); });
    co_await done->wait();
}

// Turns "  " into null and " x " into "x", so a blank input is stored as no value rather than as
// an empty string.
QJsonValue trimmedOrNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

}  // namespace

// The two fields are written and reset together, since an id means something only for the user it
// belongs to. The struct is shared so that the watched query can fill it without holding the
// repository.
struct SupabaseCompanyRepository::Cache {
    std::optional<QString> id;
    std::optional<QString> userId;  // the auth user the id was read for
};

SupabaseCompanyRepository::SupabaseCompanyRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)), cache_(std::make_shared<Cache>()) {}

async::Stream<Company> SupabaseCompanyRepository::watchCompany() {
    auto client = client_;
    auto cache = cache_;
    return watchQuery<Company>(
        client_,
        [client, cache]() -> QCoro::Task<Company> {
            // No filter is sent, so this relies on the account seeing at most one firm. Without a
            // row the blank company is returned and the cache stays untouched.
            const auto row = co_await client->from(u"companies"_s).select().maybeSingle();
            if (!row) co_return Company{};
            // Remembering the id here spares the next save its own lookup.
            cache->id = row->value(u"id").toString();
            cache->userId = authUserId(*client);
            Company company = Company::fromRow(*row);
            if (company.logoPath) {
                try {
                    auto download = client->storage(u"company"_s).download(*company.logoPath, kMaxPhotoDownloadBytes);
                    company.logo = co_await std::move(download);
                } catch (...) {
                    // Shown without a logo.
                    devlog::write(u"logo download failed"_s, u"company"_s, std::current_exception());
                }
            }
            co_return company;
        },
        {u"companies"_s}, WatchQueryOptions{.refresh = refresh_.stream()});
}

QCoro::Task<QString> SupabaseCompanyRepository::firmId() {
    // shared_from_this requires the repository to be owned by a shared_ptr, as the provider's
    // make_shared ensures.
    auto self = shared_from_this();
    const auto user = authUserId(*client_);
    if (cache_->id && cache_->userId == user) {
        // A copy: the compiler may move from the operand of co_return.
        const QString cached = *cache_->id;
        co_return cached;
    }
    // A stale entry is cleared before the lookup, so a failed one cannot leave the previous user's
    // id behind.
    cache_->id.reset();
    cache_->userId.reset();
    std::exception_ptr last;
    // The pause falls between attempts and not after the last: three attempts would mean two
    // pauses. idAttempts must be at least 1, or there would be no exception to rethrow at the end.
    for (int attempt = 1; attempt <= idAttempts; ++attempt) {
        try {
            // single fails when no row comes back, so a firm that cannot be seen yet is retried
            // just like a failed request.
            const QJsonObject row = co_await client_->from(u"companies"_s).select(u"id"_s).single();
            const QString id = row.value(u"id").toString();
            cache_->id = id;
            cache_->userId = authUserId(*client_);
            co_return id;
        } catch (...) {
            last = std::current_exception();
        }
        // The pause stands outside the handler because C++ does not allow co_await in a catch
        // block; the exception is kept in `last` for that reason.
        if (attempt < idAttempts) co_await sleepOn(client_->clock(), idRetryDelay);
    }
    std::rethrow_exception(last);
}

// The firm's row is changed and read back as one row: the service answers
// an update that changed no row (not visible to this account) as success,
// so asking for the row makes that a failure.
QCoro::Task<void> SupabaseCompanyRepository::update(QJsonObject values) {
    auto self = shared_from_this();
    const QString id = co_await firmId();
    auto writing = writeFirm(id, values);
    co_await std::move(writing);
    // A failed lookup or write throws before this point, so a refresh follows only a successful
    // change.
    touch();
}

// Does not signal a refresh itself; update and saveLogo do so once their whole work is done.
QCoro::Task<void> SupabaseCompanyRepository::writeFirm(QString id, QJsonObject values) {
    auto self = shared_from_this();
    auto request = client_->from(u"companies"_s).update(values).eq(u"id"_s, id).select(u"id"_s).single();
    co_await std::move(request);
}

QCoro::Task<void> SupabaseCompanyRepository::saveProfile(Company c) {
    // The logo path and the notification settings are left out on purpose of this row: they have
    // saves of their own, and an older copy of the profile must not overwrite them.
    return update(QJsonObject{
        {u"name"_s, c.name.trimmed()},
        {u"street"_s, c.street.trimmed()},
        {u"postal_code"_s, c.postalCode.trimmed()},
        {u"city"_s, c.city.trimmed()},
        {u"country"_s, c.country.trimmed()},
        {u"email"_s, c.email.trimmed()},
        {u"phone"_s, c.phone.trimmed()},
        {u"website"_s, c.website.trimmed()},
        {u"vat_id"_s, c.vatId.trimmed()},
        {u"tax_number"_s, c.taxNumber.trimmed()},
        {u"iban"_s, c.iban.trimmed()},
        {u"bic"_s, c.bic.trimmed()},
        {u"bank_name"_s, c.bankName.trimmed()},
        {u"invoice_footer"_s, c.invoiceFooter.trimmed()},
        {u"invoice_prefix"_s, c.invoicePrefix.trimmed()},
        {u"is_small_business"_s, c.isSmallBusiness},
        {u"setup_done"_s, c.setupDone},
        {u"send_document_copy"_s, c.sendDocumentCopy},
        {u"document_copy_email"_s, c.documentCopyEmail.trimmed()},
        {u"industry"_s, c.industry},
        {u"team_size"_s, c.teamSize},
        {u"accent_color"_s, c.accentColor.trimmed()},
    });
}

QCoro::Task<void> SupabaseCompanyRepository::saveOnboarding(QString industry, QString name, QString teamSize) {
    QJsonObject values{{u"industry"_s, industry}, {u"team_size"_s, teamSize}, {u"setup_done"_s, true}};
    // An update changes only the fields it is given, so leaving the name out keeps the stored one.
    if (!name.trimmed().isEmpty()) values.insert(u"name"_s, name.trimmed());
    return update(values);
}

QCoro::Task<void> SupabaseCompanyRepository::saveName(QString name) {
    return update(QJsonObject{{u"name"_s, name.trimmed()}});
}

QCoro::Task<void> SupabaseCompanyRepository::saveNotifications(QString email, bool enabled) {
    return update(QJsonObject{{u"notification_email"_s, trimmedOrNull(email)}, {u"notifications_enabled"_s, enabled}});
}

QCoro::Task<void> SupabaseCompanyRepository::saveLogo(std::optional<QByteArray> bytes) {
    auto self = shared_from_this();
    const QString id = co_await firmId();
    auto bucket = client_->storage(u"company"_s);
    if (bytes) {
        // The path is fixed per firm: id "f1" gives "f1/logo.jpg". A new logo therefore replaces
        // the old file, which is why upsert is needed.
        const QString path = id + u"/logo.jpg"_s;
        const backend::FileOptions options{.contentType = u"image/jpeg"_s, .upsert = true};
        // The file goes up before the record points at it, so a failed upload leaves the record as
        // it was.
        auto uploading = bucket.upload(path, *bytes, options);
        co_await std::move(uploading);
        const QJsonObject values{{u"logo_path"_s, path}};
        auto writing = writeFirm(id, values);
        co_await std::move(writing);
    } else {
        // The old path has to be read before the record is cleared, because afterwards the row no
        // longer tells which file to remove.
        auto reading = client_->from(u"companies"_s).select(u"logo_path"_s).eq(u"id"_s, id).maybeSingle();
        const auto row = co_await std::move(reading);
        const QJsonValue path = row ? row->value(u"logo_path") : QJsonValue();
        // The record first, then the file: a refused write leaves the logo
        // whole, and a failed removal leaves only a file nothing points at.
        const QJsonObject values{{u"logo_path"_s, QJsonValue::Null}};
        auto writing = writeFirm(id, values);
        co_await std::move(writing);
        // A firm without a logo has no path here, and there is no file to remove.
        if (path.isString() && !path.toString().isEmpty()) {
            try {
                const QStringList paths{path.toString()};
                auto removing = bucket.remove(paths);
                co_await std::move(removing);
            } catch (...) {
                // The failure is only logged: the record no longer names the logo, so the removal
                // counts as done for the caller.
                devlog::write(u"removing the logo file failed"_s, u"company"_s, std::current_exception());
            }
        }
    }
    // Needed after an upload even though the path is usually unchanged, because the refresh is
    // what makes watchers download the new image.
    touch();
}

void SupabaseCompanyRepository::dispose() { refresh_.close(); }

void SupabaseCompanyRepository::touch() {
    // A save may finish after dispose has closed the stream, so the signal is sent only while it
    // is open.
    if (!refresh_.isClosed()) refresh_.add(async::Signal{});
}
