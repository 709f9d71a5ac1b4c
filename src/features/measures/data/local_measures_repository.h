#pragma once

#include "core/data/in_memory_table.h"
#include "features/measures/data/measures_repository.h"

#include <QDate>

// Whole sheets in memory, seeded with one demo sheet.
class LocalMeasuresRepository final : public MeasuresRepository {
public:
    // The demo sheet belongs to the month of `today`; by default that of a
    // reference date taken once per run, when the first store is made.
    explicit LocalMeasuresRepository(std::optional<QDate> today = std::nullopt);

    // Sorted by name, lower-cased, compared code unit by code unit.
    async::Stream<QList<MeasureSheet>> watchSheetsForMonth(int year, int month) override;
    // In table order: the demo sheet, then new sheets; a saved sheet keeps its place.
    async::Stream<QList<MeasureSheet>> watchAll() override;
    // Nothing is trimmed; photos keep their bytes and get no storage path.
    QCoro::Task<MeasureSheet> save(MeasureSheet sheet) override;
    QCoro::Task<MeasureSheet> saveEdited(MeasureSheet sheet, MeasureSheet loaded) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

    static QList<MeasureSheet> demoSheets(QDate today);

private:
    InMemoryTable<MeasureSheet> table_;
};
