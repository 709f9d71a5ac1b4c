#pragma once

#include "features/platform/data/platform_repository.h"

// The in-memory demo: three firms whose active flags can be switched, three
// accounts, fixed figures. Opening a firm remembers its name as the viewed
// firm (the data stay the demo firm's) until the view is closed; a firm's
// detail is never known.
class LocalPlatformRepository final : public PlatformRepository {
public:
    LocalPlatformRepository();

    QCoro::Task<PlatformOverview> overview() override;
    QCoro::Task<QList<PlatformCompany>> companies() override;
    QCoro::Task<QList<PlatformPerson>> people() override;
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString id) override;
    QCoro::Task<std::optional<QString>> viewingCompany() override;
    QCoro::Task<void> openCompany(QString id) override;
    QCoro::Task<void> closeCompany() override;
    QCoro::Task<void> setCompanyActive(QString id, bool active) override;
    QCoro::Task<void> setPersonStatus(QString personId, QString status) override;
    QCoro::Task<void> deleteCompany(QString id) override;
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override;

    // The demo figures of the whole service.
    static const PlatformOverview demoOverview;

private:
    QList<PlatformCompany> companies_;
    std::optional<QString> viewedName_;
};
