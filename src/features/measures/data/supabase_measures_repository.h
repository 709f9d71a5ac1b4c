#pragma once

#include "backend/supabase_client.h"
#include "features/measures/data/measures_repository.h"

#include <memory>
#include <optional>

// The sheets of the hosted backend: tables `measure_sheets`, `measure_items`,
// `measure_photos` and `measure_lines`, and the photo files in the bucket
// "measure-photos". The service removes a sheet's items and photos, and a
// photo's lines, with their parent row.
class SupabaseMeasuresRepository final : public MeasuresRepository {
public:
    explicit SupabaseMeasuresRepository(std::shared_ptr<backend::SupabaseClient> client);

    // Ordered by name, descending, sheets without a name last.
    async::Stream<QList<MeasureSheet>> watchSheetsForMonth(int year, int month) override;
    async::Stream<QList<MeasureSheet>> watchAll() override;
    // Stores the trimmed name; yields the sheet with its name as given.
    QCoro::Task<MeasureSheet> save(MeasureSheet sheet) override;
    QCoro::Task<MeasureSheet> saveEdited(MeasureSheet sheet, MeasureSheet loaded) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override {}

private:
    async::Stream<QList<MeasureSheet>> watch(std::optional<int> year, std::optional<int> month);

    std::shared_ptr<backend::SupabaseClient> client_;
};
