// The one unit that holds the implementation of tinygltf (built without the project's warnings:
// see engine_add_asset_libraries).
#define TINYGLTF_IMPLEMENTATION

#include "Assets/ThirdParty/TinyGltf.h"
