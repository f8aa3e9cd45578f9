#pragma once

// stb_vorbis as the engine builds it: declarations only here (the implementation is compiled once,
// in ThirdParty/AudioLibraries.cpp), and from memory only (files are read by the engine, with its
// size limit). Debian's libstb-dev names it stb_vorbis.h, vcpkg's stb port stb_vorbis.c: the build
// gives it by vcpkg's name in both cases.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API

#include <stb_vorbis.c>
