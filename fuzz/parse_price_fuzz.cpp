// Prices typed by the user.
#include "core/utils/money_format.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Half the byte count is the number of UTF-16 units, so an odd last byte is left out: 5 bytes
    // make 2 units.
    const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    for (const QString& text : {utf8, utf16})
        if (!std::isfinite(parsePrice(text))) __builtin_trap();
    return 0;
}
