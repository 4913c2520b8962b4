#pragma once

// A scene writer: the file container and object stream as the scene reader
// reads them, section by section. Each section holds the exact stream bytes
// of one step of the read sequence; the defaults are the smallest valid form
// of each (null references, empty chunks). The tests and the sample data
// writer share it, so a change of the format shows in both.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ry::test {

struct StreamBytes {
    std::string s;

    StreamBytes& u8(uint32_t v)
    {
        s.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    StreamBytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    StreamBytes& u32(uint32_t v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }
    StreamBytes& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    StreamBytes& bytes(const std::string& b)
    {
        s += b;
        return *this;
    }
    StreamBytes& zeros(size_t n)
    {
        s.append(n, '\0');
        return *this;
    }
    // A chunk header: the tag's little-endian word stored big-endian, then the version.
    StreamBytes& chunk(const char* tag, uint32_t version)
    {
        uint32_t word = uint32_t(uint8_t(tag[0])) | (uint32_t(uint8_t(tag[1])) << 8) |
                        (uint32_t(uint8_t(tag[2])) << 16) | (uint32_t(uint8_t(tag[3])) << 24);
        return u32(word).u32(version);
    }
    // Reference words.
    StreamBytes& null() { return u32(0); }
    StreamBytes& newObject() { return u32(1); }
    StreamBytes& count(uint32_t n) { return u32(n); }
    StreamBytes& backRef(uint32_t index, uint32_t topBits = 2, uint32_t extra = 0)
    {
        u32((topBits << 30) | index);
        if (topBits != 2) u32(extra);
        return *this;
    }
    StreamBytes& block(const std::string& b) { return count(static_cast<uint32_t>(b.size())).bytes(b); }
    StreamBytes& words(std::initializer_list<uint32_t> list)
    {
        for (uint32_t w : list) u32(w);
        return *this;
    }
    StreamBytes& wordArray(std::initializer_list<uint32_t> list)
    {
        if (list.size() == 0) return null();
        count(static_cast<uint32_t>(list.size()));
        return words(list);
    }
    StreamBytes& halfArray(std::initializer_list<uint32_t> list)
    {
        if (list.size() == 0) return null();
        count(static_cast<uint32_t>(list.size()));
        for (uint32_t h : list) u16(h);
        return *this;
    }
};

inline std::string EmptyDisplay(uint32_t version = 5)
{
    StreamBytes b;
    b.chunk("DISP", version);
    b.null();                                 // source path
    b.null().null().null();                   // commands, levels, halfTable
    if (version < 5) b.null().null();         // the legacy arrays
    b.null().null().null().null().null();     // word tables A-C, pairs, refs
    b.null();                                 // specials
    b.u8(0).u32(0);                           // flag, word
    b.null().null().null().null().null().null(); // byte tables, pairs, word table D, matrices, point groups
    return b.s;
}

// The scene's name table: offset 0 holds an empty name, so that no real
// name sits at the offset that reads as "no name".
struct SceneNames {
    std::string bytes = std::string(1, '\0');
    uint32_t Add(const std::string& name)
    {
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes += name;
        bytes.push_back('\0');
        return at;
    }
    std::string Chunk() const { return StreamBytes().chunk("NTBL", 12).block(bytes).s; }
};

// A named path of points (a scene spline).
struct ScenePath {
    uint32_t name = 0; // offset in the name table
    std::vector<std::array<float, 3>> points;
};

// The scene's spline list (name offsets as words: the file form from version 12).
inline std::string SplineList(const std::vector<ScenePath>& paths)
{
    if (paths.empty()) return StreamBytes().null().s;
    StreamBytes b;
    b.count(static_cast<uint32_t>(paths.size()));
    for (const ScenePath& p : paths) {
        b.u32(p.name);
        if (p.points.empty()) {
            b.null();
            continue;
        }
        b.count(static_cast<uint32_t>(p.points.size()));
        for (const auto& q : p.points) b.f32(q[0]).f32(q[1]).f32(q[2]);
    }
    return b.s;
}

// A named special placed at a position with a box extent about it.
struct SceneSpecial {
    uint32_t name = 0; // offset in the name table
    float position[3] = {};
    float halfExtent[3] = {0.5f, 0.5f, 0.5f};
    uint32_t flags = 0;
    uint32_t firstLevel = 0;
    uint32_t link = 0; // the animated locator it follows, when the scene has them (an index past them: none)
    // The box and sphere about the special's own origin, centred at boxCentre,
    // as the engine reads them; by default they are written about the position.
    bool localBox = false;
    float boxCentre[3] = {};
    // The detail levels' switch distances; the part look-ups take the first
    // level whose distance is 0 (none given: no level is active).
    std::vector<float> levelDistances;
};

// One special record of the newest display layout: the placement matrix
// twice (the base and the current one), the box and the sphere, no detail
// levels and no linked locator.
inline void WriteSpecial(StreamBytes& b, const SceneSpecial& s)
{
    b.u32(s.name);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i)
            b.f32(i < 12 ? (i % 5 == 0 ? 1.0f : 0.0f) : i == 15 ? 1.0f : s.position[i - 12]);
    const float* about = s.localBox ? s.boxCentre : s.position;
    for (int i = 0; i < 3; ++i) b.f32(about[i] - s.halfExtent[i]);
    b.u32(0);
    for (int i = 0; i < 3; ++i) b.f32(about[i] + s.halfExtent[i]);
    b.u32(0);
    for (int i = 0; i < 3; ++i) b.f32(about[i]);
    float r2 = 0.0f;
    for (float h : s.halfExtent) r2 += h * h;
    b.f32(std::sqrt(r2)); // the sphere holds the box
    b.u32(s.firstLevel).u32(s.flags);  // first level, flags
    if (s.levelDistances.empty()) {
        b.null(); // level distances
    } else {
        b.count(static_cast<uint32_t>(s.levelDistances.size()));
        for (float d : s.levelDistances) b.f32(d);
    }
    b.u32(0).u32(s.link).u16(0).u16(0); // instance, link
}

struct SceneFile;

// One display command in the file form: opcode, size, operand (an index or a value).
struct DisplayCommand {
    uint8_t opcode;
    uint32_t operand;
};
constexpr uint8_t kDisplayMaterial = 0x80; // operand: material index
constexpr uint8_t kDisplayMatrix = 0x83;   // operand: index into the chunk's matrices
constexpr uint8_t kDisplayMesh = 0xB3;     // operand: index into the "MESH" chunk's meshes

// A detail level as the render core reads it: an id (bit 0 lit by light sets,
// bits 1-15 group), the material of each item and the items' command indices
// (each the mesh command of a matrix-then-mesh pair).
struct DisplayLevel {
    uint16_t id = 0;
    std::vector<uint32_t> materials;
    std::vector<uint32_t> items;
};

inline void WriteWordVector(StreamBytes& b, const std::vector<uint32_t>& words)
{
    if (words.empty()) {
        b.null();
        return;
    }
    b.count(static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) b.u32(w);
}

// The display chunk of the newest layout: commands, levels, specials and the
// matrices the matrix commands name (each in the packed form: three words a
// row for four rows).
inline std::string DisplayChunk(const std::vector<DisplayCommand>& commands, const std::vector<DisplayLevel>& levels,
                                const std::vector<SceneSpecial>& specials,
                                const std::vector<std::array<float, 12>>& matrices = {})
{
    StreamBytes b;
    b.chunk("DISP", 5).null(); // source path
    if (commands.empty()) {
        b.null();
    } else {
        b.count(static_cast<uint32_t>(commands.size()));
        for (const DisplayCommand& c : commands) b.u8(c.opcode).u8(6).u32(c.operand);
    }
    if (levels.empty()) {
        b.null();
    } else {
        b.count(static_cast<uint32_t>(levels.size()));
        for (const DisplayLevel& l : levels) {
            b.u16(l.id);
            WriteWordVector(b, l.materials);
            WriteWordVector(b, l.items);
        }
    }
    b.null();                                 // halfTable
    b.null().null().null().null().null();     // word tables A-C, pairs, refs
    if (specials.empty()) {
        b.null();
    } else {
        b.count(static_cast<uint32_t>(specials.size()));
        for (const SceneSpecial& s : specials) WriteSpecial(b, s);
    }
    b.u8(0).u32(0);                           // flag, word
    b.null().null().null().null();            // byte tables, pairs, word table D
    if (matrices.empty()) {
        b.null();
    } else {
        b.count(static_cast<uint32_t>(matrices.size()));
        for (const auto& m : matrices)
            for (float f : m) b.f32(f);
    }
    b.null();                                 // point groups
    return b.s;
}

// The display chunk holding only specials (no commands or levels).
inline std::string DisplayWithSpecials(const std::vector<SceneSpecial>& specials)
{
    return DisplayChunk({}, {}, specials);
}

// A triangle-list mesh of vertex positions, unit normals and colours
// (0xAARRGGBB) with 16-bit indices, as one static vertex stream and one index
// buffer.
struct SceneMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> indices;
};

// A colour scaled by a light factor, alpha kept.
inline uint32_t ShadeColour(uint32_t argb, float light)
{
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = float((argb >> shift) & 0xFFu) * light;
        out |= uint32_t(c > 255.0f ? 255.0f : c) << shift;
    }
    return out;
}

// A box about `centre`, each face its own four corners with the face's
// outward normal, shaded as if lit from above: the top full, the sides less,
// the bottom least.
inline SceneMesh BoxMesh(const float centre[3], const float half[3], uint32_t colour)
{
    SceneMesh m;
    // Faces by axis and sign: the corner order winds each face outwards.
    static const int kAxes[6] = {1, 1, 0, 0, 2, 2};
    static const float kSigns[6] = {1, -1, 1, -1, 1, -1};
    static const float kLight[6] = {1.0f, 0.4f, 0.8f, 0.7f, 0.9f, 0.6f};
    for (int f = 0; f < 6; ++f) {
        const int n = kAxes[f], u = (n + 1) % 3, v = (n + 2) % 3;
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        const uint16_t first = static_cast<uint16_t>(m.positions.size());
        for (int k = 0; k < 4; ++k) {
            std::array<float, 3> p{};
            p[n] = centre[n] + kSigns[f] * half[n];
            p[u] = centre[u] + su[k] * half[u] * kSigns[f];
            p[v] = centre[v] + sv[k] * half[v];
            m.positions.push_back(p);
            std::array<float, 3> normal{};
            normal[n] = kSigns[f];
            m.normals.push_back(normal);
            m.colours.push_back(ShadeColour(colour, kLight[f]));
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<uint16_t>(first + i));
    }
    return m;
}

// A flat quad at height y over [x0, x1] x [z0, z1], facing up.
inline SceneMesh FloorMesh(float x0, float z0, float x1, float z1, float y, uint32_t colour)
{
    SceneMesh m;
    m.positions = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    m.normals.assign(4, {0.0f, 1.0f, 0.0f});
    m.colours.assign(4, colour);
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// The "MESH" chunk as an inline object: each mesh one inline stream (float
// positions, float normals, then the colour in R, G, B, A bytes), an inline 16-bit index
// buffer and one triangle-list draw range over all of it.
inline std::string MeshChunk(const std::vector<SceneMesh>& meshes)
{
    if (meshes.empty()) return StreamBytes().null().s;
    constexpr uint32_t kStatic = 0x02;           // the vertex buffer's static flag
    constexpr uint32_t kFloat3 = 3, kColour = 9; // element types
    StreamBytes b;
    b.newObject().chunk("MESH", 3).count(static_cast<uint32_t>(meshes.size()));
    for (const SceneMesh& m : meshes) {
        const uint32_t vertices = static_cast<uint32_t>(m.positions.size());
        b.count(1);                           // stream table: one stream
        b.newObject().u32(kStatic).u32(vertices);
        for (uint32_t slot = 0; slot < 16; ++slot)
            b.u16(slot == 0 ? (kFloat3 << 8) : slot == 1 ? (kFloat3 << 8 | 12) : slot == 2 ? (kColour << 8 | 24) : 0);
        for (uint32_t v = 0; v < vertices; ++v) {
            for (float f : m.positions[v]) b.f32(f);
            for (float f : v < m.normals.size() ? m.normals[v] : std::array<float, 3>{0.0f, 1.0f, 0.0f}) b.f32(f);
            const uint32_t c = m.colours[v];
            b.u8(c >> 16).u8(c >> 8).u8(c).u8(c >> 24);
        }
        b.u32(0);                             // the stream's offset
        b.null();                             // morph streams
        b.newObject().u32(0).count(static_cast<uint32_t>(m.indices.size())).u32(2);
        for (uint16_t i : m.indices) b.u16(i);
        b.u32(0).u32(static_cast<uint32_t>(m.indices.size())).u32(0); // first index, index count, base vertex
        b.u16(0).u32(vertices).u32(0);        // triangle list, vertex count, per-frame mask
        b.null().null();                      // joint palette, blend shapes
    }
    return b.s;
}

// How a stored material draws: its colour (0xAARRGGBB), its blend mode
// (0 opaque, 1 alpha, 2 additive), its depth mode (0 test and write,
// 1 test only, 2 write with the test always passing, 3 no test) and its
// cull mode (0 clockwise faces, 1 counter-clockwise, 2 none).
struct MaterialLook {
    uint32_t argb = 0xFFFFFFFFu;
    uint8_t blendMode = 0;
    uint8_t depthMode = 0;
    uint8_t cullMode = 0;
    // Materials are drawn by their draw order, low first.
    uint16_t order = 0;
    // Drawn in its own and its vertices' colours at full strength, not
    // shaded by the scene's lights (option flag 12, as the render core's
    // own materials are made).
    bool unlit = false;
    // The scene texture it is drawn with (its index in the scene's
    // textures), or none (-1): a texture index of -1 names no texture.
    int32_t texture = -1;
};

// One material record in its stored form at chunk version 20 (714 bytes),
// with no links to other materials.
inline std::string LookMaterial(const MaterialLook& look)
{
    const uint32_t argb = look.argb;
    StreamBytes b;
    b.u32(2).u32(4096);                              // description version, flag word
    for (int n = 0; n < 64; ++n) b.u8(n == 12 && look.unlit ? 1 : 0); // option flags
    const bool textured = look.texture >= 0;
    // Pass bits 0 and 8; the tenth byte counts the texture layers.
    for (int k = 0; k < 27; ++k) b.u8(k == 0 || k == 8 || (k == 10 && textured) ? 1 : 0);
    b.u32(uint32_t(look.texture));                   // diffuse texture indices: the first layer's
    for (int l = 1; l < 4; ++l) b.u32(0xFFFFFFFFu);
    // The description holds red in the low byte, then green, blue, alpha.
    const uint32_t r = (argb >> 16) & 0xFFu, g = (argb >> 8) & 0xFFu, bl = argb & 0xFFu, al = argb >> 24;
    b.u32(r | (g << 8) | (bl << 16) | (al << 24));
    b.zeros(3 * 4 + 4 * 4).f32(1.0f).zeros(3 * 4); // words, floatA, words
    for (int l = 0; l < 4; ++l) b.u32(0xFFFFFFFFu);  // no texture on any layer
    for (int l = 0; l < 4; ++l) b.u8(0).u8(0).zeros(16);
    b.zeros(8 * 4 + 20 * 4 + 4);                     // layer offsets, words, draw-group bytes
    for (int i = 0; i < 9; ++i) b.u16(0);            // texture indices of the other maps
    b.zeros(3 * 4 + 7 * 4 + 4 + 9 * 4).u8(textured ? 1 : 0); // words, surface, shading, layer count
    b.zeros(6 + 3 * 4 + 4);
    b.u16(0).zeros(2 * 4 + 9 * 4).u16(0).u16(0).zeros(6 * 4 + 4);
    b.u8(1).u8(1).u8(0).u8(1).u8(16);                // forward-light bytes, variant flag and size
    b.zeros(5 * 4 + 3 * 2 + 4 * 2 + 4);              // parameters, extra and shader ids, request
    b.zeros(3 + 2 + 1);                              // flag bytes, layer
    // State bytes: the blend mode first, the cull mode sixth, the depth mode seventh.
    b.u8(look.blendMode & 15u).zeros(4).u8(look.cullMode & 3u).u8(look.depthMode & 3u).zeros(22);
    const float scale = 1.0f / 255.0f;
    b.f32(float(r) * scale).f32(float(g) * scale).f32(float(bl) * scale).zeros(4 * 4).f32(1.0f);
    b.u32(0).u32(0).u8(0).u8(0).u16(look.order);     // texture, mask, kinds, draw order
    b.u8(0).u8(0).zeros(4 * 4);
    b.u32(0xFFFFFFFFu).u32(0xFFFFFFFFu);             // no first or second link
    return b.s;
}

// The render core's default material, opaque, depth tested and written, drawn in `argb`.
inline std::string PlainMaterial(uint32_t argb) { return LookMaterial({argb}); }

// The "UMTL" chunk storing one material per look.
inline std::string LookMaterials(const std::vector<MaterialLook>& looks)
{
    StreamBytes b;
    b.newObject().chunk("UMTL", 20).u32(static_cast<uint32_t>(looks.size()));
    if (looks.empty()) b.null();
    else {
        b.count(static_cast<uint32_t>(looks.size()));
        for (const MaterialLook& l : looks) b.bytes(LookMaterial(l));
    }
    return b.u32(0).null().u32(0).null().u32(0).s;
}

// A scene texture of one level of 32-bit pixels (0xAARRGGBB, row by row from the top).
struct SceneTexture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
constexpr uint32_t kSceneTexturePixels32 = 7; // the stored type of 32-bit pixels

// The "TXGH" chunk describing a scene's textures by index: each one level of
// 32-bit pixels, its own (its identity drawn from its pixels), stored in the
// texture section.
inline std::string TextureHeaders(const std::vector<SceneTexture>& textures)
{
    if (textures.empty()) return StreamBytes().null().s;
    StreamBytes b;
    const uint32_t n = static_cast<uint32_t>(textures.size());
    b.newObject().chunk("TXGH", 4).count(n);
    for (uint32_t i = 0; i < n; ++i) b.u32(0); // the handle table, filled as each is made
    b.count(n);
    for (uint32_t i = 0; i < n; ++i) {
        const SceneTexture& t = textures[i];
        uint64_t hash = 1469598103934665603ull ^ i;
        for (uint32_t p : t.pixels) hash = (hash ^ p) * 1099511628211ull;
        for (int k = 0; k < 16; ++k) b.u8(static_cast<uint8_t>((hash >> (8 * (k & 7))) + k + 1));
        b.u32(t.width).u32(t.height).u32(0);      // width, height, handle word
        b.u8(0).u8(0).u8(0).u8(0);                 // not a cube map nor a volume
        b.u32(kSceneTexturePixels32).u32(1).u32(6).u32(0); // type, levels, description version, depth
        b.u8(0).u32(0);                            // not shared with other scenes, no further flags
    }
    return b.null().s;                             // no extra words
}

// The texture section after a scene's stream: each texture's block, a
// 128-byte header the reader passes over, then its pixels, each word stored
// from its low byte up.
inline std::string TextureSection(const std::vector<SceneTexture>& textures)
{
    std::string s;
    for (const SceneTexture& t : textures) {
        s.append(128, '\0');
        for (uint32_t i = 0; i < t.width * t.height; ++i) {
            const uint32_t p = i < t.pixels.size() ? t.pixels[i] : 0;
            for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>(p >> (8 * k)));
        }
    }
    return s;
}

// The "UMTL" chunk storing one plain material per colour.
inline std::string PlainMaterials(const std::vector<uint32_t>& colours)
{
    std::vector<MaterialLook> looks;
    for (uint32_t c : colours) looks.push_back({c});
    return LookMaterials(looks);
}

// The identity in the packed matrix form.
inline std::array<float, 12> PackedIdentity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; }

// Drawable geometry for a scene: every mesh one item of one level, drawn
// with the identity matrix and its own material; specials given after it
// take the level `specialLevel` (kept empty) so they draw nothing, or, when
// `drawn`, the geometry's level, so that each draws all of it (a model's part).
struct SceneGeometry {
    std::vector<SceneMesh> meshes;
    std::vector<uint32_t> materials; // per mesh
    uint32_t materialCount = 0;

    uint32_t SpecialLevel() const { return 1; }
    void Apply(SceneFile& f, std::vector<SceneSpecial> specials, bool drawn = false) const;
};

struct SceneFile {
    uint32_t version = 12;
    std::string info = StreamBytes().chunk("INFO", 1).null().null().s;
    std::string names = StreamBytes().chunk("NTBL", 12).null().s;
    std::string texHeaders = StreamBytes().null().s;
    std::string splines = StreamBytes().null().s;
    std::string shortList = StreamBytes().null().s;
    std::string bounds = StreamBytes().chunk("BNDS", 12).u32(0).u32(0).null().null().s;
    std::string meshes = StreamBytes().null().s;
    std::string materials = StreamBytes().null().s;
    std::string lightmaps = StreamBytes().null().s;
    std::string cpus = StreamBytes().null().s;
    std::string display = EmptyDisplay();
    std::string lights = StreamBytes().null().s;
    std::string texAnimDescs = StreamBytes().null().s;
    std::string texAnimFrames = StreamBytes().null().s;
    std::string tanb = StreamBytes().chunk("TANB", 4).null().s;
    std::string tanbWord = StreamBytes().u32(0).s;
    std::string locators = StreamBytes().null().s;
    std::string portals = StreamBytes().chunk("PORT", 1).null().null().null().null().null().null().s;
    std::string bscb = StreamBytes().chunk("BSCB", 2).null().s;
    std::string volumes = StreamBytes().null().s;
    std::string skeletons = StreamBytes().null().s;
    std::string wmesh = StreamBytes().null().s;
    std::string meta = StreamBytes().chunk("META", 12).null().s;
    std::string textureSection;

    // The object stream with its sections' byte offsets (boundaries).
    std::string Stream(std::vector<size_t>* boundaries = nullptr) const
    {
        StreamBytes b;
        b.newObject().chunk("RY20", version);
        auto add = [&](const std::string& part) {
            if (boundaries) boundaries->push_back(b.s.size());
            b.bytes(part);
        };
        for (const std::string* part : {&info, &names, &texHeaders, &splines, &shortList, &bounds, &meshes,
                                        &materials, &lightmaps, &cpus, &display, &lights, &texAnimDescs,
                                        &texAnimFrames, &tanb, &tanbWord, &locators, &portals, &bscb, &volumes,
                                        &skeletons})
            add(*part);
        if (version >= 11) add(wmesh);
        if (version >= 12) add(meta);
        return b.s;
    }
    std::string Bytes() const
    {
        std::string stream = Stream();
        StreamBytes b;
        b.u32(static_cast<uint32_t>(stream.size())).bytes(stream);
        if (version < 7) b.u32(0xDEADBEEF);
        b.bytes(textureSection);
        return b.s;
    }
};

// A scene file with one named special and nothing drawn.
inline std::string OneSpecialScene(const std::string& special)
{
    SceneFile f;
    SceneNames names;
    SceneSpecial s;
    s.name = names.Add(special);
    f.names = names.Chunk();
    f.display = DisplayWithSpecials({s});
    return f.Bytes();
}

inline void SceneGeometry::Apply(SceneFile& f, std::vector<SceneSpecial> specials, bool drawn) const
{
    std::vector<DisplayCommand> commands;
    for (uint32_t m = 0; m < materialCount; ++m) commands.push_back({kDisplayMaterial, m});
    DisplayLevel level;
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        commands.push_back({kDisplayMatrix, 0});
        level.items.push_back(static_cast<uint32_t>(commands.size()));
        commands.push_back({kDisplayMesh, i});
        level.materials.push_back(i < materials.size() ? materials[i] : 0);
    }
    for (SceneSpecial& s : specials) s.firstLevel = drawn ? 0 : SpecialLevel();
    f.meshes = MeshChunk(meshes);
    // Each material takes the colour of the first mesh drawn with it.
    std::vector<uint32_t> colours(materialCount, 0xFFFFFFFFu);
    std::vector<bool> coloured(materialCount, false);
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        const uint32_t m = i < materials.size() ? materials[i] : 0;
        if (m < materialCount && !coloured[m] && !meshes[i].colours.empty()) {
            colours[m] = meshes[i].colours[0];
            coloured[m] = true;
        }
    }
    f.materials = PlainMaterials(colours);
    f.display = DisplayChunk(commands, {level, DisplayLevel{}}, specials, {PackedIdentity()});
}

// A scene of one box mesh on one material whose named specials each draw the box (a drawable stand-in for
// a scene of named models or icons).
inline std::string NamedBoxesScene(const std::vector<std::string>& specialNames, const float centre[3],
                                   const float half[3], uint32_t colour)
{
    SceneGeometry g;
    g.meshes.push_back(BoxMesh(centre, half, colour));
    g.materials = {0};
    g.materialCount = 1;
    SceneFile f;
    g.Apply(f, {});
    // Every special draws the mesh's level (Apply keeps specials on an empty one).
    SceneNames names;
    std::vector<SceneSpecial> specials;
    for (const std::string& n : specialNames) {
        SceneSpecial sp;
        sp.name = names.Add(n);
        std::memcpy(sp.halfExtent, half, sizeof sp.halfExtent);
        specials.push_back(sp);
    }
    f.names = names.Chunk();
    const std::vector<DisplayCommand> commands = {{kDisplayMaterial, 0}, {kDisplayMatrix, 0}, {kDisplayMesh, 0}};
    DisplayLevel level;
    level.materials = {0};
    level.items = {2};
    f.display = DisplayChunk(commands, {level}, specials, {PackedIdentity()});
    return f.Bytes();
}

// The animation chunks in their stream form.

// A curve set in the stream form; `items` are the key-stream items.
inline std::string CurveSet(std::initializer_list<uint32_t> streamCodes, const std::string& items, uint16_t joints = 1,
                            std::initializer_list<uint32_t> codes = {}, std::initializer_list<uint32_t> masks = {})
{
    StreamBytes b;
    b.u32(0x414E4937).u16(joints).u16(2).u16(28).u16(2).u16(1).u16(0);
    b.u8(0).u8(0).u8(1).u8(0).u16(0).f32(0.0f).f32(1.0f);
    b.halfArray(streamCodes).null().halfArray(codes).null().null();
    if (masks.size() == 0) b.null();
    else {
        b.count(static_cast<uint32_t>(masks.size()));
        for (uint32_t m : masks) b.u8(m);
    }
    b.bytes(items);
    return b.s;
}

inline std::string Channel(uint32_t value, uint8_t loop)
{
    return StreamBytes().u32(value).u16(3).u16(10).u8(1).u8(loop).u8(0x80).u8(0).u8(11).s;
}

inline std::string Tanb(uint32_t version, const std::string& curveSet, const std::string& channels, uint32_t channelCount)
{
    StreamBytes b;
    b.chunk("TANB", version).count(1);
    b.u32(0x1234).u16(7);
    if (version == 3) b.u16(1).u16(2).u16(3).u16(4);
    else {
        for (int i = 0; i < 8; ++i) b.u16(static_cast<uint32_t>(10 + i));
        for (int i = 0; i < 16; ++i) b.u8(static_cast<uint32_t>(i));
    }
    b.halfArray({5, 6}).null();
    if (channelCount) b.count(channelCount).bytes(channels);
    else b.null();
    if (curveSet.empty()) b.null();
    else b.newObject().bytes(curveSet);
    return b.s;
}

// A locator on curve set 0 and track 1; `low` is the low flag half ("BSCB" group).
inline std::string Locator(uint32_t version, std::initializer_list<uint32_t> flagBytes, uint32_t low = 0xBEEF)
{
    StreamBytes b;
    for (int i = 0; i < 16; ++i) b.f32(i % 5 == 0 ? 1.0f : 0.0f);
    b.f32(1.5f).f32(2.0f).f32(3.0f).f32(4.0f);
    for (uint32_t v : flagBytes) b.u8(v);
    b.u32(9).f32(-1.0f).u16(0).u32(1).u16(0xFFFF);
    if (version >= 2) b.u16(low);
    return b.s;
}

// One "HGOL" chunk of the version with `joints` joints in a chain; `blends`
// replaces the one default blend record (count and records). Marker k sits
// k + 1 along x from joint k of the chain (the last joint for the ones past it),
// or at `markerPlaces[k]` from it when places are given.
// Each joint stands `lift` above its parent (the root above the origin).
// The record's box is `box` (minimum, then maximum) when given.
inline std::string Skeleton(uint32_t version, int joints, bool attachments = false, const std::string& blends = "",
                            int markers = 0, float lift = 0.0f, const std::array<float, 3>* markerPlaces = nullptr,
                            const std::array<float, 6>* box = nullptr)
{
    StreamBytes b;
    b.chunk("HGOL", version);
    b.count(static_cast<uint32_t>(joints));
    for (int j = 0; j < joints; ++j) {
        b.u32(0);
        for (int i = 0; i < 16; ++i) b.f32(i % 5 == 0 ? 1.0f : i == 13 ? lift : 0.0f);
        b.f32(0.0f).f32(0.0f).f32(0.0f).u8(j ? static_cast<uint32_t>(j - 1) : 255).u8(0);
    }
    b.null().null();
    b.count(static_cast<uint32_t>(joints) + 1);
    for (int j = 0; j < joints; ++j) b.u8(static_cast<uint32_t>(j));
    b.u8(255);
    if (markers > 0) {
        b.count(static_cast<uint32_t>(markers));
        for (int k = 0; k < markers; ++k) {
            b.u32(0);
            for (int i = 0; i < 16; ++i) {
                if (markerPlaces && i >= 12 && i < 15)
                    b.f32(markerPlaces[k][size_t(i - 12)]);
                else
                    b.f32(i % 5 == 0 ? 1.0f : i == 12 ? float(k + 1) : 0.0f);
            }
            b.u8(static_cast<uint32_t>(k < joints ? k : joints - 1));
        }
    } else {
        b.null();
    }
    b.null();
    if (!blends.empty()) {
        b.bytes(blends);
    } else {
        b.count(1);
        if (version >= 2) b.u32(0x77);
        b.null().u32(0xFFFFFFFF).null().u32(3);
    }
    if (version >= 3) {
        if (attachments) {
            b.count(1).count(1);
            for (uint32_t w = 0; w < 12; ++w) b.u32(w);
            b.null().null().u8(2);
        } else {
            b.null();
        }
    }
    static constexpr std::array<float, 6> kBox = {-1, -2, -3, 1, 2, 3};
    b.u32(1).u32(2);
    for (float v : box ? *box : kBox) b.f32(v);
    b.u32(4).u32(5).u32(6).f32(100.0f);
    if (version >= 4) b.count(1).u8(1).count(2).u8(2).u8(3);
    return b.s;
}

// One "DLGT" chunk (newest layout) holding one named light whose second mode
// word is 2, the form the scene's global lights are released by.
inline std::string NamedLightChunk(const std::string& name)
{
    StreamBytes b;
    b.newObject().chunk("DLGT", 8).count(1);
    b.count(static_cast<uint32_t>(name.size())).bytes(name).u8(1).u32(0).u32(0).u32(1);
    b.zeros(9 * 4).zeros(7 * 4).f32(0.5f);
    b.zeros(7 * 4).u32(0).u32(2).u32(0).u32(0).u32(1);
    b.zeros(3 * 4).zeros(5 * 4).u8(0).zeros(6 * 4);
    b.f32(0.5f).u8(0).zeros(8).u32(13).u8(0).zeros(8).f32(0.1f).u32(2);
    return b.s;
}

} // namespace ry::test
