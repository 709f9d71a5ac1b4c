/*
 * Runs the account operations against the hosted backend and turns many of its errors into
 * AuthException. Password sign-in, code checks and a sign-up that yields a session end in
 * requireProfile(), which reads the account through profileOf() and stores it in current_. The
 * live account stream writes the same field, and deleteAccount() compares against it.
 * Administration goes through callAdmin(), except for role and status changes, whose errors reach
 * the caller untranslated. Operations hold shared_from_this() while suspended, so the object must
 * be owned by a std::shared_ptr.
 */
#include "features/auth/data/supabase_auth_repository.h"

#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

using backend::AuthError;
using backend::FunctionsError;
using backend::TransportError;

// No answer came at all: the transport failed.
bool isOffline(std::exception_ptr error) {
    // An exception_ptr reveals its type only by being thrown again; the catch-all keeps that probe
    // from escaping.
    try {
        std::rethrow_exception(error);
    } catch (const TransportError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The full text form of an auth refusal: message, status and code.
QString authErrorText(const AuthError& e) {
    // Joined into one string so that translate() can find its needles in the message or the code
    // alike.
    return e.message() + u' ' + QString::number(e.status()) + u' ' + e.code();
}

// The `error` of a failed server function: the field of its JSON answer,
// else the answer's whole text.
QString functionError(const FunctionsError& e) {
    // A JSON object without a textual `error` gives an empty string, which the callers'
    // comparisons do not recognise, so it ends as AuthFailure::unknown. The raw body is used only
    // when the details are neither object nor string.
    const QJsonValue details = e.details();
    if (details.isObject()) return details.toObject().value(u"error").toString();
    if (details.isString()) return details.toString();
    return QString::fromUtf8(e.body());
}

// Matches by substring, so a longer text still counts: "user_already_exists" gives
// emailAlreadyUsed. Text that fits no test gives unknown.
AuthFailure adminFailure(const QString& error) {
    if (error.contains(u"already")) return AuthFailure::emailAlreadyUsed;
    if (error.contains(u"forbidden") || error.contains(u"not_allowed")) return AuthFailure::notAllowed;
    return AuthFailure::unknown;
}

// Maps any error of a sign-in or sign-up call: auth refusals by their
// text, no answer as offline, anything else as unknown.
[[noreturn]] void rethrowTranslated(std::exception_ptr error, AuthFailure authFallback) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthException&) {
        // Already translated, for example by requireProfile() inside signIn(); the catch-all below
        // would replace its failure code.
        throw;
    } catch (const AuthError& e) {
        throw AuthException(SupabaseAuthRepository::translate(authErrorText(e), authFallback));
    } catch (...) {
        throw AuthException(isOffline(error) ? AuthFailure::offline : AuthFailure::unknown);
    }
}

}  // namespace

// current_ points to an empty optional from the start, so it can be dereferenced before anyone
// signs in. It is shared so that the stream's query can write to it without owning the repository.
SupabaseAuthRepository::SupabaseAuthRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)), current_(std::make_shared<std::optional<AppUser>>()) {}

AuthFailure SupabaseAuthRepository::translate(const QString& errorText, AuthFailure fallback) {
    // Tried from top to bottom with the first match winning, so the order of entries matters.
    // Needles must be lower case because the text is lowered first: "Invalid login credentials
    // 400" matches the third entry and gives invalidCredentials.
    static const std::pair<const char16_t*, AuthFailure> rules[] = {
        {u"already registered", AuthFailure::emailAlreadyUsed},
        {u"already exists", AuthFailure::emailAlreadyUsed},
        {u"invalid login credentials", AuthFailure::invalidCredentials},
        {u"token", AuthFailure::invalidCode},
        {u"otp", AuthFailure::invalidCode},
        {u"expired", AuthFailure::expiredCode},
        {u"signups not allowed", AuthFailure::unknownEmail},
        {u"user not found", AuthFailure::unknownEmail},
    };
    const QString text = errorText.toLower();
    for (const auto& [needle, failure] : rules)
        if (text.contains(QStringView(needle))) return failure;
    return fallback;
}

// ----------------------------------------------------------------- streams

async::Stream<std::optional<AppUser>> SupabaseAuthRepository::authStateChanges() {
    // Held weakly so that a stream still being listened to does not keep the repository alive.
    // Each read locks it for its own duration and throws once it is gone.
    std::weak_ptr<SupabaseAuthRepository> weak = weak_from_this();
    auto client = client_;
    auto current = current_;
    // The event's content is dropped: it only triggers a read, which asks the client for the
    // current user itself.
    auto events = client_->auth().onAuthStateChange().map([](const backend::AuthState&) { return async::Signal{}; });
    return watchQuery<std::optional<AppUser>>(
        client_,
        [weak, client, current]() -> QCoro::Task<std::optional<AppUser>> {
            auto self = weak.lock();
            if (!self) throw std::logic_error("account service disposed");
            // At start the stored session is still being restored: no
            // "signed out" value before it is known.
            auto restored = client->auth().ready();
            co_await std::move(restored);
            // `current` is written only after this read succeeds, so a failed read leaves the last
            // account in place. A signed-out user gives an empty account, which clears it.
            auto account = co_await self->profileOf(client->auth().currentUser());
            *current = account;
            co_return account;
        },
        {QStringLiteral("profiles"), QStringLiteral("companies")}, WatchQueryOptions{.refresh = events});
}

async::Stream<QList<AppUser>> SupabaseAuthRepository::watchAccounts() {
    // The query captures just the client, so reading the list does not need the repository to be
    // alive.
    auto client = client_;
    return watchQuery<QList<AppUser>>(
        client_,
        [client]() -> QCoro::Task<QList<AppUser>> {
            const QJsonArray rows =
                co_await client->from(QStringLiteral("profiles")).select().eq(QStringLiteral("is_active"), true).order(QStringLiteral("full_name")).rows();
            QList<AppUser> users;
            users.reserve(rows.size());
            for (const QJsonValue& row : rows) users.append(AppUser::fromRow(row.toObject()));
            co_return users;
        },
        {QStringLiteral("profiles")});
}

// ------------------------------------------------------------- the account

QCoro::Task<std::optional<AppUser>> SupabaseAuthRepository::profileOf(std::optional<backend::User> user) {
    // An empty result stands for no user as well as for a switched-off profile; the live stream
    // reports both as signed out, and requireProfile() rejects both.
    if (!user) co_return std::nullopt;
    auto client = client_;
    const auto row = co_await client->from(QStringLiteral("profiles")).select().eq(QStringLiteral("id"), user->id).maybeSingle();
    if (!row) {
        // The row is written shortly after sign-up; until then the account
        // is an active worker named after the sign-up form.
        co_return AppUser{.id = user->id,
                          .fullName = user->userMetadata.value(u"full_name").toString(),
                          .email = user->email};
    }
    // Only an explicit false switches an account off; a missing or null `is_active` leaves it
    // active.
    if (row->value(u"is_active") == QJsonValue(false)) co_return std::nullopt;
    AppUser account = AppUser::fromRow(*row);
    const QJsonValue companyId = row->value(u"company_id");
    // An account without a firm owns none; it must still be able to sign in.
    if (companyId.isString()) {
        // Ownership is not part of the profile row, so it takes a second read. If no company row
        // comes back, the account counts as not the owner.
        const auto company = co_await client->from(QStringLiteral("companies"))
                                 .select(QStringLiteral("owner_id"))
                                 .eq(QStringLiteral("id"), companyId.toString())
                                 .maybeSingle();
        account.isCompanyOwner = company && company->value(u"owner_id").toString() == user->id;
    }
    co_return account;
}

// Turns "no account" into a failure for callers that must return one. It also sets current_
// directly, so deleteAccount() knows the new account without waiting for the stream's next read.
QCoro::Task<AppUser> SupabaseAuthRepository::requireProfile(backend::User user) {
    auto self = shared_from_this();
    const auto account = co_await profileOf(user);
    if (!account) throw AuthException(AuthFailure::unknown);
    *current_ = account;
    co_return *account;
}

// ----------------------------------------------------------------- session

QCoro::Task<AppUser> SupabaseAuthRepository::signIn(QString email, QString password) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        // Only the address is trimmed; spaces in a password may belong to it, so it is sent as
        // typed.
        const backend::Session session = co_await client_->auth().signInWithPassword(email.trimmed(), password);
        // Awaited inside the try, so errors of the profile read are translated too: a connection
        // lost after the password was accepted is reported as offline.
        co_return co_await requireProfile(session.user);
    } catch (...) {
        failure = std::current_exception();
    }
    // Does not return, so this path needs no co_return. The fallback applies to auth refusals that
    // match no rule; other errors do not use it.
    rethrowTranslated(failure, AuthFailure::invalidCredentials);
}

QCoro::Task<SignInCode> SupabaseAuthRepository::requestSignInCode(QString email, QString language) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        const QJsonObject body{{u"email"_s, email.trimmed()}, {u"language"_s, language}};
        co_await client_->invoke(QStringLiteral("send-code"), body);
        // The function's answer is not read: the result carries an empty string and an expiry
        // counted from the client's clock after the call returned, in local time.
        co_return SignInCode{QString(), client_->clock().now().toLocalTime().addSecs(signInCodeValiditySeconds)};
    } catch (const FunctionsError& e) {
        // These names are compared whole, unlike the substring tests in adminFailure(), so a
        // longer text containing one of them falls through to unknown.
        const QString error = functionError(e);
        if (error == u"delivery_blocked") throw AuthException(AuthFailure::codeDeliveryBlocked);
        if (error == u"delivery_failed") throw AuthException(AuthFailure::codeDeliveryFailed);
        throw AuthException(AuthFailure::unknown);
    } catch (const TransportError&) {
        // The code cannot be sent without an answer; the screens say so in general terms.
        throw AuthException(AuthFailure::unknown);
    }
}

QCoro::Task<AppUser> SupabaseAuthRepository::verifySignInCode(QString code, QString email) {
    return verify(std::move(code), std::move(email), false);
}

QCoro::Task<AppUser> SupabaseAuthRepository::verifySignUpCode(QString code, QString email) {
    return verify(std::move(code), std::move(email), true);
}

// Serves both code checks; the flag only selects the OTP type, which must fit the way the code was
// requested.
QCoro::Task<AppUser> SupabaseAuthRepository::verify(QString code, QString email, bool signUpCode) {
    auto self = shared_from_this();
    // Declared outside the try because it is needed after it. It is set whenever the last line is
    // reached, since an exception leaves the function.
    std::optional<backend::Session> session;
    try {
        session = co_await client_->auth().verifyOtp(email.trimmed(), code.trimmed(),
                                                     signUpCode ? backend::OtpType::signup : backend::OtpType::email);
    } catch (const AuthError& e) {
        // Only auth refusals are translated; transport errors, and those of requireProfile()
        // below, pass through as they are.
        throw AuthException(translate(authErrorText(e), AuthFailure::invalidCode));
    }
    co_return co_await requireProfile(session->user);
}

QCoro::Task<std::optional<AppUser>> SupabaseAuthRepository::signUp(QString email, QString fullName, QString password,
                                                                   UserRole role) {
    auto self = shared_from_this();
    backend::SignUpResult result;
    std::exception_ptr failure;
    try {
        // The name sent here is what profileOf() reads back from the user's metadata while the
        // profile row does not exist yet.
        const QJsonObject metadata{{u"full_name"_s, fullName.trimmed()}, {u"role"_s, roleName(role)}};
        result = co_await client_->auth().signUp(email.trimmed(), password, metadata);
    } catch (...) {
        failure = std::current_exception();
    }
    // Raised before `result` is examined, which holds nothing but its defaults after a failed
    // call.
    if (failure) rethrowTranslated(failure, AuthFailure::unknown);
    // The service's sign of an address that is already registered.
    if (result.user && result.user->identities && result.user->identities->isEmpty())
        throw AuthException(AuthFailure::emailAlreadyUsed);
    // Without a session nobody is signed in yet; the empty result tells the caller to go on with
    // verifySignUpCode().
    if (!result.session) co_return std::nullopt;
    co_return co_await requireProfile(result.session->user);
}

QCoro::Task<void> SupabaseAuthRepository::sendWelcomeMail(QString language) {
    auto self = shared_from_this();
    try {
        const QJsonObject body{{u"language"_s, language}};
        co_await client_->invoke(QStringLiteral("send-welcome"), body);
    } catch (...) {
        // Logged and swallowed, so a mail that cannot be sent does not fail the operation that
        // asked for it.
        devlog::write(QStringLiteral("welcome mail not sent"), QStringLiteral("auth"), std::current_exception());
    }
}

QCoro::Task<void> SupabaseAuthRepository::signOut() {
    auto self = shared_from_this();
    co_await client_->auth().signOut();
}

// ----------------------------------------------------------- administration

QCoro::Task<QJsonObject> SupabaseAuthRepository::callAdmin(QString action, QJsonObject fields) {
    auto self = shared_from_this();
    // Inserted last, so it replaces any field named `action` that a caller passed in.
    fields.insert(u"action"_s, action);
    backend::FunctionResponse response;
    try {
        response = co_await client_->invoke(QStringLiteral("admin-users"), fields);
    } catch (const FunctionsError& e) {
        throw AuthException(adminFailure(functionError(e)));
    } catch (const TransportError&) {
        throw AuthException(AuthFailure::unknown);
    }
    // An answer that is not a JSON object becomes an empty one, so callers that need a field must
    // check for it, as createAccount() does.
    co_return response.json().toObject();
}

QCoro::Task<AppUser> SupabaseAuthRepository::createAccount(QString email, QString fullName, QString password,
                                                           UserRole role) {
    auto self = shared_from_this();
    const QJsonObject fields{
        {u"email"_s, email.trimmed()},
        {u"password"_s, password},
        {u"fullName"_s, fullName.trimmed()},
        {u"role"_s, roleName(role)},
    };
    const QJsonObject answer = co_await callAdmin(QStringLiteral("create"), fields);
    const QJsonValue userId = answer.value(u"userId");
    if (!userId.isString()) throw std::runtime_error("admin-users answered without a userId");
    // Assembled from the arguments, not read back from `profiles`. The address is lowered here,
    // although the request carried it only trimmed.
    co_return AppUser{.id = userId.toString(),
                      .fullName = fullName.trimmed(),
                      .email = email.trimmed().toLower(),
                      .role = role};
}

QCoro::Task<std::optional<AppUser>> SupabaseAuthRepository::findAccount(QString email) {
    auto self = shared_from_this();
    // The same trimming and lowering is applied to each returned address below, so both sides of
    // the comparison have one form.
    const QString key = email.trimmed().toLower();
    // Matched ignoring case as the stored address may carry capitals; the
    // pattern can match more than the address itself (see likeLiteral).
    auto request = client_->from(QStringLiteral("profiles"))
                       .select()
                       .ilike(QStringLiteral("email"), backend::QueryBuilder::likeLiteral(key))
                       .eq(QStringLiteral("is_active"), true)
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    // The first exact match wins. Switched-off accounts were already filtered out by the query, so
    // they read as not found.
    for (const QJsonValue& row : rows) {
        const AppUser account = AppUser::fromRow(row.toObject());
        if (account.email.trimmed().toLower() == key) co_return account;
    }
    co_return std::nullopt;
}

QCoro::Task<void> SupabaseAuthRepository::updateRole(QString userId, UserRole role) {
    auto self = shared_from_this();
    // The role travels by its roleName() text, the same form that signUp() and createAccount()
    // send.
    const QJsonObject args{{u"target_user"_s, userId}, {u"target_role"_s, roleName(role)}};
    co_await client_->rpc(QStringLiteral("set_company_member_role"), args);
}

QCoro::Task<void> SupabaseAuthRepository::setStatus(QString userId, MembershipStatus status) {
    auto self = shared_from_this();
    const QJsonObject values{{u"status"_s, statusName(status)}};
    // Read back as one row: an update that changed no row (an account the
    // service does not let this one change) fails instead of passing.
    auto request = client_->from(QStringLiteral("profiles"))
                       .update(values)
                       .eq(QStringLiteral("id"), userId)
                       .select(QStringLiteral("id"))
                       .single();
    co_await std::move(request);
}

// Needs no owning pointer of its own: callAdmin() takes one, and no member is used after it.
QCoro::Task<void> SupabaseAuthRepository::setPassword(QString userId, QString password) {
    const QJsonObject fields{{u"userId"_s, userId}, {u"password"_s, password}};
    co_await callAdmin(QStringLiteral("set_password"), fields);
}

QCoro::Task<void> SupabaseAuthRepository::deleteAccount(QString userId) {
    auto self = shared_from_this();
    // Refused before any request is made; one's own account goes through deleteOwnAccount(). While
    // current_ is empty this test passes and the server function decides.
    if (*current_ && (*current_)->id == userId) throw AuthException(AuthFailure::notAllowed);
    const QJsonObject fields{{u"userId"_s, userId}};
    co_await callAdmin(QStringLiteral("delete"), fields);
}

QCoro::Task<void> SupabaseAuthRepository::deleteOwnAccount() {
    auto self = shared_from_this();
    try {
        // The body is a null value: no user id is sent, unlike in deleteAccount().
        co_await client_->invoke(QStringLiteral("delete-account"), QJsonValue());
    } catch (const FunctionsError& e) {
        throw AuthException(functionError(e) == u"not_allowed" ? AuthFailure::notAllowed : AuthFailure::unknown);
    }
    // Reached only once the deletion has succeeded, so a refused deletion leaves the user signed
    // in. Signing out first would take away the session the call is made with.
    co_await signOut();
}
