// Announcing a key change to its observers, beside a plain map assignment
// followed by as many virtual calls (the least any announcement costs).

#include "CoreBindings/Core/CBKeyValueObserver.h"
#include "CoreBindings/Core/CBKeyValueStore.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Only counts its calls, so the time measured is that of announcing and not of the observer's own
// work.
class CountingObserver : public CBKeyValueObserver {
public:
    void ValueDidChange(CBKeyValueStore*, const CBString&) override { ++calls; }
    long calls = 0;
};

void BM_SetValueForKeyPath(benchmark::State& state)
{
    CBKeyValueStore store;
    // The vector owns the observers and the store is handed raw pointers; each observer has its
    // own allocation, so its address stays the same when the vector grows.
    std::vector<std::unique_ptr<CountingObserver>> observers;
    for (int i = 0; i < state.range(0); ++i) {
        observers.push_back(std::make_unique<CountingObserver>());
        store.AddObserver("gamma", observers.back().get());
    }
    const CBString key("gamma");
    CBValue value;
    double level = 0.0;
    for (auto _ : state) {
        level += 1.0; // a new whole number each time, so every set announces
        value.SetFloat64(level);
        store.SetValueForKeyPath(key, value);
    }
    // Reads the first observer, so the argument must be at least 1; the registered runs use 1, 10
    // and 100.
    benchmark::DoNotOptimize(observers.front()->calls);
    // An item is one set of the key, however many observers hear of it.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetValueForKeyPath)->Arg(1)->Arg(10)->Arg(100);

class Callee {
public:
    virtual ~Callee() = default;
    virtual void Changed(const std::string& key) = 0;
};

class CountingCallee : public Callee {
public:
    void Changed(const std::string&) override { ++calls; }
    long calls = 0;
};

void BM_MapAssignAndVirtualCalls(benchmark::State& state)
{
    std::map<std::string, double> values;
    std::vector<std::unique_ptr<Callee>> callees;
    for (int i = 0; i < state.range(0); ++i)
        callees.push_back(std::make_unique<CountingCallee>());
    const std::string key = "gamma";
    double level = 0.0;
    for (auto _ : state) {
        level += 1.0;
        // The first pass inserts the entry, the later ones find it and overwrite the value.
        values[key] = level;
        for (auto& callee : callees)
            callee->Changed(key);
        // Makes the compiler treat memory as read and written here, so the stores to the map
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapAssignAndVirtualCalls)->Arg(1)->Arg(10)->Arg(100);

} // namespace
