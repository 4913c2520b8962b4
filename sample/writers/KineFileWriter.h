#pragma once

// Writes physics scene files (".kne", record version 19, little-endian) of
// box bodies, field by field in the order the physics file reader reads
// them: the twelve section headers, then the names, matrices, entities and
// box geometries, each section padded to 16 bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ry::test {

// One box body: its name (a scene special of the same name becomes its
// object's drawn part), its origin, its half extents, its motion (0 fixed,
// 1 dynamic, 2 keyframed) and where the box's centre lies from the origin
// (a geometry matrix of its own when not zero).
struct KineBox {
    std::string name;
    float centre[3] = {};
    float half[3] = {0.5f, 0.5f, 0.5f};
    uint8_t motion = 0;
    float offset[3] = {};
    float mass = 1.0f; // a dynamic body's, as given
    // Its terrain entry: its row of the level's collision-material table
    // (8: push ground), which the level's text file may give flags.
    uint8_t surface = 0;

    bool HasOffset() const { return offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f; }
};

class KineFileBytes {
public:
    void U8(uint8_t v) { bytes.push_back(char(v)); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v & 0xFF));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Align()
    {
        while (bytes.size() % 16)
            U8(0xCD);
    }
    // A section header: element count, record version, the writer's marker.
    void Header(size_t count, uint16_t version)
    {
        U16(uint16_t(count));
        U16(version);
        U32(0xDEADBEEFu);
    }
    std::string bytes;
};

inline std::string KineBoxFile(const std::vector<KineBox>& boxes)
{
    KineFileBytes w;
    const size_t n = boxes.size();
    size_t offsets = 0;
    for (const KineBox& b : boxes)
        offsets += b.HasOffset() ? 1 : 0;
    w.U32(19);
    w.Header(n, 1);  // names
    w.Header(n + offsets, 1); // matrices: the bodies', then the offset geometries'
    w.Header(n, 19); // entities
    w.Header(0, 15); // meshes
    w.Header(0, 15); // joints
    w.Header(n, 19); // geometries
    w.Header(0, 2);  // splines
    w.Header(0, 3);  // controllers
    w.Header(0, 2);  // tile grids
    w.Header(0, 14); // convex meshes
    w.Header(0, 14); // kd meshes
    w.Header(0, 15); // second meshes
    w.Align();
    for (size_t i = 0; i < n; ++i)
        w.U32(0); // the name table's pointers, filled by the reader
    for (const KineBox& b : boxes) {
        w.bytes += b.name;
        w.U8(0);
    }
    w.Align();
    auto translation = [&w](const float* t) {
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : k >= 12 && k < 15 ? t[k - 12] : 0.0f);
    };
    for (const KineBox& b : boxes)
        translation(b.centre);
    for (const KineBox& b : boxes)
        if (b.HasOffset())
            translation(b.offset);
    w.Align();
    for (size_t i = 0; i < n; ++i) {
        const KineBox& b = boxes[i];
        w.F32(b.mass);
        w.F32(0.0f);
        w.F32(0.0f);
        w.U16(uint16_t(i)); // name
        w.U16(uint16_t(i)); // matrix
        w.U8(b.motion);
        w.U8(1); // built
        w.U8(0);
        w.U8(0); // mass mode
        w.U8(0); // not a controller's
        w.U8(1); // a body
        w.U8(2); // inertia mode
        w.U8(1);
        for (float h : b.half)
            w.F32(h);
        w.U32(0); // no index list
        for (int k = 0; k < 4; ++k)
            w.U8(0);
    }
    w.Align();
    w.Align(); // meshes
    w.Align(); // joints
    size_t nextOffset = n;
    for (size_t i = 0; i < n; ++i) {
        for (float h : boxes[i].half)
            w.F32(h);
        w.F32(-1.0f);        // no extra size
        w.U16(uint16_t(i));  // its entity
        w.U16(boxes[i].HasOffset() ? uint16_t(nextOffset++) : 0xFFFF); // its own matrix, if any
        w.U16(0xFFFF);       // no shape record
        w.U16(0x400);        // group bits
        w.U8(boxes[i].surface);
        w.U8(0);             // flags
        w.U8(0);             // material
        w.U8(3);             // a box
        for (int k = 0; k < 4; ++k)
            w.U8(0);
    }
    w.Align();
    w.Align(); // splines
    w.Align(); // controllers
    w.Align(); // tile grids
    w.Align(); // convex meshes
    w.Align(); // kd meshes
    w.Align(); // second meshes
    return w.bytes;
}

} // namespace ry::test
