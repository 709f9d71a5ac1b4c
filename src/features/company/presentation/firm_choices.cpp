/*
 * Builds the answer tiles for a firm's trade and its team size, each a label with an icon name.
 * Labels are picked from German, English and Albanian texts through the AppL10n passed in, so a
 * list must be built again after a change of language.
 */
#include "features/company/presentation/firm_choices.h"

using namespace Qt::StringLiterals;

QList<ChoiceGrid::Option> tradeOptions(const AppL10n& l) {
    return {{l.pick(u"Malerei"_s, u"Painting"_s, u"Bojaxhi"_s), u"format_paint"_s},
            {l.pick(u"Bau"_s, u"Construction"_s, u"Ndërtim"_s), u"foundation"_s},
            {l.pick(u"Elektro"_s, u"Electrical"_s, u"Elektro"_s), u"bolt"_s},
            {l.pick(u"Installation"_s, u"Plumbing"_s, u"Instalime"_s), u"plumbing"_s},
            {l.pick(u"Zimmerei"_s, u"Carpentry"_s, u"Zdrukthtari"_s), u"carpenter"_s},
            {l.pick(u"Anderes Handwerk"_s, u"Another trade"_s, u"Zeje tjetër"_s), u"handyman"_s}};
}

QList<ChoiceGrid::Option> teamSizeOptions(const AppL10n& l) {
    // The ranges in digits read the same in each language and so skip pick().
    return {{l.pick(u"Ich allein"_s, u"Just me"_s, u"Vetëm unë"_s), u"person"_s},
            {u"2–5"_s, u"group"_s},
            {u"6–15"_s, u"groups"_s},
            {l.pick(u"Mehr als 15"_s, u"More than 15"_s, u"Mbi 15"_s), u"domain"_s}};
}
