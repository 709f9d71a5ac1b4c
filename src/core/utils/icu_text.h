#pragma once

#include <QString>

#include <unicode/locid.h>
#include <unicode/unistr.h>

// Conversions between Qt's and ICU's UTF-16 strings, and the ICU locale of
// a locale name ("de", "en_GB", "sq-XK").
namespace icutext {

inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

inline icu::Locale locale(const QString& localeName) {
    QString name = localeName;
    name.replace(u'-', u'_');
    return icu::Locale(name.toLatin1().constData());
}

}  // namespace icutext
