#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The administrator's door to the data of all firms.
class PlatformRepository {
public:
    virtual ~PlatformRepository() = default;

    // The name of the firm the administrator is viewing, or none while
    // viewing the own firm.
    virtual QCoro::Task<std::optional<QString>> viewingCompany() = 0;
    // Ends the view of another firm: firm-scoped data is the own firm's again.
    virtual QCoro::Task<void> closeCompany() = 0;
};
