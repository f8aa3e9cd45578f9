#pragma once

#include <cstddef>

// Heap allocations made by the benchmark program so far (every operator new counts).
size_t AllocationCount();
