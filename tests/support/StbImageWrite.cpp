// stb_image_write's implementation, for the tests that make PNG and JPEG files in memory (built
// without the project's warnings: see tests/CMakeLists.txt).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

#include <stb_image_write.h>
