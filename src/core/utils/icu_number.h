#pragma once

#include "core/utils/icu_text.h"

#include <QString>

#include <unicode/numberformatter.h>
#include <unicode/unumberformatter.h>

#include <deque>
#include <stdexcept>
#include <string>

namespace icutext {

// An ICU number format that writes every number into the one result it
// keeps, so that a call allocates nothing but the text it returns (ICU's C++
// interface makes a result of a few kilobytes per call). One thread at a
// time: formatting changes the kept result.
class NumberFormat {
public:
    NumberFormat(const icu::number::UnlocalizedNumberFormatter& settings, const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString skeleton = settings.toSkeleton(status);
        check(status, "number skeleton");
        format_.adoptInstead(
            unumf_openForSkeletonAndLocale(skeleton.getBuffer(), skeleton.length(), locale.getName(), &status));
        result_.adoptInstead(unumf_openResult(&status));
        check(status, "number format");
    }

    QString format(double value) {
        UErrorCode status = U_ZERO_ERROR;
        unumf_formatDouble(format_.getAlias(), value, result_.getAlias(), &status);
        int32_t length = 0;
        const UChar* text = ufmtval_getString(unumf_resultAsValue(result_.getAlias(), &status), &length, &status);
        check(status, "number format");
        return QString(reinterpret_cast<const QChar*>(text), length);
    }

private:
    static void check(UErrorCode status, const char* what) {
        if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }

    icu::LocalUNumberFormatterPointer format_;
    icu::LocalUFormattedNumberPointer result_;
};

// Making a format costs many times what using it does: a thread keeps one
// per language, made by `make` on first use. Declare it thread_local.
class KeptNumberFormats {
public:
    using Make = NumberFormat (*)(const QString& localeName);
    explicit KeptNumberFormats(Make make) : make_(make) {}

    NumberFormat& forLocale(const QString& localeName) {
        for (Kept& k : kept_)
            if (k.localeName == localeName) return k.format;
        kept_.push_back(Kept{localeName, make_(localeName)});
        return kept_.back().format;
    }

private:
    struct Kept {
        QString localeName;
        NumberFormat format;
    };
    Make make_;
    std::deque<Kept> kept_;  // a deque: what it handed out stays where it is
};

}  // namespace icutext
