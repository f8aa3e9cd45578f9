// The per-frame input poll: 256 key reads and the cursor, with and without the callbacks the
// player script registers every frame. Counts heap allocations per frame as well.
#include "AllocationCounter.h"
#include "Core/Console.h"
#include "Managers/InputsManager.h"
#include "Platform/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

namespace
{
struct Player
{
    int moved = 0;
    void OnKey(Key) { ++moved; }
};

void Run(benchmark::State& state, bool withCallbacks)
{
    HeadlessPlatform::Reset();
    Console::SetCapture(true);
    InputsManager* inputs = InputsManager::GetInstance();
    inputs->Uninit();
    inputs->Init();
    Player player;
    HeadlessPlatform::Get().keyDown[static_cast<int>(Key::Z)] = true;
    size_t allocations = 0;
    int frame = 0;
    for (auto _ : state)
    {
        const size_t before = AllocationCount();
        if (withCallbacks)
        {
            // As the player script does in each update.
            for (Key key : {Key::Z, Key::D, Key::S, Key::Q, Key::MouseMove})
                inputs->RegisterEventToKey(key, KeyState::Held, [&player](Key k) { player.OnKey(k); });
        }
        HeadlessPlatform::Get().cursor = Point{frame % 2, 0};
        inputs->Update();
        allocations += AllocationCount() - before;
        ++frame;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(player.moved);
    inputs->Uninit();
    Console::TakeErr();
    Console::SetCapture(false);
}

void BM_InputsUpdateNoCallbacks(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_InputsUpdateNoCallbacks);

void BM_InputsUpdateWithPlayerCallbacks(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_InputsUpdateWithPlayerCallbacks);
} // namespace
