#pragma once

// tinygltf as the engine builds it: it never touches the file system itself (the loader hands it
// reading callbacks, and writing fails), never opens external images and decodes none (the loader's
// image callback keeps embedded bytes as they are), and takes nlohmann-json by its vcpkg path.
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_INCLUDE_JSON

// <fstream>: its writing code names std::ofstream even when built without file access.
#include <fstream>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
