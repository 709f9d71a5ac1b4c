// The next number of a document series, from whatever numbers are stored.
// Input: two bytes of year, then lines: the prefix, then the stored numbers.
#include "core/utils/document_number.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int year = 1900 + (data[0] | (data[1] << 8)) % 300;
    QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)).split(QLatin1Char('\n'));
    const QString prefix = lines.takeFirst();
    const QString next = nextDocumentNumber(lines, prefix, year);
    const QString head = prefix + QString::number(year) + QLatin1Char('-');
    if (!next.startsWith(head)) __builtin_trap();
    bool ok = false;
    const qint64 sequence = next.mid(head.size()).toLongLong(&ok);
    if (!ok || sequence < 1) __builtin_trap();
    return 0;
}
