// The customer picker's suggestions for one typed text over 10,000
// customers, next to the floor of a bare loop of lower-case substring tests
// over the same names. Goal: the picker within 3x of the floor. Building the
// picker's search index happens once per arriving list and is measured apart.
#include "features/customers/domain/customer_search.h"

#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

QList<Customer> makeCustomers(int count) {
    const QStringList firms{u"Bau"_s, u"Malerei"_s, u"Zimmerei"_s, u"Elektro"_s, u"Installationen"_s, u"Hausverwaltung"_s};
    const QStringList names{u"Berg"_s, u"Kern"_s, u"Quarnet"_s, u"Venmoor"_s, u"Hoxha"_s, u"Krasniqi"_s, u"Müller"_s};
    const QStringList cities{u"Wien"_s, u"Graz"_s, u"Linz"_s, u"Prishtinë"_s, u"Salzburg"_s};
    QList<Customer> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = names[i % names.size()];
        Customer c{.id = QString::number(i),
                   .kind = i % 3 == 0 ? CustomerKind::person : CustomerKind::organisation,
                   .customerNumber = u"K-%1"_s.arg(i, 5, 10, QChar(u'0')),
                   .firstName = u"Vorname%1"_s.arg(i % 97),
                   .lastName = name,
                   .firmName = i % 3 == 0 ? QString() : firms[i % firms.size()] + u' ' + name + u" GmbH "_s + QString::number(i),
                   .email = u"kontakt%1@%2.at"_s.arg(i).arg(name.toLower()),
                   .city = cities[i % cities.size()],
                   .vatId = i % 4 == 0 ? u"ATU%1"_s.arg(10000000 + i) : QString()};
        out.append(c);
    }
    return out;
}

const QList<Customer>& customers() {
    static const QList<Customer> list = makeCustomers(10000);
    return list;
}

const QString typed = u"Kern"_s;

void BM_PickerSuggestions(benchmark::State& state) {
    const CustomerSearch search(customers());
    for (auto _ : state) benchmark::DoNotOptimize(search.suggestions(typed));
}
BENCHMARK(BM_PickerSuggestions);

void BM_BareLowerCaseLoop(benchmark::State& state) {
    QStringList names;
    for (const Customer& c : customers()) names << c.displayName();
    for (auto _ : state) {
        const QString query = typed.trimmed().toLower();
        QStringList found;
        for (const QString& name : names)
            if (name.toLower().contains(query)) found << name;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLowerCaseLoop);

void BM_PickerIndexOfANewList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CustomerSearch(customers()));
}
BENCHMARK(BM_PickerIndexOfANewList);

}  // namespace

BENCHMARK_MAIN();
