/*
 * Scans the existing numbers once for the largest sequence of the year, then formats the one after
 * it.
 */
#include "core/utils/document_number.h"

#include <QRegularExpression>

#include <limits>

QString nextDocumentNumber(const QStringList& existing, const QString& prefix, int year) {
    // Anchored only at the end, so whatever precedes the four year digits is accepted:
    // "RE-2025-007" yields "2025" and "007".
    static const QRegularExpression pattern(QStringLiteral("([0-9]{4})-([0-9]+)\\s*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString yearText = QString::number(year);
    qint64 max = 0;
    for (const QString& number : existing) {
        const QRegularExpressionMatch match = pattern.match(number.trimmed());
        if (!match.hasMatch() || match.capturedView(1) != yearText) continue;
        bool ok = false;
        qint64 sequence = match.capturedView(2).toLongLong(&ok);
        // A sequence that does not fit, or that could not be counted on from, counts as 0.
        if (!ok || sequence == std::numeric_limits<qint64>::max()) sequence = 0;
        if (sequence > max) max = sequence;
    }
    // With no match max is still 0 and the sequence is "001"; padding never shortens, so 999 is
    // followed by "1000".
    return prefix + yearText + u'-' + QString::number(max + 1).rightJustified(3, u'0');
}
