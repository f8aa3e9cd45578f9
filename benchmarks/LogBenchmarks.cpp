// A renderer trace line (built from numbers, as the draw lines are) with its level enabled and
// below the chosen level. Below it nothing is formatted, so nothing is allocated.
#include "AllocationCounter.h"
#include "Core/Console.h"
#include "Core/Log.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
void Run(benchmark::State& state, LogLevel chosen)
{
    Console::SetCapture(true);
    Log::SetLevel(chosen);
    size_t allocations = 0;
    uint64_t index = 0;
    for (auto _ : state)
    {
        const size_t before = AllocationCount();
        ENGINE_LOG_ERR(LogLevel::Debug,
                       "[DEBUG] Draw : ObjCBIndex = " + std::to_string(index) +
                           " - IndexCount = 36 - Position X = " + std::to_string(index * 3.5) + "\n");
        allocations += AllocationCount() - before;
        ++index;
        if (index % 4096 == 0)
            Console::TakeErr();
    }
    state.counters["allocs_per_line"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    Log::SetLevel(LogLevel::Debug);
    Console::SetCapture(false);
}

void BM_DebugLineWritten(benchmark::State& state)
{
    Run(state, LogLevel::Debug);
}
BENCHMARK(BM_DebugLineWritten);

void BM_DebugLineAtWarning(benchmark::State& state)
{
    Run(state, LogLevel::Warning);
}
BENCHMARK(BM_DebugLineAtWarning);
} // namespace
