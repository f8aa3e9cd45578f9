/*
 * Turns a glTF model, JSON text or binary, into one flat MeshData with a single vertex list and a
 * single index list. LoadMesh reads the file and hands its bytes to LoadMeshFromMemory, which runs
 * Load inside a try block. Load checks the raw bytes before tinygltf parses them, then a Flattener
 * walks the node tree and appends each mesh it meets, already moved into scene space. Failures
 * below that level are thrown, mostly as Invalid; LoadMeshFromMemory turns them into false, a
 * one-line error and an empty mesh.
 */
#include "Assets/MeshLoader.h"

#include "Assets/FileBytes.h"
#include "Assets/GltfGuard.h"
#include "Assets/PrintableText.h"
#include "Assets/ThirdParty/GltfAccessors.h"
#include "Assets/ThirdParty/TinyGltf.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

namespace
{
using namespace GltfAccess;

// The model file and each external buffer; the buffers together are bounded by the guard.
constexpr size_t MaxFileBytes = size_t(Assets::MaxGltfBytes);
// Node instances copy their meshes' vertices: a small file naming a large mesh many times must not
// become a huge allocation.
constexpr size_t MaxVertices = size_t(1) << 24;
// 50,331,648 indices, or 16,777,216 triangles. Both limits lie far below 2^32, so the narrowing
// casts to uint32_t in AppendPrimitive lose nothing.
constexpr size_t MaxIndices = size_t(3) << 24;


// Reduces a message to its first line that has text, without trailing blanks or full stops: "\n
// Bad file. \r\nmore" becomes "Bad file". Blank text gives an empty string, which callers replace
// with wording of their own.
std::string OneLine(std::string text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return std::string();
    text.erase(0, start);
    // With no line break the search returns npos, and erase would throw on it; the minimum makes
    // it erase nothing at the end instead.
    text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '.'))
        text.pop_back();
    return text;
}

// Little-endian, put together byte by byte so the address needs no alignment. The caller must have
// made sure that four bytes are there. Each byte is widened before its shift, as a plain uint8_t
// would become a signed int.
uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// tinygltf trusts the chunk lengths of a .glb a little too far: the framing is checked here first.
void CheckGlbFraming(const uint8_t* bytes, size_t size)
{
    // A 12-byte file header and the 8-byte header of the first chunk: the fixed offsets read below
    // all fall inside these 20 bytes.
    if (size < 20)
        throw Invalid("truncated binary glTF (" + std::to_string(size) + " bytes)");
    if (ReadU32(bytes + 4) != 2)
        throw Invalid("binary glTF version " + std::to_string(ReadU32(bytes + 4)) + " (only 2 is supported)");
    // A file longer than its header says is accepted; the chunks are then measured against the
    // header's length, not the file's.
    const uint64_t length = ReadU32(bytes + 8);
    if (length > size)
        throw Invalid("truncated binary glTF (header says " + std::to_string(length) + " bytes, file has " +
                      std::to_string(size) + ")");
    if (ReadU32(bytes + 16) != 0x4E4F534Au)
        throw Invalid("binary glTF whose first chunk is not JSON");
    // Summed in 64 bits, so a chunk length close to 2^32 cannot wrap round and pass. With a total
    // length of 100 and 60 bytes of JSON, jsonEnd is 80, the next chunk's header ends at 88 and
    // its data may take at most 12 bytes.
    const uint64_t jsonEnd = 20 + uint64_t(ReadU32(bytes + 12));
    if (jsonEnd > length)
        throw Invalid("binary glTF whose JSON chunk runs past the end of the file");
    if (jsonEnd < length)
    {
        // Must come before the next check, which reads the second chunk's length at jsonEnd. One
        // to seven leftover bytes are refused here.
        if (jsonEnd + 8 > length)
            throw Invalid("binary glTF with a truncated second chunk");
        if (jsonEnd + 8 + ReadU32(bytes + jsonEnd) > length)
            throw Invalid("binary glTF whose BIN chunk runs past the end of the file");
    }
}

// File access for tinygltf: reading through ReadFileBytes (UTF-8 names, size limit), writing never.
// Whatever exists is found, so that the reader says why a FIFO, a device or a folder is refused
// instead of tinygltf calling it missing.
bool FileExists(const std::string& path, void*)
{
    // The overload with an error code answers false where the other would throw through tinygltf.
    std::error_code code;
    return std::filesystem::exists(std::filesystem::u8path(path), code);
}

// Names pass through unchanged: no home directory or environment variable is expanded in a path
// that comes from a model.
std::string ExpandFilePath(const std::string& path, void*)
{
    return path;
}

// The reason is appended to tinygltf's error text, from which Load later keeps only the first
// line.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*)
{
    std::string reason;
    if (Assets::ReadFileBytes(path, MaxFileBytes, *out, reason))
        return true;
    if (err != nullptr)
        *err += reason;
    return false;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err != nullptr)
        *err += "writing files is disabled";
    return false;
}

// Embedded images are kept encoded, for the renderer to decode when it wants them. Those in a buffer
// view are read later, once the view is checked (tinygltf hands over a pointer it has not checked).
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*)
{
    // A negative bufferView means the bytes come from a data URI or a file of their own. They are
    // copied because they belong to the caller.
    if (image->bufferView < 0 && bytes != nullptr && size > 0)
        image->image.assign(bytes, bytes + size);
    // True even when nothing was kept, so an image without bytes does not fail the parse.
    // ReadBaseColorImage decides later, and only for images that a material's base colour uses.
    return true;
}


// Area-weighted: each face adds its unnormalised cross product to its three corners.
std::vector<glm::vec3> SmoothNormals(const std::vector<glm::vec3>& positions,
                                     const std::vector<uint32_t>& indices)
{
    // The indices must already be checked against positions, as AppendPrimitive does. Sums are
    // left unnormalised, since AppendPrimitive normalises after the node transform; a vertex that
    // no face uses keeps a zero normal.
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const glm::vec3& a = positions[indices[i]];
        // The length of the cross product is twice the triangle's area. A right triangle with legs
        // of 1 adds a vector of length 1, one with legs of 2 a vector of length 4, so larger faces
        // pull the shared normal harder.
        const glm::vec3 face = glm::cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
        for (size_t k = 0; k < 3; ++k)
            normals[indices[i + k]] += face;
    }
    return normals;
}

// A zero vector gives zero instead of a division by zero. A NaN length fails the comparison too
// and also gives zero.
glm::vec3 Normalized(const glm::vec3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

// A node's transform relative to its parent. A matrix wins over separate translation, rotation and
// scale; a node with none of them gets the identity.
glm::mat4 LocalMatrix(const tinygltf::Node& node, int index)
{
    const std::string name = "node " + std::to_string(index);
    if (!node.matrix.empty())
    {
        if (node.matrix.size() != 16)
            throw Invalid(name + " has a matrix of " + std::to_string(node.matrix.size()) + " numbers");
        // Column after column in the file, as GLM stores it.
        glm::mat4 matrix(1.0f);
        // GLM indexes the column first: number 13 goes to column 3, row 1, which is the y
        // translation.
        for (int i = 0; i < 16; ++i)
            matrix[i / 4][i % 4] = static_cast<float>(node.matrix[size_t(i)]);
        return matrix;
    }
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3))
        throw Invalid(name + " has a translation, rotation or scale of the wrong size");
    // Each step multiplies on the right, giving translation * rotation * scale, so a point is
    // scaled first and moved last. Another order would let the scale stretch the translation.
    glm::mat4 matrix(1.0f);
    if (!node.translation.empty())
        matrix =
            glm::translate(matrix, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (!node.rotation.empty())
    {
        // Stored x, y, z, w; GLM's constructor takes w first.
        glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                    static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        // Dividing by the length keeps a quaternion that is not quite unit from adding a scale.
        // One of length zero has no direction and counts as no rotation.
        const float length = glm::length(q);
        if (length > 0.0f)
            matrix = matrix * glm::mat4_cast(q / length);
    }
    if (!node.scale.empty())
        matrix = glm::scale(matrix, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return matrix;
}

// Undoes URI escapes in a single pass: "my%20skin.png" becomes "my skin.png", and "%2520" becomes
// "%20", not a space. A percent sign without two hex digits after it is kept as it stands.
std::string PercentDecoded(const std::string& uri)
{
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i)
    {
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2])))
        {
            // Both characters are known to be hex digits here, so stoi has a number to read and
            // cannot throw.
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += uri[i];
    }
    return out;
}

// Walks the scene once and appends to the mesh it is given. That mesh must start empty, because
// glTF material numbers are used unchanged as indices into its material list. It holds references
// only, so the model, the folder name and the mesh must outlive it.
class Flattener
{
public:
    Flattener(const tinygltf::Model& model, const std::string& baseDir, MeshData& mesh)
        : m_Model(model), m_BaseDir(baseDir), m_Mesh(mesh)
    {
    }

    void Run()
    {
        // Has to come first: it puts glTF material i at index i, and DefaultMaterial takes the
        // slot after the last one.
        ReadMaterials();
        std::vector<char> reached(m_Model.nodes.size(), 0);
        struct Pending
        {
            int node;
            glm::mat4 parent;
        };
        // An explicit stack instead of recursion, so a deep hierarchy does not use up the call
        // stack. Each entry carries its parent's finished world matrix.
        std::vector<Pending> pending;
        const std::vector<int> roots = Roots();
        // Pushed last to first, so that the first root is popped first.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            pending.push_back({*it, glm::mat4(1.0f)});
        // Depth first, children in order; a node reached twice (a cycle or a shared child) is refused,
        // which also bounds the work by the node count.
        while (!pending.empty())
        {
            // Copied, not referenced, because pop_back destroys the entry and later pushes may
            // move the storage.
            const Pending item = pending.back();
            pending.pop_back();
            if (item.node < 0 || size_t(item.node) >= m_Model.nodes.size())
                throw Invalid("node " + std::to_string(item.node) + " does not exist");
            if (reached[size_t(item.node)])
                throw Invalid("node " + std::to_string(item.node) +
                              " is reached twice in the node hierarchy");
            reached[size_t(item.node)] = 1;
            const tinygltf::Node& node = m_Model.nodes[size_t(item.node)];
            // Column vectors: the node's own transform applies first, then its parent's.
            const glm::mat4 world = item.parent * LocalMatrix(node, item.node);
            if (node.mesh >= 0)
                AppendMesh(node.mesh, world);
            // Children 4 and 7 are pushed as 7, 4, so node 4 and everything below it is done
            // before node 7.
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                pending.push_back({*it, world});
        }
        // Reached by a scene without meshes and by one whose primitives are all empty.
        if (m_Mesh.indices.empty())
            throw Invalid("the scene has no triangle");
    }

private:
    // The nodes to start from: the default scene's, or scene 0's when no default is named. The
    // numbers are not checked here; Run checks each one as it pops it.
    std::vector<int> Roots() const
    {
        if (!m_Model.scenes.empty())
        {
            const int scene = m_Model.defaultScene >= 0 ? m_Model.defaultScene : 0;
            if (size_t(scene) >= m_Model.scenes.size())
                throw Invalid("default scene " + std::to_string(scene) + " does not exist");
            return m_Model.scenes[size_t(scene)].nodes;
        }
        // No scene: every node that is nobody's child.
        std::vector<char> isChild(m_Model.nodes.size(), 0);
        // A child number out of range is skipped here, and Run refuses it if its parent is
        // reached. If nodes 0 and 1 are each other's child, neither is a root, and Run ends with
        // no triangle.
        for (const tinygltf::Node& node : m_Model.nodes)
            for (int child : node.children)
                if (child >= 0 && size_t(child) < isChild.size())
                    isChild[size_t(child)] = 1;
        std::vector<int> roots;
        for (size_t i = 0; i < isChild.size(); ++i)
            if (!isChild[i])
                roots.push_back(static_cast<int>(i));
        return roots;
    }

    // Reads every material, used or not, so a broken base-colour texture fails the load even if no
    // primitive draws with it.
    void ReadMaterials()
    {
        for (size_t i = 0; i < m_Model.materials.size(); ++i)
        {
            const tinygltf::PbrMetallicRoughness& pbr = m_Model.materials[i].pbrMetallicRoughness;
            MaterialData material;
            // An empty factor leaves the default white; a count other than four is refused.
            if (pbr.baseColorFactor.size() == 4)
                material.baseColor = glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                               pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
            else if (!pbr.baseColorFactor.empty())
                throw Invalid("material " + std::to_string(i) + " has a base colour of " +
                              std::to_string(pbr.baseColorFactor.size()) + " numbers");
            ReadBaseColorImage(pbr.baseColorTexture.index, material);
            m_Mesh.materials.push_back(std::move(material));
        }
    }

    // Fills in either the encoded bytes or a file path, never both. No texture leaves both empty.
    void ReadBaseColorImage(int texture, MaterialData& material)
    {
        if (texture < 0)
            return;
        if (size_t(texture) >= m_Model.textures.size())
            throw Invalid("texture " + std::to_string(texture) + " does not exist");
        const int source = m_Model.textures[size_t(texture)].source;
        // A texture with no source of its own comes from an extension: drawn without it.
        if (source < 0)
            return;
        if (size_t(source) >= m_Model.images.size())
            throw Invalid("image " + std::to_string(source) + " does not exist");
        const tinygltf::Image& image = m_Model.images[size_t(source)];
        material.baseColorImageMimeType = image.mimeType;
        // Tested first because KeepImageBytes leaves such an image without bytes. After it come
        // the bytes kept during parsing, and last the URI as a path: "my%20skin.png" beside a
        // model in "models" becomes "models/my skin.png".
        if (image.bufferView >= 0)
        {
            // Must run before the next statement, which uses the same view number as an index
            // without a check of its own.
            const uint8_t* bytes = ViewBytes(m_Model, image.bufferView, "image " + std::to_string(source));
            material.baseColorImage.assign(bytes,
                                           bytes + m_Model.bufferViews[size_t(image.bufferView)].byteLength);
        }
        else if (!image.image.empty())
            material.baseColorImage = image.image;
        else if (!image.uri.empty())
            material.baseColorTexture =
                m_BaseDir.empty() ? PercentDecoded(image.uri) : m_BaseDir + "/" + PercentDecoded(image.uri);
        else
            throw Invalid("image " + std::to_string(source) + " has no data");
    }

    // Added on first use and shared from then on: after three glTF materials it gets index 3. If
    // each primitive drawn names a material, none is added.
    uint32_t DefaultMaterial()
    {
        if (m_DefaultMaterial < 0)
        {
            m_DefaultMaterial = static_cast<int>(m_Mesh.materials.size());
            m_Mesh.materials.push_back(MaterialData{});
        }
        return static_cast<uint32_t>(m_DefaultMaterial);
    }

    // Runs once for each node that names the mesh, and each run appends a full copy of the
    // vertices under that node's transform.
    void AppendMesh(int meshIndex, const glm::mat4& world)
    {
        if (size_t(meshIndex) >= m_Model.meshes.size())
            throw Invalid("mesh " + std::to_string(meshIndex) + " does not exist");
        const std::vector<tinygltf::Primitive>& primitives = m_Model.meshes[size_t(meshIndex)].primitives;
        for (size_t i = 0; i < primitives.size(); ++i)
            AppendPrimitive(primitives[i],
                            "mesh " + std::to_string(meshIndex) + " primitive " + std::to_string(i), world);
    }

    // Reads and checks the whole primitive in its own space first, then appends its transformed
    // vertices, its indices and one part.
    void AppendPrimitive(const tinygltf::Primitive& primitive, const std::string& name,
                         const glm::mat4& world)
    {
        // -1 stands for a mode that was not given, and glTF's default is a triangle list.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
            throw Invalid(name + ": mode " + std::to_string(primitive.mode) +
                          " is not a triangle list (not supported)");
        // Gives the accessor's number, or -1 when the attribute is missing.
        const auto attribute = [&](const char* key)
        {
            const auto it = primitive.attributes.find(key);
            return it == primitive.attributes.end() ? -1 : it->second;
        };
        const int positionAccessor = attribute("POSITION");
        if (positionAccessor < 0)
            throw Invalid(name + " has no POSITION");
        const AccessorView positionView = ViewAccessor(m_Model, positionAccessor, "POSITION",
                                                       TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        const size_t vertexCount = positionView.count;
        // Checked before ReadVectors allocates. The total counts vertices from earlier nodes, so
        // repeated instances reach the limit too.
        if (m_Mesh.vertices.size() + vertexCount > MaxVertices)
            throw Invalid("more than " + std::to_string(MaxVertices) + " vertices in the scene");
        const std::vector<glm::vec3> positions = ReadVectors<3>(positionView);

        std::vector<uint32_t> indices;
        if (primitive.indices >= 0)
        {
            const AccessorView view =
                ViewAccessor(m_Model, primitive.indices, "index", TINYGLTF_TYPE_SCALAR,
                             {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
            if (m_Mesh.indices.size() + view.count > MaxIndices)
                throw Invalid("more than " + std::to_string(MaxIndices) + " indices in the scene");
            indices.resize(view.count);
            for (size_t i = 0; i < view.count; ++i)
            {
                indices[i] = ReadIndex(view.Element(i), view.componentType);
                // SmoothNormals and the index loop at the end rely on this: an index past the
                // primitive's vertices would read outside positions, or point into another
                // primitive's vertices once base is added.
                if (indices[i] >= vertexCount)
                    throw Invalid(name + ": index " + std::to_string(indices[i]) + " is out of range (" +
                                  std::to_string(vertexCount) + " vertices)");
            }
        }
        else
        {
            if (m_Mesh.indices.size() + vertexCount > MaxIndices)
                throw Invalid("more than " + std::to_string(MaxIndices) + " indices in the scene");
            // Without an index accessor the vertices are used in file order: 0, 1, 2 make the
            // first triangle, 3, 4, 5 the second.
            indices.resize(vertexCount);
            for (size_t i = 0; i < vertexCount; ++i)
                indices[i] = static_cast<uint32_t>(i);
        }
        // The last loop reads i + 1 and i + 2 without a check and needs this: 7 indices are
        // refused. Zero passes and yields a part with no indices.
        if (indices.size() % 3 != 0)
            throw Invalid(name + ": " + std::to_string(indices.size()) +
                          " indices do not make whole triangles");

        // Counts compared before reading: a byte-sized accessor would take eight times its bytes.
        std::vector<glm::vec3> normals;
        // Either branch gives one normal per position, still in the primitive's space and of any
        // length.
        if (attribute("NORMAL") >= 0)
        {
            const AccessorView view = ViewAccessor(m_Model, attribute("NORMAL"), "NORMAL", TINYGLTF_TYPE_VEC3,
                                                   {TINYGLTF_COMPONENT_TYPE_FLOAT});
            if (view.count != vertexCount)
                throw Invalid(name + ": NORMAL and POSITION counts differ");
            normals = ReadVectors<3>(view);
        }
        else
            normals = SmoothNormals(positions, indices);
        std::vector<glm::vec2> texCoords;
        // Without this attribute the texture coordinates stay at zero. They are copied without a
        // flip, as glTF also puts the origin at the image's top left.
        if (attribute("TEXCOORD_0") >= 0)
        {
            const AccessorView view =
                ViewAccessor(m_Model, attribute("TEXCOORD_0"), "TEXCOORD_0", TINYGLTF_TYPE_VEC2,
                             {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});
            if (view.count != vertexCount)
                throw Invalid(name + ": TEXCOORD_0 and POSITION counts differ");
            texCoords = ReadVectors<2>(view);
        }

        // The glTF number serves as the index into the mesh's list as well, because ReadMaterials
        // added the materials in the same order.
        uint32_t material;
        if (primitive.material < 0)
            material = DefaultMaterial();
        else if (size_t(primitive.material) < m_Model.materials.size())
            material = static_cast<uint32_t>(primitive.material);
        else
            throw Invalid(name + ": material " + std::to_string(primitive.material) + " does not exist");

        // glTF is right-handed with counter-clockwise front faces; the engine is left-handed with
        // clockwise ones: Z is negated after the node transform and each triangle reversed, unless
        // the transform mirrors already (glTF then reverses the winding itself).
        const glm::mat3 linear(world);
        // The inverse transpose keeps normals at right angles to the surface under uneven scale.
        // Scaling x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising, where the
        // plain matrix would tilt it to (2, 1, 0).
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // A negative determinant means a mirroring transform, such as a scale of (-1, 1, 1). Zero,
        // from a flattened node, counts as not mirrored.
        const bool reverse = glm::determinant(linear) >= 0.0f;
        // Taken before the vertices are appended: with 100 already in the mesh, this primitive's
        // index 5 becomes 105.
        const uint32_t base = static_cast<uint32_t>(m_Mesh.vertices.size());
        for (size_t i = 0; i < vertexCount; ++i)
        {
            MeshVertex vertex;
            // The w of 1 lets the translation act on positions; normals go through a 3x3 matrix
            // and are only turned and scaled.
            vertex.Position = glm::vec3(world * glm::vec4(positions[i], 1.0f));
            vertex.Normal = Normalized(normalMatrix * normals[i]);
            // Position and normal are flipped together, or the lighting would no longer match the
            // surface.
            vertex.Position.z = -vertex.Position.z;
            vertex.Normal.z = -vertex.Normal.z;
            if (!texCoords.empty())
                vertex.TexCoord = texCoords[i];
            m_Mesh.vertices.push_back(vertex);
        }
        MeshPart part;
        // Read before the indices below are pushed, so the part begins exactly where they will.
        part.firstIndex = static_cast<uint32_t>(m_Mesh.indices.size());
        part.indexCount = static_cast<uint32_t>(indices.size());
        part.material = material;
        for (size_t i = 0; i < indices.size(); i += 3)
        {
            // The first corner stays and the other two swap when reversing: 0, 1, 2 is stored as
            // 0, 2, 1.
            m_Mesh.indices.push_back(base + indices[i]);
            m_Mesh.indices.push_back(base + indices[reverse ? i + 2 : i + 1]);
            m_Mesh.indices.push_back(base + indices[reverse ? i + 1 : i + 2]);
        }
        m_Mesh.parts.push_back(part);
    }

    const tinygltf::Model& m_Model;
    const std::string& m_BaseDir;
    MeshData& m_Mesh;
    // -1 until DefaultMaterial is first called, then the index of the added material.
    int m_DefaultMaterial = -1;
};

// Returns only on success and throws otherwise, possibly with the mesh half filled;
// LoadMeshFromMemory clears it then.
void Load(const uint8_t* bytes, size_t size, const std::string& baseDir, MeshData& mesh)
{
    // Needed although ReadFileBytes has the same limit, because LoadMeshFromMemory can be called
    // with bytes that never went through it.
    if (size > MaxFileBytes)
        throw Invalid("file larger than " + std::to_string(MaxFileBytes) + " bytes");
    tinygltf::TinyGLTF loader;
    // Set before parsing, since external buffers are read during the load call.
    loader.SetFsCallbacks(
        tinygltf::FsCallbacks{&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, nullptr});
    loader.SetImageLoader(&KeepImageBytes, nullptr);
    tinygltf::Model model;
    std::string err;
    std::string warn;
    bool loaded;
    std::string reason;
    if (size >= 4 && std::memcmp(bytes, "glTF", 4) == 0)
    {
        // Comes before the JSON check, which starts at byte 20 and takes its length from byte 12:
        // the framing check has shown that this range lies inside the buffer.
        CheckGlbFraming(bytes, size);
        if (!Assets::CheckGltfJson(bytes + 20, ReadU32(bytes + 12), reason))
            throw Invalid(reason);
        loaded =
            loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, static_cast<unsigned int>(size), baseDir);
    }
    else if (!Assets::CheckGltfJson(bytes, size, reason))
        throw Invalid(reason);
    else
        loaded = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes),
                                            static_cast<unsigned int>(size), baseDir);
    if (!loaded)
    {
        reason = OneLine(err);
        throw Invalid(reason.empty() ? "not a glTF file" : reason);
    }
    // Only required extensions stop the load, and the message names the first of them.
    if (!model.extensionsRequired.empty())
        throw Invalid("requires the extension " + model.extensionsRequired.front() + " (not supported)");
    // Compares the first two characters: "2.0" and "2.1" pass, "1.0" and a bare "2" do not.
    if (model.asset.version.compare(0, 2, "2.") != 0)
        throw Invalid("glTF version " + model.asset.version + " (only 2.x is supported)");
    Flattener(model, baseDir, mesh).Run();
}
} // namespace

namespace Assets
{
bool LoadMesh(const std::string& path, MeshData& mesh, std::string& error)
{
    // Cleared before reading, so a file that cannot be read leaves an empty mesh and not the
    // previous model.
    mesh = MeshData{};
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadFileBytes(path, MaxFileBytes, bytes, reason))
    {
        error = path + ": " + reason;
        return false;
    }
    // The folder part is the base for external buffers and images: "models/car.gltf" gives
    // "models", and a bare file name gives an empty string. Either kind of slash is accepted.
    const size_t slash = path.find_last_of("/\\");
    const std::string baseDir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return LoadMeshFromMemory(bytes.data(), bytes.size(), path, baseDir, mesh, error);
}

// The point where exceptions stop and become a return value. The name only labels the error, while
// baseDir is where files named by the model are looked up.
bool LoadMeshFromMemory(const uint8_t* bytes, size_t size, const std::string& name,
                        const std::string& baseDir, MeshData& mesh, std::string& error)
{
    mesh = MeshData{};
    std::string reason;
    try
    {
        // Thrown inside the try block, so that it gets the same name prefix and cleanup as other
        // refusals.
        if (bytes == nullptr || size == 0)
            throw Invalid("empty file");
        Load(bytes, size, baseDir, mesh);
        error.clear();
        return true;
    }
    catch (const Invalid& e)
    {
        reason = OneLine(e.what());
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, its base class, to give a plain message in place of the
        // library's own text.
        reason = "out of memory";
    }
    catch (const std::exception& e)
    {
        reason = OneLine(e.what());
    }
    // The walk may have appended several meshes before it threw; the caller must not see a partial
    // model.
    mesh = MeshData{};
    // Reasons quote the file's own strings and tinygltf's and nlohmann-json's words on its bytes.
    error = name + ": " + (reason.empty() ? std::string("not a valid glTF file") : Assets::PrintableText(reason));
    return false;
}
} // namespace Assets
