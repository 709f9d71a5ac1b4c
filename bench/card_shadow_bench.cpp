// Cards in a page that scrolls, in both themes, to the first painted frame: one card as tall as a
// long table (20,000 and 200,000 high), and 2,000 short cards in a column; next to the same page
// holding plain widgets instead of cards. The light theme's shadows must cost about what the dark
// theme's (no shadows) cost: no image of a card's full size is drawn or kept.
//
//   scripts/bench card_shadow_bench
#include "core/theme/app_theme.h"
#include "core/widgets/app_card.h"
#include "ui/theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Builds the page with `fill`, shows it 1280 x 820, paints the top and then the end.
void showAndPaint(const std::function<void(QVBoxLayout*)>& fill) {
    QScrollArea area;
    auto* page = new QWidget();
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    fill(column);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(1280, 820);
    area.show();
    QCoreApplication::processEvents();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    area.render(&image);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    area.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void applyTheme(bool light) { ui::Theme::apply(light ? AppTheme::light() : AppTheme::dark()); }

void BM_TallCard(benchmark::State& state) {
    applyTheme(state.range(1) != 0);
    for (auto _ : state)
        showAndPaint([&](QVBoxLayout* column) {
            auto* card = new AppCard({});
            card->setFixedHeight(int(state.range(0)));
            column->addWidget(card);
        });
}
BENCHMARK(BM_TallCard)->ArgsProduct({{20000, 200000}, {0, 1}})->ArgNames({"height", "light"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShortCards(benchmark::State& state) {
    applyTheme(state.range(0) != 0);
    for (auto _ : state)
        showAndPaint([](QVBoxLayout* column) {
            for (int i = 0; i < 2000; ++i)
                column->addWidget(new AppCard(
                    {.child = new QLabel(QStringLiteral("Bau & Handel %1 GmbH\nK-%1 · Wien").arg(i)), .onTap = [] {}}));
        });
}
BENCHMARK(BM_ShortCards)->Arg(0)->Arg(1)->ArgName("light")->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same texts as plain labels.
void BM_PlainLabels(benchmark::State& state) {
    applyTheme(true);
    for (auto _ : state)
        showAndPaint([](QVBoxLayout* column) {
            for (int i = 0; i < 2000; ++i)
                column->addWidget(new QLabel(QStringLiteral("Bau & Handel %1 GmbH\nK-%1 · Wien").arg(i)));
        });
}
BENCHMARK(BM_PlainLabels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
