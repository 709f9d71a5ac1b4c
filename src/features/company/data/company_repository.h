#pragma once

#include "async/stream.h"
#include "features/company/domain/company.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

// The store of the firm's profile.
class CompanyRepository {
public:
    virtual ~CompanyRepository() = default;

    virtual async::Stream<Company> watchCompany() = 0;
    virtual QCoro::Task<void> saveProfile(Company company) = 0;
    // The name is kept when it is blank; marks the set-up as done.
    virtual QCoro::Task<void> saveOnboarding(QString industry, QString name, QString teamSize) = 0;
    virtual QCoro::Task<void> saveName(QString name) = 0;
    virtual QCoro::Task<void> saveNotifications(QString email, bool enabled) = 0;
    // None removes the logo.
    virtual QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) = 0;
    virtual void dispose() = 0;
};
