#pragma once

#include "features/platform/domain/platform_models.h"

#include <QJsonValue>

#include <optional>

// Readers of the console's values from the answers of the hosted service's
// remote procedures. Texts that are missing, null or of another kind read
// as their default; counts and money follow the rules below.
namespace platform_json {

// A count: a JSON number gives its integer part (cut towards zero); a text
// gives the whole number it spells in decimal digits (an optional sign, no
// spaces, no fraction); anything else, and a value beyond 64 bits, gives 0.
qint64 count(const QJsonValue& value);

// Money: a JSON number, or a text spelling a decimal number; anything else,
// and a value that is not finite, gives 0.
double money(const QJsonValue& value);

// A firm or account row. Throws rows::RowFormatError when the row is no
// object or has no text "id": one bad row fails the whole list.
PlatformCompany company(const QJsonValue& row);
PlatformPerson person(const QJsonValue& row);

// The overview; an answer that is no object gives the all-zero overview.
PlatformOverview overview(const QJsonValue& answer);

// A firm in depth; none when the answer is no object. A missing "id" takes
// `askedId`.
std::optional<PlatformCompanyDetail> companyDetail(const QJsonValue& answer, const QString& askedId);

// The broadcast's answer; error "no_answer" when it is no object. Throws
// rows::RowFormatError when "error" is neither text nor null.
BroadcastResult broadcastResult(const QJsonValue& answer);

}  // namespace platform_json
