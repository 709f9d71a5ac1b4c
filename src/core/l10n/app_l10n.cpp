/*
 * Chooses among German, English and Albanian texts by the stored language and fills in their
 * numbers and named placeholders. An arbitrary locale goes through resolveLocale() before
 * lookupAppL10n(), which throws for a language without texts.
 */
#include "core/l10n/app_l10n.h"

#include <stdexcept>

QLocale AppL10n::locale() const {
    switch (language_) {
    case Language::en: return QLocale(QLocale::English);
    case Language::sq: return QLocale(QLocale::Albanian);
    case Language::de: break;
    }
    return QLocale(QLocale::German);
}

// Returns a reference to one of its arguments, so they must outlive the result;
// somethingWentWrong() passes statics for that reason.
const QString& AppL10n::pick(const QString& de, const QString& en, const QString& sq) const {
    switch (language_) {
    case Language::en: return en;
    case Language::sq: return sq;
    case Language::de: break;
    }
    return de;
}

const QString& AppL10n::somethingWentWrong() const {
    static const QString de = QStringLiteral("Etwas ist schiefgelaufen");
    static const QString en = QStringLiteral("Something went wrong");
    static const QString sq = QStringLiteral("Diçka shkoi keq");
    return pick(de, en, sq);
}

QString AppL10n::count(qint64 n, const Forms& de, const Forms& en, const Forms& sq) const {
    const Forms& forms = language_ == Language::en ? en : language_ == Language::sq ? sq : de;
    return plural(n, forms.one, forms.other);
}

QString AppL10n::plural(qint64 n, const QString& one, const QString& other) {
    // Just 1 takes the singular; 0 and negative numbers take the other form.
    QString text = n == 1 ? one : other;
    return text.replace(QStringLiteral("{n}"), QString::number(n));
}

QString AppL10n::fill(QString text, std::initializer_list<std::pair<QStringView, QString>> values) {
    // One pass from left to right, so an inserted value is never searched again.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0) break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) break;
        out += QStringView(text).mid(i, open - i);
        const QStringView key = QStringView(text).mid(open + 1, close - open - 1);
        const std::pair<QStringView, QString>* found = nullptr;
        // No early exit: when a key is listed twice, the last entry wins.
        for (const auto& entry : values)
            if (entry.first == key) found = &entry;
        if (found) {
            out += found->second;
            i = close + 1;
        } else {
            // An unknown key stays in the text. Only its brace is copied and the scan resumes
            // right behind it, so in "{a {n}" the inner {n} is still filled.
            out += u'{';
            i = open + 1;
        }
    }
    out += QStringView(text).mid(i);
    return out;
}

QList<QLocale> supportedLocales() {
    // The order matters: resolveLocale() falls back to the first entry.
    return {QLocale(QLocale::German), QLocale(QLocale::Albanian), QLocale(QLocale::English)};
}

QString languageCode(const QLocale& locale) {
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    return QLocale::languageToCode(locale.language());
}

bool isSupported(const QLocale& locale) {
    const QLocale::Language l = locale.language();
    return l == QLocale::German || l == QLocale::English || l == QLocale::Albanian;
}

AppL10n lookupAppL10n(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::German: return AppL10nDe();
    case QLocale::English: return AppL10nEn();
    case QLocale::Albanian: return AppL10nSq();
    default: break;
    }
    throw std::invalid_argument("AppL10n has no texts for the locale \"" + locale.name().toStdString() +
                                "\"; supported are de, en and sq");
}

QLocale resolveLocale(const QLocale& locale) {
    // Only the language survives: de_AT becomes plain German, and French, having no texts, becomes
    // German too.
    return isSupported(locale) ? QLocale(locale.language()) : supportedLocales().first();
}
