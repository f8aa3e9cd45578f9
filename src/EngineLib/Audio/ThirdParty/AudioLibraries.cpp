// The one unit that holds stb_vorbis's implementation (built without the project's warnings: see
// engine_add_asset_libraries). Its memory comes from the decoding sound's bounded heap.
#include "Audio/VorbisHeap.h"

// Every header stb_vorbis includes that declares the C library's allocator, before the names are
// taken over below.
#include <assert.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <malloc.h>
#else
#include <alloca.h>
#endif

#define malloc(size) Audio::VorbisHeap::Allocate(size)
#define realloc(block, size) Audio::VorbisHeap::Reallocate(block, size)
#define free(block) Audio::VorbisHeap::Free(block)

// lookup1_values, the only caller of exp and pow, converts them to int: undefined once a file's
// codebook sizes carry them past INT_MAX (2,000 dimensions make pow infinite). Saturated, they
// give the same comparisons, and the codebook is refused as an invalid setup as it should be.
static double SaturatedToInt(double value)
{
    return value != value ? 0.0 : value > 2147483647.0 ? 2147483647.0 : value < -2147483647.0 ? -2147483647.0 : value;
}
#define exp(x) SaturatedToInt(exp(x))
#define pow(x, y) SaturatedToInt(pow(x, y))

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API

#include <stb_vorbis.c>
