/*
 * Looks up a site's name in its month and throws when another site holds it; a second function
 * turns that exception into text in the user's language.
 */
#include "features/sites/data/site_names.h"

#include "core/l10n/app_l10n.h"

using namespace Qt::Literals::StringLiterals;

SiteNameTakenError::SiteNameTakenError(QString name)
    : std::runtime_error("another site of the month has this name"), name_(std::move(name)) {}

QCoro::Task<void> requireFreeSiteName(std::shared_ptr<SitesRepository> sites, Site site) {
    auto finding = sites->findByName(site.name, site.month, site.year);
    const std::optional<Site> same = co_await std::move(finding);
    // A hit with the same id is the site itself, so saving it again, or changing only the case of
    // its name, passes.
    if (same && same->id != site.id) throw SiteNameTakenError(site.name.trimmed());
}

std::optional<QString> siteNameTakenText(const AppL10n& l10n, const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        // Rethrowing is the way to learn the type of the exception behind the pointer.
        std::rethrow_exception(error);
    } catch (const SiteNameTakenError& taken) {
        return AppL10n::fill(l10n.pick(u"In diesem Monat gibt es schon eine Baustelle „{name}“."_s,
                                       u"This month already has a site named “{name}”."_s,
                                       u"Këtë muaj ka tashmë një punishte me emrin “{name}”."_s),
                             {{u"name", taken.name()}});
    } catch (...) {
        return std::nullopt;
    }
}
