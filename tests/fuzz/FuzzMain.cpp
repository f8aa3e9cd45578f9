// One libFuzzer program: FUZZ_ENTRY names its FuzzTargets function (tests/fuzz/CMakeLists.txt).
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzTargets::Outcome outcome = FuzzTargets::FUZZ_ENTRY(data, size);
    if (!outcome.problem.empty())
    {
        // A broken promise is a finding as a crash is: libFuzzer keeps the input.
        std::fprintf(stderr, "broken promise: %s\n", outcome.problem.c_str());
        std::abort();
    }
    return 0;
}
