#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/lazy_rows.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period.h"
#include "features/measures/domain/measure_sheet.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

class AppL10n;
class AppPill;
class EmptyState;
class PageHeader;
class PeriodPicker;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace ui {
class Text;
}

namespace measure_sheets_detail {

// One sheet of the list: its name, total, surfaces and photos, and a menu
// to edit or delete it. Tapping it elsewhere opens it.
class SheetCard : public AppCard {
    Q_OBJECT
public:
    SheetCard(std::function<void(const MeasureSheet&)> onOpen, std::function<void(const MeasureSheet&)> onDelete,
              QWidget* parent = nullptr);

    void setSheet(const MeasureSheet& sheet, const AppL10n& l10n);
    const MeasureSheet& sheet() const { return sheet_; }
    ui::Text* nameText() const { return name_; }
    // The pills shown, in order.
    QStringList pillLabels() const;
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const;

private:
    MeasureSheet sheet_;
    ui::Text* name_;
    AppPill* total_;
    AppPill* surfaces_;
    AppPill* photos_;
    QToolButton* menuButton_;
    QAction* edit_;
    QAction* delete_;
};

}  // namespace measure_sheets_detail

// The sheets that fall in the chosen period (sheets by their month, newest
// month first) ("/measure"): their count and summed area, one card per
// sheet, and the way to a new one.
class MeasureSheetsScreen : public ListScreen {
    Q_OBJECT
public:
    using Card = measure_sheets_detail::SheetCard;

    explicit MeasureSheetsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    PeriodPicker* periodPicker() const { return picker_; }
    Period period() const { return period_; }
    void setPeriod(Period period);
    AppPill* countPill() const { return countPill_; }
    AppPill* sumPill() const { return sumPill_; }
    // The cards that exist (those near the view), in list order.
    QList<Card*> cards() const;

    // The sum of the header pill: two decimals and a point, " m²" after it.
    static QString sumText(double sum);

private:
    void render();
    void retext(const AppL10n& l10n);
    QCoro::Task<void> confirmDelete(MeasureSheet sheet);

    state::Watcher watcher_;
    Period period_ = Period::thisMonth;
    QList<MeasureSheet> sheets_;
    AppPill* countPill_ = nullptr;
    AppPill* sumPill_ = nullptr;
    PeriodPicker* picker_ = nullptr;
    LazyRows<Card, MeasureSheet>* cards_ = nullptr;
    quint64 generation_ = 0;
};
