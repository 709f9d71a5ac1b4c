#pragma once

#include "features/platform/domain/platform_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The administrator's door to the data of all firms. Every failure of the
// service passes to the caller unchanged.
class PlatformRepository {
public:
    virtual ~PlatformRepository() = default;

    virtual QCoro::Task<PlatformOverview> overview() = 0;
    virtual QCoro::Task<QList<PlatformCompany>> companies() = 0;
    virtual QCoro::Task<QList<PlatformPerson>> people() = 0;
    // None when the service knows no such firm.
    virtual QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString id) = 0;

    // The name of the firm the administrator is viewing, or none while
    // viewing the own firm.
    virtual QCoro::Task<std::optional<QString>> viewingCompany() = 0;
    // Firm-scoped reads answer with the data of firm `id` from now on.
    virtual QCoro::Task<void> openCompany(QString id) = 0;
    // Ends the view of another firm: firm-scoped data is the own firm's again.
    virtual QCoro::Task<void> closeCompany() = 0;

    virtual QCoro::Task<void> setCompanyActive(QString id, bool active) = 0;
    // `status` is the stored text: "active" or "blocked" from the console.
    virtual QCoro::Task<void> setPersonStatus(QString personId, QString status) = 0;
    // Removes the firm with its accounts, sites, entries and invoices.
    virtual QCoro::Task<void> deleteCompany(QString id) = 0;

    // Sends `subject` and `body` (both trimmed by the caller) by `channel`
    // to `audience`; with `test` it only counts the recipients.
    virtual QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel,
                                                   QString subject, bool test) = 0;
};
