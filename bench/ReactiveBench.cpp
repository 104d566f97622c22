// Signal delivery: one raise reaching 10 subscribers, and what it allocates (nothing).
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/reactive/Reactive.h"

namespace {

// Measures what one delivery through a Signal or an ObservableValue costs in time and allocations.
// Ten lambdas add into a shared local sum, and a bag holds their subscriptions for the whole run.
void BM_SignalTo10Subscribers(benchmark::State& state) {
    engine::Signal<int> signal;
    engine::SubscriptionBag bag;
    int sum = 0;
    for (int i = 0; i < 10; ++i) signal.Subscribe([&sum](int v) { sum += v; }).AddTo(bag);

    // Starts after the subscriptions are made, so the allocations of setting them up stay out of
    // the count.
    testsupport::AllocationCounter allocations;
    for (auto _ : state) {
        signal.Raise(1);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SignalTo10Subscribers);

void BM_ObservableValueTo10Subscribers(benchmark::State& state) {
    engine::ObservableValue<int> value(0);
    engine::SubscriptionBag bag;
    int sum = 0;
    for (int i = 0; i < 10; ++i) value.Subscribe([&sum](int v) { sum += v; }).AddTo(bag);

    testsupport::AllocationCounter allocations;
    int next = 0;
    for (auto _ : state) {
        // Each call sets a value unlike the one before, first 1 against the initial 0, so no
        // iteration sets the stored value again.
        value.SetValue(++next);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs_per_set"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ObservableValueTo10Subscribers);

}  // namespace
