#pragma once

// Reading a glTF model's buffers: bounds-checked views of its buffer views and accessors, and the
// typed reads of their elements. A fault throws Invalid, whose text is the one line reported.

#include "Assets/ThirdParty/TinyGltf.h"

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace GltfAccess
{
// A reason the model is refused; caught once, in LoadMeshFromMemory.
struct Invalid : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

size_t ComponentSize(int componentType);
const char* TypeName(int type);
int ComponentCount(int type);
// The bytes of a buffer view, checked against its buffer.
const uint8_t* ViewBytes(const tinygltf::Model& model, int index, const std::string& user);

// An accessor's elements, checked against their buffer view before anything is read.
struct AccessorView
{
    const uint8_t* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    bool normalized = false;

    const uint8_t* Element(size_t i) const { return data + i * stride; }
};

AccessorView ViewAccessor(const tinygltf::Model& model, int index, const std::string& role, int type,
                          std::initializer_list<int> componentTypes);
float ReadComponent(const uint8_t* bytes, int componentType);
uint32_t ReadIndex(const uint8_t* bytes, int componentType);

template <int N> std::vector<glm::vec<N, float>> ReadVectors(const AccessorView& view)
{
    std::vector<glm::vec<N, float>> values(view.count);
    const size_t componentSize = ComponentSize(view.componentType);
    for (size_t i = 0; i < view.count; ++i)
        for (int c = 0; c < N; ++c)
            values[i][c] = ReadComponent(view.Element(i) + c * componentSize, view.componentType);
    return values;
}
} // namespace GltfAccess
