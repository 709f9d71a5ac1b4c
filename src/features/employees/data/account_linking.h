#pragma once

#include "features/auth/data/providers.h"
#include "features/auth/domain/app_user.h"
#include "features/employees/data/providers.h"

#include <QCoro/QCoroTask>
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

// Creates a sign-in account of the firm and links it to an employee
// (`ensureAccountEmployee` with the new account's id). When the account
// service answers that the e-mail is registered already and the firm has an
// account with it that no employee is linked to (one whose link failed
// earlier, in this run or an earlier one), that account is linked instead.
// A refused account touches no employee and fails with the account
// service's error; a failed link fails with AccountNotLinkedError.
struct AccountLinker {
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<EmployeesRepository> employees;

    static AccountLinker of(state::Ref& ref) {
        return {ref.read(authRepositoryProvider), ref.read(employeesRepositoryProvider)};
    }

    QCoro::Task<Employee> createLinked(QString email, QString fullName, QString password, UserRole role) const;
};
