#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include <unicode/locid.h>
#include <unicode/utypes.h>
#include <unicode/unistr.h>

// Conversions between Qt's and ICU's UTF-16 strings, the ICU locale of a
// locale name ("de", "en_GB", "sq-XK"), and the check of an ICU status.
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

// Throws when an ICU call reported a failure; `what` names the call.
inline void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

}  // namespace icutext
