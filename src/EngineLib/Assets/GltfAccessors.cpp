/*
 * Gives checked access to the numbers stored in a glTF model's buffers. ViewAccessor follows an
 * accessor to its buffer view and buffer, checks each step, and returns a pointer, stride and
 * count that stay inside the data. ReadComponent and ReadIndex then decode one value at a time
 * from such a pointer and check nothing themselves, so the checks must come first. What is refused
 * is thrown as Invalid, with a text naming the accessor or view at fault. The returned pointer
 * refers to the model's own bytes, so the model must outlive it unchanged.
 */
#include "Assets/ThirdParty/GltfAccessors.h"

#include <cstring>

namespace GltfAccess
{
// Zero stands for an unknown type. ViewAccessor may divide by a stride made from this size, so the
// component types its callers accept must be ones listed here.
size_t ComponentSize(int componentType)
{
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

const char* TypeName(int type)
{
    switch (type)
    {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    default:
        return "another type";
    }
}

// VEC4 has a name in TypeName for the messages but counts as 0 here, so ViewAccessor is to be
// asked for scalars, VEC2 or VEC3 only.
int ComponentCount(int type)
{
    switch (type)
    {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    default:
        return 0;
    }
}

// The bytes of a buffer view, checked against its buffer.
const uint8_t* ViewBytes(const tinygltf::Model& model, int index, const std::string& user)
{
    if (index < 0 || size_t(index) >= model.bufferViews.size())
        throw Invalid(user + " names buffer view " + std::to_string(index) + ", which does not exist");
    const tinygltf::BufferView& view = model.bufferViews[size_t(index)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size())
        throw Invalid("buffer view " + std::to_string(index) + " names buffer " +
                      std::to_string(view.buffer) + ", which does not exist");
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // Compared by subtraction because offset plus length could wrap; the first test keeps the
    // subtraction from going below zero. With 100 bytes, offset 60 and length 50, 50 is more than
    // the 40 left and the view is refused.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        throw Invalid("buffer view " + std::to_string(index) + " runs past the end of buffer " +
                      std::to_string(view.buffer));
    return data.data() + view.byteOffset;
}

AccessorView ViewAccessor(const tinygltf::Model& model, int index, const std::string& role, int type,
                          std::initializer_list<int> componentTypes)
{
    const std::string name = role + " accessor " + std::to_string(index);
    if (index < 0 || size_t(index) >= model.accessors.size())
        throw Invalid(name + " does not exist");
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    if (accessor.sparse.isSparse)
        throw Invalid(name + " is sparse (not supported)");
    if (accessor.type != type)
        throw Invalid(name + " is " + TypeName(accessor.type) + ", expected " + TypeName(type));
    if (std::find(componentTypes.begin(), componentTypes.end(), accessor.componentType) ==
        componentTypes.end())
        throw Invalid(name + " has component type " + std::to_string(accessor.componentType) +
                      " (not supported for " + role + ")");
    // The role is more than a word for messages: "index" exempts whole-number indices from this
    // test. Other integers must be normalized, since ReadComponent divides them by their type's
    // largest value.
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && role != "index" && !accessor.normalized)
        throw Invalid(name + " holds integers that are not normalized (not supported)");
    // Must come before the range check below, where count - 1 would wrap for an empty accessor.
    if (accessor.count == 0)
        throw Invalid(name + " is empty");
    if (accessor.bufferView < 0)
        throw Invalid(name + " has no buffer view (not supported)");

    // Called before the view is used: it proves that the index is in range, which the next line
    // relies on.
    const uint8_t* viewBytes = ViewBytes(model, accessor.bufferView, name);
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    const size_t elementSize = size_t(ComponentCount(type)) * ComponentSize(accessor.componentType);
    // A stride of zero means that the elements are tightly packed.
    const size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
    if (stride < elementSize)
        throw Invalid(name + ": byte stride " + std::to_string(stride) + " is smaller than its elements");
    // The last element needs only its own size, not a whole stride. A view of 32 bytes with
    // elements of 12 and a stride of 20 gives (32 - 0 - 12) / 20 = 1 step after the first, so a
    // count of 2 passes and 3 is refused.
    if (accessor.byteOffset > view.byteLength || view.byteLength - accessor.byteOffset < elementSize ||
        (view.byteLength - accessor.byteOffset - elementSize) / stride < accessor.count - 1)
        throw Invalid(name + " runs past the end of buffer view " + std::to_string(accessor.bufferView));

    AccessorView result;
    result.data = viewBytes + accessor.byteOffset;
    result.stride = stride;
    result.count = accessor.count;
    result.componentType = accessor.componentType;
    result.normalized = accessor.normalized;
    return result;
}

// Unsigned integers are scaled to 0..1, so a byte of 51 gives 0.2. Any other type is read as a
// four-byte float. memcpy is used because nothing here guarantees that the bytes are aligned.
float ReadComponent(const uint8_t* bytes, int componentType)
{
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return bytes[0] / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    {
        uint16_t value;
        std::memcpy(&value, bytes, sizeof(value));
        return value / 65535.0f;
    }
    default:
    {
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    }
}

// Types other than the two small ones are read as 32 bits. The index is not compared with any
// vertex count here.
uint32_t ReadIndex(const uint8_t* bytes, int componentType)
{
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
        return bytes[0];
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
    {
        uint16_t value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace GltfAccess
