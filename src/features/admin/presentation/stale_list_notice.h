#pragma once

#include "core/l10n/app_l10n.h"

#include <QString>

// Said above a list of the administration page whose last fetch failed: the
// rows shown are the ones fetched before.
inline QString staleListText(const AppL10n& l) {
    using namespace Qt::StringLiterals;
    return l.pick(u"Die Liste konnte nicht aktualisiert werden und ist vielleicht nicht aktuell."_s,
                  u"The list could not be refreshed and may be out of date."_s,
                  u"Lista nuk u rifreskua dot dhe mund të mos jetë e përditësuar."_s);
}
