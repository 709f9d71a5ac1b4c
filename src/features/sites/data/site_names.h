#pragma once

#include "features/sites/data/sites_repository.h"
#include "features/sites/domain/site.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

class AppL10n;

// A site may not take the name another site of its month already has.
class SiteNameTakenError : public std::runtime_error {
public:
    explicit SiteNameTakenError(QString name);
    // The name as asked for, trimmed.
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Fails with SiteNameTakenError when a site other than `site` of the same
// year and month has its name (ignoring case and surrounding white space).
QCoro::Task<void> requireFreeSiteName(std::shared_ptr<SitesRepository> sites, Site site);

// What the user reads when a name is taken; none for any other failure.
std::optional<QString> siteNameTakenText(const AppL10n& l10n, const std::exception_ptr& error);
