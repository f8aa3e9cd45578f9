// The one unit that holds the implementations of tinygltf and stb_image (built without the
// project's warnings: see engine_add_asset_libraries).
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION

#include "Assets/ThirdParty/StbImage.h"
#include "Assets/ThirdParty/TinyGltf.h"
