#pragma once

#include "features/auth/data/providers.h"
#include "features/auth/domain/app_user.h"
#include "features/employees/data/providers.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// The account was created, but linking it to an employee failed. The
// account stays; a second try with the same e-mail links it.
class AccountNotLinkedError : public std::exception {
public:
    AccountNotLinkedError(QString userId, std::exception_ptr cause);
    const QString& userId() const { return userId_; }
    std::exception_ptr cause() const { return cause_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString userId_;
    std::exception_ptr cause_;
    std::string text_;
};

// Accounts created in this run whose link to an employee failed, by e-mail
// (trimmed, lower case). Lives as long as the account and employee stores.
class UnlinkedAccounts {
public:
    static QString keyOf(const QString& email) { return email.trimmed().toLower(); }
    void remember(const QString& email, const QString& userId) { ids_.insert(keyOf(email), userId); }
    std::optional<QString> find(const QString& email) const;
    void forget(const QString& email) { ids_.remove(keyOf(email)); }

private:
    QHash<QString, QString> ids_;
};

extern const state::Provider<std::shared_ptr<UnlinkedAccounts>> unlinkedAccountsProvider;

// Creates a sign-in account of the firm and links it to an employee
// (`ensureAccountEmployee` with the new account's id). When an account made
// here earlier for this e-mail is still unlinked, only the link is made
// again. A refused account touches no employee and fails with the account
// service's error; a failed link fails with AccountNotLinkedError.
struct AccountLinker {
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<EmployeesRepository> employees;
    std::shared_ptr<UnlinkedAccounts> unlinked;

    static AccountLinker of(state::Ref& ref) {
        return {ref.read(authRepositoryProvider), ref.read(employeesRepositoryProvider),
                ref.read(unlinkedAccountsProvider)};
    }

    QCoro::Task<Employee> createLinked(QString email, QString fullName, QString password, UserRole role) const;
};
