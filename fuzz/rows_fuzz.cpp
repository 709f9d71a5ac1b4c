// The row readers of every model, on whatever a service answer could hold.
// Input: one byte choosing the reader, then the row as JSON text.
#include "core/data/row_fields.h"
#include "features/auth/domain/app_user.h"
#include "features/calendar/domain/appointment.h"
#include "features/columns/domain/custom_column.h"
#include "features/company/domain/company.h"
#include "features/customers/domain/customer.h"
#include "features/employees/domain/employee.h"
#include "features/entries/domain/work_entry.h"
#include "features/measures/domain/measure_sheet.h"
#include "features/offers/domain/offer.h"
#include "features/reports/domain/report_schedule.h"
#include "features/sites/domain/site.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

const QHash<QString, QString> kUrls = {{QStringLiteral("e1/p1.jpg"), QStringLiteral("https://x.test/p1")}};

void readRow(uint8_t which, const QJsonObject& row) {
    switch (which % 16) {
    case 0: (void)AppUser::fromRow(row); break;
    case 1: (void)Appointment::fromRow(row).toRow(); break;
    case 2: (void)CustomColumn::fromRow(row).toRow(); break;
    case 3: (void)Company::fromRow(row); break;
    case 4: (void)Customer::fromRow(row).toRow(); break;
    case 5: (void)Employee::fromRow(row); break;
    case 6: (void)WorkerShift::fromRow(row).toRow(QStringLiteral("e1"), 0); break;
    case 7: (void)WorkEntry::fromRow(row, kUrls).toRow(QStringLiteral("u1")); break;
    case 8: (void)MeasureItem::fromRow(row).toRow(QStringLiteral("s1"), 0); break;
    case 9: (void)MeasureLine::fromRow(row).toRow(QStringLiteral("p1")); break;
    case 10: (void)MeasurePhoto::fromRow(row, kUrls); break;
    case 11: (void)MeasureSheet::fromRow(row, kUrls).toRow(); break;
    case 12: (void)OfferPosition::fromRow(row).toRow(QStringLiteral("o1"), 0); break;
    case 13: (void)Offer::fromRow(row, kUrls).toRow(); break;
    case 14: (void)ReportSchedule::fromRow(row, (which & 0x10) != 0); break;
    case 15: (void)Site::fromRow(row).toRow(std::nullopt); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (!doc.isObject()) return 0;
    const QJsonObject row = doc.object();
    try {
        readRow(data[0], row);
    } catch (const rows::RowFormatError&) {
        // A row that lacks a required column fails its fetch: the reader's answer.
    } catch (const std::invalid_argument&) {
        // The same answer of the readers that say so (report schedules).
    }
    // The lenient readers used by every model.
    for (auto it = row.begin(); it != row.end(); ++it) {
        (void)rows::parseTimestamp(it.value());
        (void)rows::textForm(it.value());
    }
    return 0;
}
