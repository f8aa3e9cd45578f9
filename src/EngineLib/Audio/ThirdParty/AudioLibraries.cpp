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

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API

#include <stb_vorbis.c>
