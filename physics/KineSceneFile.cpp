/*
 * Turns the bytes of a physics scene into a KineSceneFile that owns separately allocated arrays.
 * KineSceneFileLoad and KineSceneFileRead take the bytes from disk, KineSceneFileParse and
 * KineSceneFileLoadMemory from a caller's buffer, and all of them lead to ParseInto. That picks
 * byte order and layout from the first word, fills the arrays through a Reader, checks the indices
 * and then moves old joint frames. Malformed data does not unwind: the Reader's ok flag turns
 * false, later reads give zeros, and the loops and callers test the flag. Record counts double as
 * allocation sizes, so ReleaseArrays needs them as parsed. A table of loaded memory blocks is
 * shared between threads under g_blockLock.
 */
#include "physics/KineSceneFile.h"

#include "physics/KineAlloc.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/rystring.h"
#include "physics/KineVecOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Longest string in characters, without its terminator: 1024 characters followed by a zero still
// load, 1025 fail.
constexpr int32_t kMaxString = 1024;

// Reads a file block with explicit byte order and bounds checks; a read past
// the end fails the whole load.
class Reader {
public:
    // Borrows the bytes; they must outlive the reader but not the scene, because strings and
    // arrays are copied out.
    Reader(const uint8_t* d, size_t n) : data(d), size(n) {}

    // Tests for n more bytes without consuming them. pos never passes size, so size - pos cannot
    // wrap, whereas pos + n could for a huge n.
    bool Need(size_t n)
    {
        if (!ok || n > size - pos) {
            Fail("truncated data");
            return false;
        }
        return true;
    }
    // Keeps the first reason, since later failures are usually consequences of it. Nothing sets ok
    // back to true, so one failure is final for this reader.
    void Fail(const char* why)
    {
        if (ok)
            error = why;
        ok = false;
    }
    // Gives 0 once the reader has failed, as the wider reads do. Record readers can therefore run
    // through a whole record and leave the test of ok to their caller.
    uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return data[pos++];
    }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint8_t* p = data + pos;
        pos += 2;
        // Bytes 01 02 give 0x0102 when big is set and 0x0201 when it is not. Assembling from bytes
        // also avoids unaligned access.
        return big ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[1] << 8 | p[0]);
    }
    int16_t S16() { return (int16_t)U16(); }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        const uint8_t* p = data + pos;
        pos += 4;
        return big ? ((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3])
                   : ((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
    }
    int32_t S32() { return (int32_t)U32(); }
    float F32()
    {
        uint32_t u = U32();
        float f;
        // Copies the bit pattern, so the byte order has already been settled by U32 and no numeric
        // conversion takes place.
        std::memcpy(&f, &u, 4);
        return f;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = F32();
    }
    // Moves to the next multiple of 16 counted from the start of the data, not from a memory
    // address: 20 becomes 32, and 32 stays 32. Padding that would run past the end fails even if
    // nothing is read after it.
    void Align()
    {
        size_t next = (pos + 15) & ~(size_t)15;
        if (next > size) {
            Fail("truncated data");
            return;
        }
        pos = next;
    }
    // Whether count records of at least recordBytes each can still be in the data.
    bool Fits(uint64_t count, uint64_t recordBytes)
    {
        if (!ok)
            return false;
        // The product is 64-bit, so a 32-bit count times a small record size cannot wrap. Three
        // records of 12 bytes need 36, so 30 remaining bytes fail. Callers with several arrays to
        // cover pass a byte total and a record size of 1.
        if (count * recordBytes > size - pos) {
            Fail("a count exceeds the data");
            return false;
        }
        return true;
    }
    // Copies a zero-terminated string and steps past its zero. An empty string still gets a
    // one-byte block, so null means failure. The block is length + 1 bytes, which the release code
    // recomputes with strlen.
    char* String()
    {
        size_t start = pos;
        while (ok && pos < size && data[pos] != 0 && pos - start < (size_t)kMaxString)
            ++pos;
        if (!ok)
            return nullptr;
        if (pos >= size) {
            Fail("unterminated string");
            return nullptr;
        }
        if (data[pos] != 0) {
            Fail("string too long");
            return nullptr;
        }
        size_t n = pos - start;
        ++pos;
        char* s = static_cast<char*>(KineAlloc((int32_t)n + 1));
        std::memcpy(s, data + start, n);
        s[n] = 0;
        return s;
    }

    void Skip(uint32_t n)
    {
        if (Need(n))
            pos += n;
    }
    // A string of n bytes (up to a zero byte among them).
    char* Bytes(uint32_t n)
    {
        // The limit is tested before Need, so an absurd length is reported as a long string and
        // not as truncated data.
        if (ok && n > (uint32_t)kMaxString) {
            Fail("string too long");
            return nullptr;
        }
        if (!Need(n))
            return nullptr;
        const uint8_t* p = data + pos;
        pos += n;
        // Cutting at the first zero keeps strlen + 1 equal to the allocated size, which the
        // release code relies on. Eight bytes holding "box", a zero and four more give a 4-byte
        // block, while the position still advances by 8.
        const void* zero = std::memchr(p, 0, n);
        size_t len = zero ? (size_t)(static_cast<const uint8_t*>(zero) - p) : n;
        char* s = static_cast<char*>(KineAlloc((int32_t)len + 1));
        std::memcpy(s, p, len);
        s[len] = 0;
        return s;
    }
    // A string stored as its length and that many bytes.
    char* CountedString() { return Bytes(U32()); }

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool big = false;
    bool ok = true;
    const char* error = nullptr;
};

// Allocates n value-initialised elements, so plain numbers start at zero and a partly read array
// has defined contents. Zero elements give null. The byte size is narrowed to 32 bits, so a count
// from the file has to pass Fits first.
template <class T>
T* NewBlock(uint64_t n)
{
    if (n == 0)
        return nullptr;
    T* p = static_cast<T*>(KineAlloc((int32_t)(n * sizeof(T))));
    for (uint64_t i = 0; i < n; ++i)
        new (p + i) T();
    return p;
}

// The counterpart of NewBlock: n must be the count given there, as KineFree is handed the size. No
// destructors run, so memory that an element points to has to be released beforehand. Null is
// skipped, which lets partly read scenes be released.
template <class T>
void FreeBlock(T* p, uint64_t n)
{
    if (p)
        KineFree(p, (int32_t)(n * sizeof(T)));
}

// Sizes an array before its records are read. Testing the count against the remaining data stops a
// corrupt count from causing a huge allocation. The count is stored in 16 bits; the layout readers
// keep it to 0x7FFF or less.
template <class T>
bool AllocArray(Reader& r, KineFileArray<T>& a, int32_t count, uint32_t minBytes)
{
    if (count < 0) {
        r.Fail("negative count");
        return false;
    }
    if (!r.Fits((uint64_t)count, minBytes))
        return false;
    a.count = a.capacity = (uint16_t)count;
    a.items = NewBlock<T>((uint64_t)count);
    return true;
}

// Indexes the LoadState tables and the defaults in ReadLegacy, which are written in this order.
// The order of arrays in a file is separate and comes from the order tables.
enum ArrayId {
    A_NAMES,
    A_MATRICES,
    A_ENTITIES,
    A_MESHES_A,
    A_JOINTS,
    A_GEOMS,
    A_SPLINES,
    A_CONTROLLERS,
    A_TILEGRIDS,
    A_CONVEX,
    A_KD,
    A_MESHES_B,
    A_COUNT
};

// The per-load state: counts and record versions of the header table.
struct LoadState {
    // Entries of arrays that a layout does not have stay 0, which the joint version test in
    // ParseInto uses for layout A.
    int32_t counts[A_COUNT] = {};
    int32_t recordVersion[A_COUNT] = {};
    bool present[A_COUNT] = {};
};

// A count of layout A, or an index stored in 32 bits (all ones: none).
uint32_t Count32(Reader& r)
{
    uint32_t n = r.U32();
    // Indices in the records are signed 16-bit, so 0x7FFF is the largest count accepted. Returning
    // 0 after the failure makes the following AllocArray request nothing.
    if (n > 0x7FFF) {
        r.Fail("a count exceeds the data");
        return 0;
    }
    return n;
}

// Narrows a 32-bit index to the signed 16-bit form of the newer records: 5 stays 5, all ones
// becomes -1, and 0x8000 fails because it would turn negative.
int16_t Index32(Reader& r)
{
    uint32_t v = r.U32();
    if (v == 0xFFFFFFFFu)
        return -1;
    if (v > 0x7FFF) {
        r.Fail("index out of range");
        return -1;
    }
    return (int16_t)v;
}

// Returns the list word (non-zero: an index list follows the array).
uint32_t ReadEntity(Reader& r, KineEntityDesc& e, int32_t rv)
{
    // Starting from a fresh descriptor leaves the fields that an older record version lacks at
    // their defaults.
    e = KineEntityDesc();
    e.mass = r.F32();
    bool old = rv <= 12;  // also record version 0
    if (!old) {
        e.value2 = r.F32();
        e.value3 = r.F32();
    }
    e.nameIndex = r.S16();
    e.matrixIndex = r.S16();
    if (old) {
        // The old form has spare bytes after motion and after build. They must be consumed, or
        // each later field would be read one byte early.
        e.motion = r.U8();
        r.U8();
        e.build = r.U8();
        r.U8();
        e.reserved18 = 3;
        e.massMode = 0;
    } else {
        // Record versions 13 and above share their leading bytes.
        e.motion = r.U8();
        e.build = r.U8();
        e.reserved18 = r.U8();
        e.massMode = rv >= 14 ? r.U8() : 0;
        if (rv >= 16) {
            e.controllerOwned = r.U8();
            e.kind = r.U8();
        }
        // Version 16 has two bytes here that are dropped in favour of fixed values; from 17 on
        // they are inertiaMode and flag7, followed by the extents.
        if (rv == 16) {
            r.U8();
            r.U8();
            e.flag7 = 0;
            e.inertiaMode = 2;
        } else if (rv >= 17) {
            e.inertiaMode = r.U8();
            e.flag7 = r.U8();
            // The byte is present in version 17 and has to be read, but its value is not used.
            if (rv == 17)
                e.flag7 = 0;
            r.Floats(e.extents, 3);
        }
    }
    if (rv < 16) {
        // Motion 3 becomes 2 in records before version 15; version 15 keeps its 3. The fields
        // below are not stored in these versions and get fixed values.
        if (e.motion == 3 && rv != 15)
            e.motion = 2;
        e.controllerOwned = 0;
        e.kind = 1;
        e.flag7 = 0;
        return 0;
    }
    if (rv < 19) {
        // Versions 17 and 18 end in a float that no field keeps. Reading it puts the position at
        // the next record.
        if (rv >= 17)
            r.F32();
        return 0;
    }
    // Only tested for zero by the caller. The list itself comes after the last entity record, and
    // its length is the listCount byte read next.
    uint32_t listWord = r.U32();
    e.listCount = r.U8();
    e.flag6 = r.U8();
    e.reserved42 = r.U8();
    e.reserved43 = r.U8();
    if (rv == 19)
        e.flag6 = 0;
    return listWord;
}

void ReadJoint(Reader& r, KineJointDesc& j, int32_t rv)
{
    // The four sizes of this record come from the tests below: a second anchor from version 13, a
    // second rotation from 14, and two angles instead of one from 11. Version 0 takes the
    // two-angle form as well.
    j = KineJointDesc();
    r.Floats(j.anchorA, 3);
    // Without an anchor on body B both sides hold the one joint point.
    if (rv >= 13)
        r.Floats(j.anchorB, 3);
    else
        std::memcpy(j.anchorB, j.anchorA, sizeof(j.anchorA));
    r.Floats(j.rotationA, 4);
    if (rv >= 14)
        r.Floats(j.rotationB, 4);
    else
        std::memcpy(j.rotationB, j.rotationA, sizeof(j.rotationA));
    if (rv >= 11 || rv == 0) {
        j.angle2 = r.F32();
        j.angle1 = r.F32();
    } else {
        // A single stored angle serves as both. In the two-angle form angle2 comes first.
        j.angle2 = j.angle1 = r.F32();
    }
    j.limitLow = r.F32();
    j.limitHigh = r.F32();
    j.bodyA = r.S16();
    j.bodyB = r.S16();
    j.type = r.U8();
    j.collide = r.U8();
    j.mode1 = r.U8();
    j.mode2 = r.U8();
}

void ReadGeom(Reader& r, KineGeomDesc& g, int32_t rv)
{
    g = KineGeomDesc();
    r.Floats(g.size, 3);
    if (rv >= 17) {
        // Version 17 does not store extraSize and repeats the first size component. No byte is
        // consumed for it, so a version 17 record is four bytes shorter than a version 18 one.
        if (rv == 17)
            g.extraSize = g.size[0];
        else
            g.extraSize = r.F32();
        g.entity = r.S16();
        g.matrixIndex = r.S16();
        g.shapeIndex = r.S16();
        g.groupBits = r.U16();
        g.surfaceTag = r.U8();
        g.flags = r.U8();
        g.material = (int8_t)r.U8();
        g.shapeKind = r.U8();
        // In versions 17 and 18 the second reserved byte is read past and the field keeps its
        // default; from 19 on all of them are taken from the file.
        if (rv >= 19) {
            for (uint8_t& b : g.reserved)
                b = r.U8();
        } else {
            g.reserved[0] = r.U8();
            r.U8();
            g.reserved[2] = r.U8();
            g.reserved[3] = r.U8();
        }
        return;
    }
    // Versions 13 to 16 hold 16-bit indices. Version 13 has no flags byte: material comes first
    // and a spare byte closes the record, so both forms take four bytes here.
    if (rv >= 13) {
        g.entity = r.S16();
        g.matrixIndex = r.S16();
        g.shapeIndex = r.S16();
        g.groupBits = r.U16();
        if (rv >= 14) {
            g.flags = r.U8();
            g.material = (int8_t)r.U8();
            g.shapeKind = r.U8();
            g.reserved[0] = r.U8();
        } else {
            g.material = (int8_t)r.U8();
            g.shapeKind = r.U8();
            g.reserved[0] = r.U8();
            r.U8();
        }
    } else {
        // Before version 13 the indices are 32-bit and there are no group bits, flags or material,
        // which keep their defaults.
        g.entity = Index32(r);
        g.matrixIndex = Index32(r);
        g.shapeIndex = Index32(r);
        g.shapeKind = r.U8();
        g.reserved[0] = r.U8();
        r.U8();
        r.U8();
    }
    // Reached for versions below 17 only, since the newer form returned above. The stored size of
    // a kd shape is replaced by 1 on each axis.
    if (g.shapeKind == SHAPE_KD)
        g.size[0] = g.size[1] = g.size[2] = 1.0f;
}

// The index words are the mesh's triangle list (three a face). A deformable
// mesh made from the record takes its faces from them, as 16-bit indices; a
// list that is not whole triangles of the record's vertices gives no faces.
void MeshTriangles(KineMeshDesc& m)
{
    // With at most 0xFFFF vertices the highest index is 0xFFFE, so the narrowing below loses
    // nothing.
    if (m.indexCount < 3 || m.indexCount % 3 != 0 || m.vertexCount > 0xFFFF)
        return;
    // All words are checked before anything is allocated, so a rejected list leaves no block
    // behind.
    for (uint32_t k = 0; k < m.indexCount; ++k)
        if (m.indexWords[k] >= m.vertexCount)
            return;
    uint16_t* faces = NewBlock<uint16_t>(m.indexCount);
    for (uint32_t k = 0; k < m.indexCount; ++k)
        faces[k] = (uint16_t)m.indexWords[k];
    m.dynamic.faces = faces;
    // Twelve index words make 4 faces. FreeMeshes multiplies this by 3 again to get the size of
    // the block, so the two must stay in step.
    m.dynamic.faceCount = (int32_t)(m.indexCount / 3);
}

// Face forms of the mesh payloads: by record version, or the 16 bytes of
// layout A laid out like the face record itself.
constexpr int32_t kLayoutAFaces = -1;

// Vertices, index words and faces of one mesh, after its name.
bool ReadMeshPayload(Reader& r, KineMeshDesc& m, int32_t faceForm)
{
    // Each array is tested against the data just before it is allocated. On failure the counts of
    // the arrays not yet made are zeroed, while those of finished arrays stay, because FreeMeshes
    // computes block sizes from them.
    if (!r.Fits(m.vertexCount, 12)) {
        m.vertexCount = m.faceCount = m.indexCount = 0;
        return false;
    }
    m.vertices = NewBlock<float>((uint64_t)m.vertexCount * 3);
    r.Floats(m.vertices, (int)(m.vertexCount * 3));
    m.dynamic.vertexCount = (int32_t)m.vertexCount;
    // The dynamic description shares the vertex block and does not own it; only dynamic.faces is a
    // block of its own.
    m.dynamic.positions = m.vertices;
    if (!r.Fits(m.indexCount, 4)) {
        m.faceCount = m.indexCount = 0;
        return false;
    }
    m.indexWords = NewBlock<uint32_t>(m.indexCount);
    for (uint32_t k = 0; k < m.indexCount; ++k)
        m.indexWords[k] = r.U32();
    // Ten bytes is a lower bound for the versioned forms, which take 11 below version 13, 12 in
    // version 13 and 14 from version 14 on. The reads themselves catch a list that passes this
    // test and still runs out.
    if (!r.Fits(m.faceCount, faceForm == kLayoutAFaces ? 16 : 10)) {
        m.faceCount = 0;
        return false;
    }
    m.faces = NewBlock<KineMeshFace>(m.faceCount);
    for (uint32_t k = 0; k < m.faceCount; ++k) {
        KineMeshFace& f = m.faces[k];
        f.word0 = r.U32();
        f.word1 = r.U32();
        if (faceForm == kLayoutAFaces) {
            f.value8 = r.S16();
            f.byte10 = r.U8();
            f.byte11 = r.U8();
            f.byte12 = r.U8();
            f.byte13 = r.U8();
            r.U16();
        } else if (faceForm >= 13) {
            f.byte10 = r.U8();
            f.byte11 = r.U8();
            f.value8 = r.S16();
            if (faceForm >= 14) {
                f.byte12 = r.U8();
                f.byte13 = r.U8();
            }
        } else {
            // The oldest form is 11 bytes: two words, one byte and then the 16-bit value, so the
            // value sits at an odd offset.
            f.byte10 = r.U8();
            f.value8 = r.S16();
        }
    }
    // After a failed read the remaining index words are zeros, which would pass as valid indices,
    // so faces are made only from a complete payload.
    if (r.ok)
        MeshTriangles(m);
    return r.ok;
}

// The headers of all meshes come first and their payloads follow, hence the two passes. When
// loading stops early, later meshes keep header counts without blocks, and FreeBlock skips their
// null pointers.
void ReadMeshes(Reader& r, KineFileArray<KineMeshDesc>& a, int32_t count, int32_t rv)
{
    // A negative version names the face form by its magnitude; the most
    // negative word has none.
    if (rv == INT32_MIN) {
        // Negating INT32_MIN overflows a signed 32-bit integer, so it has to be refused before the
        // negation below.
        r.Fail("a mesh record version out of range");
        return;
    }
    if (!AllocArray(r, a, count, 32))
        return;
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineMeshDesc& m = a.items[i];
        // Five leading words are dropped. With the three counts they make the 32 bytes that
        // AllocArray was told to expect per mesh.
        for (int w = 0; w < 5; ++w)
            r.U32();
        m.vertexCount = r.U32();
        m.faceCount = r.U32();
        m.indexCount = r.U32();
    }
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineMeshDesc& m = a.items[i];
        m.name = r.String();
        // A negative version takes the face form of its magnitude but not the alignment: -14 reads
        // 14-byte faces directly after the name.
        if (rv >= 14)
            r.Align();
        // The form passed is never negative, so version -1 becomes form 1 and cannot be mistaken
        // for kLayoutAFaces.
        if (!ReadMeshPayload(r, m, rv < 0 ? -rv : rv))
            return;
    }
}

// Planes, vertex faces and neighbours of a hull whose file leaves them out:
// each face's outward normal from two of its edges (the face's vertices run
// opposite to the outward winding), and per vertex the faces that hold it and
// the vertices it shares an edge with. Both lists of a vertex have its degree
// entries; the shorter one is padded with its last entry.
void ComputeHullTopology(Reader& r, KineConvexDesc& c)
{
    // In counts, 0 and 1 are the lengths of vertexFaces and neighbours, 2 is faces, 3 is vertices
    // and 4 is faceVertices. CheckHull must have passed before this runs, as the indices are used
    // here without further tests.
    uint32_t faces = c.counts[2], verts = c.counts[3];
    c.planes = NewBlock<KineVec4>(faces);
    for (uint32_t k = 0; k < faces; ++k) {
        const KineHullFace& hf = c.faces[k];
        KineVec4 n = KineVec(0, 0, 0);
        if (hf.count >= 3) {
            auto at = [&](uint32_t i) {
                const KineHullVertex& v = c.vertices[c.faceVertices[hf.first + i]];
                return KineVec(v.x, v.y, v.z);
            };
            KineVec4 p0 = at(0), e1 = kine::Sub(at(1), p0);
            // The first vertex past the second that is off the first edge.
            for (uint32_t i = 2; i < hf.count; ++i) {
                KineVec4 e2 = kine::Sub(at(i), p0);
                // The second edge comes first because of the reversed winding. For (0,0,0),
                // (1,0,0), (0,1,0) the edges are e1 = (1,0,0) and e2 = (0,1,0), and e2 x e1 is
                // (0,0,-1).
                KineVec4 cr = kine::Cross(e2, e1);
                float len2 = kine::Dot(cr, cr);
                if (len2 > 0.0f) {
                    float inv = 1.0f / std::sqrt(len2);
                    n = KineVec(cr.x * inv, cr.y * inv, cr.z * inv);
                    break;
                }
            }
        }
        // w is the constant 1, not a distance. A face with fewer than three vertices, or with all
        // of them on one line, keeps a zero normal.
        n.w = 1.0f;
        c.planes[k] = n;
    }
    std::vector<std::vector<uint16_t>> vf(verts), nb(verts);
    auto addUnique = [](std::vector<uint16_t>& list, uint16_t v) {
        for (uint16_t e : list)
            if (e == v)
                return;
        list.push_back(v);
    };
    for (uint32_t k = 0; k < faces; ++k) {
        const KineHullFace& hf = c.faces[k];
        for (uint32_t i = 0; i < hf.count; ++i) {
            uint16_t v = c.faceVertices[hf.first + i];
            // The modulo closes the loop: a face 4, 7, 9 gives the edges 4-7, 7-9 and 9-4.
            uint16_t next = c.faceVertices[hf.first + (i + 1) % hf.count];
            addUnique(vf[v], (uint16_t)k);
            // A repeated vertex, or a face of one vertex, would otherwise make a vertex its own
            // neighbour.
            if (next != v) {
                addUnique(nb[v], next);
                addUnique(nb[next], v);
            }
        }
    }
    uint32_t total = 0;
    // One first and degree pair addresses both lists of a vertex, so each vertex reserves the
    // longer length. A vertex with one face and two neighbours takes 2 entries in both arrays.
    for (uint32_t v = 0; v < verts; ++v)
        total += (uint32_t)std::max(vf[v].size(), nb[v].size());
    // first and degree are signed 16-bit, so offsets beyond 0x7FFF could not be stored. Returning
    // here leaves both list counts at 0 with no list allocated.
    if (total > 0x7FFF) {
        r.Fail("convex mesh adjacency too large");
        return;
    }
    c.counts[0] = c.counts[1] = (uint16_t)total;
    c.vertexFaces = NewBlock<uint16_t>(total);
    c.neighbours = NewBlock<uint16_t>(total);
    uint32_t first = 0;
    for (uint32_t v = 0; v < verts; ++v) {
        uint32_t n = (uint32_t)std::max(vf[v].size(), nb[v].size());
        for (uint32_t i = 0; i < n; ++i) {
            // Clamping the position repeats the last entry: faces {2} beside neighbours {5, 8} are
            // stored as 2, 2 and 5, 8. A vertex that lies on a face but has no neighbour is given
            // its own index as neighbour.
            c.vertexFaces[first + i] = vf[v].empty() ? 0 : vf[v][std::min<size_t>(i, vf[v].size() - 1)];
            c.neighbours[first + i] = nb[v].empty() ? (uint16_t)v
                                                    : nb[v][std::min<size_t>(i, nb[v].size() - 1)];
        }
        c.vertices[v].degree = (int16_t)n;
        c.vertices[v].first = (int16_t)first;
        first += n;
    }
}

// Every index of a hull must name an element of its array.
void CheckHull(Reader& r, const KineConvexDesc& c)
{
    // Runs on adjacency read from the file as well as on computed adjacency. It only compares and
    // never follows an index, so the loops can go on after a failure.
    uint32_t adj = c.counts[0], nb = c.counts[1], faces = c.counts[2], verts = c.counts[3],
             fi = c.counts[4];
    for (uint32_t k = 0; k < fi; ++k)
        if (c.faceVertices[k] >= verts)
            r.Fail("convex face index out of range");
    for (uint32_t k = 0; k < faces; ++k) {
        const KineHullFace& hf = c.faces[k];
        // first must name an existing entry even for a face without vertices. The sum is formed in
        // 32 bits so that two 16-bit values cannot wrap.
        if (hf.first >= fi || (uint32_t)hf.first + hf.count > fi)
            r.Fail("convex face table out of range");
    }
    for (uint32_t v = 0; v < verts; ++v) {
        const KineHullVertex& hv = c.vertices[v];
        // With first 6 and degree 3 the end is 9, so both lists need at least 9 entries. A vertex
        // with a degree above zero requires both lists to exist.
        int32_t end = (int32_t)hv.first + hv.degree;
        if (hv.degree < 0 || hv.first < 0 || (adj && end > (int32_t)adj) ||
            (nb && end > (int32_t)nb) || (hv.degree > 0 && (!adj || !nb)))
            r.Fail("convex vertex lists out of range");
    }
    for (uint32_t k = 0; k < adj; ++k)
        if (c.vertexFaces[k] >= faces)
            r.Fail("convex vertex face out of range");
    for (uint32_t k = 0; k < nb; ++k)
        if (c.neighbours[k] >= verts)
            r.Fail("convex neighbour out of range");
}

// Points the runtime hull at the arrays of the descriptor, which remains their owner. It has to
// follow ComputeHullTopology, which allocates the planes and lists and sets the counts.
void LinkHull(KineConvexDesc& c)
{
    KineHull& h = c.hull;
    h.vertices = c.vertices;
    h.faces = c.faces;
    h.faceVertices = c.faceVertices;
    h.facePlanes = c.planes;
    h.vertexFaces = c.vertexFaces;
    h.vertexNeighbours = c.neighbours;
    // The hull's five counts start at the face count.
    for (int k = 0; k < 5; ++k)
        h.counts[k] = c.counts[2 + k];
}

void ReadConvex(Reader& r, KineFileArray<KineConvexDesc>& a, int32_t count, int32_t rv)
{
    if (!AllocArray(r, a, count, 112))
        return;
    // Tested only when there are records, so an empty array is accepted whatever version is stored
    // with it.
    if (a.count > 0 && rv < 13) {
        r.Fail("unsupported convex record version");
        return;
    }
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineConvexDesc& c = a.items[i];
        // The fixed parts of all hulls precede the variable arrays of the first one. The six words
        // after the frame are not kept.
        r.Floats(c.hull.frame.Data(), 16);
        for (int k = 0; k < 6; ++k)
            r.S32();
        for (uint16_t& v : c.counts)
            v = r.U16();
    }
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineConvexDesc& c = a.items[i];
        if (rv >= 14)
            r.Align();
        else
            c.counts[0] = c.counts[1] = 0;  // computed below
        // The counts are copied to locals after the branch above, so for version 13 adj and nb are
        // 0 here and neither list is expected in the data.
        uint32_t adj = c.counts[0], nb = c.counts[1], faces = c.counts[2], verts = c.counts[3],
                 fi = c.counts[4];
        uint64_t planeBytes = rv >= 14 ? (uint64_t)faces * 16 : 0;
        // One test covers all the arrays of the hull. At version 14, 8 vertices, 6 faces, 24 face
        // vertices and 24 entries in each list need 128 + 96 + 24 + 144 = 392 bytes.
        if (!r.Fits((uint64_t)verts * 16 + planeBytes + (uint64_t)faces * 4 +
                        (uint64_t)(fi + adj + nb) * 2,
                    1))
            return;
        c.vertices = NewBlock<KineHullVertex>(verts);
        for (uint32_t k = 0; k < verts; ++k) {
            KineHullVertex& v = c.vertices[k];
            v.x = r.F32();
            v.y = r.F32();
            v.z = r.F32();
            uint32_t packed = r.U32();
            // The low half is the degree and the high half the first entry: 0x00060003 means
            // degree 3 from entry 6. Halves above 0x7FFF turn negative and are rejected by
            // CheckHull.
            v.degree = (int16_t)(packed & 0xFFFF);
            v.first = (int16_t)(packed >> 16);
        }
        if (rv >= 14) {
            c.planes = NewBlock<KineVec4>(faces);
            for (uint32_t k = 0; k < faces; ++k)
                r.Floats(c.planes[k].Data(), 4);
        }
        c.faces = NewBlock<KineHullFace>(faces);
        for (uint32_t k = 0; k < faces; ++k) {
            c.faces[k].count = r.U16();
            c.faces[k].first = r.U16();
            // Both fields must also be valid as signed 16-bit numbers, so values from 0x8000 up
            // fail.
            if ((int16_t)c.faces[k].count < 0 || (int16_t)c.faces[k].first < 0)
                r.Fail("convex face table out of range");
        }
        c.faceVertices = NewBlock<uint16_t>(fi);
        for (uint32_t k = 0; k < fi; ++k)
            c.faceVertices[k] = r.U16();
        if (rv >= 14) {
            c.vertexFaces = NewBlock<uint16_t>(adj);
            for (uint32_t k = 0; k < adj; ++k)
                c.vertexFaces[k] = r.U16();
            c.neighbours = NewBlock<uint16_t>(nb);
            for (uint32_t k = 0; k < nb; ++k)
                c.neighbours[k] = r.U16();
        }
        if (!r.ok)
            return;
        if (rv < 14) {
            // The face table must hold before the topology is derived from it.
            for (uint32_t v = 0; v < verts; ++v)
                c.vertices[v].degree = c.vertices[v].first = 0;
            // The stored degrees were cleared first because CheckHull refuses a degree above zero
            // while both list counts are 0.
            CheckHull(r, c);
            if (r.ok)
                ComputeHullTopology(r, c);
        }
        // For version 13 this is a second pass, now over the computed lists as well.
        if (r.ok)
            CheckHull(r, c);
        LinkHull(c);
    }
}

void ReadKd(Reader& r, KineFileArray<KineKdFileMesh>& a, int32_t count, int32_t rv)
{
    if (!AllocArray(r, a, count, 52))
        return;
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineKdFileMesh& k = a.items[i];
        // Of the 13 words six are kept: flags, then the numbers of vertices, nodes, triangles,
        // leaves and surfaces.
        for (int w = 0; w < 13; ++w) {
            uint32_t v = r.U32();
            if (w < 6)
                k.header[w] = v;
        }
        // Node, leaf and surface numbers are 16-bit in the records that name them.
        if (k.header[2] > 0xFFFF || k.header[4] > 0xFFFF || k.header[5] > 0xFFFF) {
            // Zeroing the counts keeps them in agreement with arrays that were never allocated;
            // the failure itself stops both loops.
            r.Fail("kd mesh count too large");
            k.header[1] = k.header[2] = k.header[3] = k.header[4] = k.header[5] = 0;
        }
    }
    for (uint16_t i = 0; i < a.count && r.ok; ++i) {
        KineKdFileMesh& k = a.items[i];
        uint32_t verts = k.header[1], nodes = k.header[2], tris = k.header[3],
                 leaves = k.header[4], surfaces = k.header[5];
        r.Align();
        // A triangle is 10 bytes: three 16-bit vertex indices and the selector word. The remaining
        // sections are tested in their turn, after their own alignment.
        if (!r.Fits((uint64_t)verts * 12 + (uint64_t)tris * 10, 1)) {
            k.header[1] = k.header[2] = k.header[3] = k.header[4] = k.header[5] = 0;
            return;
        }
        k.vertices = NewBlock<float>((uint64_t)verts * 3);
        r.Floats(k.vertices, (int)verts * 3);
        k.faces = NewBlock<KineKdFace>(tris);
        for (uint32_t t = 0; t < tris; ++t) {
            KineKdFace& f = k.faces[t];
            for (uint16_t& v : f.v) {
                v = r.U16();
                if (v >= verts)
                    r.Fail("kd triangle vertex out of range");
            }
            f.selectors = r.U16();
        }
        r.Align();
        // Three bytes per triangle cover two one-byte edge codes and a surface number. From
        // version 14 the codes are 16-bit and need 5, so this is a lower bound there and the reads
        // catch the rest.
        if (!r.Fits((uint64_t)leaves * 32 + (uint64_t)tris * 3, 1)) {
            // Vertices and triangles are already allocated, so their counts must stay for the
            // release; only the sections not yet made are zeroed.
            k.header[4] = k.header[5] = k.header[2] = 0;
            return;
        }
        k.leafBoxes = NewBlock<KineKdLeaf>(leaves);
        for (uint32_t l = 0; l < leaves; ++l) {
            KineKdLeaf& b = k.leafBoxes[l];
            r.Floats(b.min, 3);
            b.faceCount = r.U32();
            r.Floats(b.max, 3);
            b.firstFace = r.U32();
            // The sum is widened to 64 bits, as two 32-bit values from the file could wrap round
            // to a small number and pass.
            if ((uint64_t)b.firstFace + b.faceCount > tris)
                r.Fail("kd leaf faces out of range");
        }
        if (rv >= 14) {
            k.edgeCodes = NewBlock<uint16_t>((uint64_t)tris * 2);
            for (uint32_t t = 0; t < tris * 2; ++t)
                k.edgeCodes[t] = r.U16();
        } else {
            // The one-byte codes of older versions are read past to keep the position right; no
            // edgeCodes block is made for them.
            for (uint32_t t = 0; t < tris * 2; ++t)
                r.U8();
        }
        k.faceSurfaces = NewBlock<uint8_t>(tris);
        for (uint32_t t = 0; t < tris; ++t) {
            k.faceSurfaces[t] = r.U8();
            // A mesh with triangles therefore needs at least one surface.
            if (k.faceSurfaces[t] >= surfaces)
                r.Fail("kd triangle surface out of range");
        }
        r.Align();
        uint32_t surfaceBytes = rv >= 13 ? 6 : 4;
        if (!r.Fits((uint64_t)nodes * 12 + (uint64_t)surfaces * surfaceBytes, 1)) {
            k.header[5] = k.header[2] = 0;
            return;
        }
        k.nodes = NewBlock<KineKdNode>(nodes);
        for (uint32_t n = 0; n < nodes; ++n) {
            KineKdNode& nd = k.nodes[n];
            nd.split0 = r.F32();
            nd.split1 = r.F32();
            // For a leaf node this is a leaf number. For an inner node it is the second child,
            // while the first child is the node directly after it.
            nd.second = r.U16();
            nd.axis = r.U8();
            r.U8();
            // Children follow their parent, so every walk ends.
            bool bad = nd.axis > KINE_KD_LEAF ||
                       (nd.axis == KINE_KD_LEAF ? nd.second >= leaves
                                                : nd.second <= n || nd.second >= nodes ||
                                                      n + 1 >= nodes);
            // For inner node 4 the next node, 5, must exist and second must lie between 5 and the
            // last node. A link back to node 4 or earlier would let a walk loop for ever.
            if (bad)
                r.Fail("kd node child out of range");
        }
        k.surfaces = NewBlock<KineKdSurface>(surfaces);
        for (uint32_t l = 0; l < surfaces; ++l) {
            KineKdSurface& s = k.surfaces[l];
            s.material = r.U8();
            s.surfaceTag = r.U8();
            s.groupBits = r.U16();
            if (rv >= 13) {
                r.U8();
                r.U8();
            }
        }
        // The runtime description borrows the arrays of this record, which stays their owner, so
        // ReleaseArrays frees them through the record alone.
        KineKdMeshDesc& d = k.desc;
        d.vertices = k.vertices;
        d.faces = k.faces;
        d.faceSurfaces = k.faceSurfaces;
        d.surfaces = k.surfaces;
        d.edgeCodes = k.edgeCodes;
        d.nodes = k.nodes;
        d.leaves = k.leafBoxes;
        d.vertexCount = verts;
        d.faceCount = tris;
        // The three casts lose nothing, since these counts were limited to 0xFFFF when the header
        // was read.
        d.nodeCount = (uint16_t)nodes;
        d.surfaceCount = (uint16_t)surfaces;
        d.leafCount = (uint16_t)leaves;
        d.flags = (uint8_t)k.header[0];
    }
}

// Anchors and rotations of old joint records are in world space: move them
// into the bodies' frames.
void FixJointFrames(KineSceneFile& f)
{
    // Both ends are converted, each with the matrix of its own body. An old record whose B side
    // was copied from its A side therefore ends with two different local frames. Running this
    // twice on one scene would apply the inverse twice.
    for (int side = 0; side < 2; ++side)
        for (uint16_t i = 0; i < f.joints.count; ++i) {
            KineJointDesc& j = f.joints.items[i];
            int16_t body = side == 0 ? j.bodyA : j.bodyB;
            // An end without a body, or whose body has no matrix, keeps its stored world-space
            // values.
            if (body < 0 || !f.entities.InRange(body))
                continue;
            int16_t mi = f.entities.items[body].matrixIndex;
            if (!f.matrices.InRange(mi))
                continue;
            float* rot = side == 0 ? j.rotationA : j.rotationB;
            float* anchor = side == 0 ? j.anchorA : j.anchorB;
            KineMatrix frame;
            RyQuatToMtx(rot, frame.Data());
            frame.row[3] = KineVec(anchor[0], anchor[1], anchor[2]);
            // With the translation in row 3, multiplying by the body's inverse on the right gives
            // the joint frame relative to the body. An unrotated body at (10,0,0) turns an anchor
            // at (12,0,0) into (2,0,0).
            KineMatrix local = kine::Mul(frame, kine::InverseRigid(f.matrices.items[mi]));
            RyMtxToQuat(local.Data(), rot);
            anchor[0] = local.row[3].x;
            anchor[1] = local.row[3].y;
            anchor[2] = local.row[3].z;
        }
}

// Every index a record holds must name an element of its array.
void CheckIndices(Reader& r, const KineSceneFile& f)
{
    // -1 means none and passes; other negative values fail.
    auto optional = [&](int32_t i, int32_t count) { return i == -1 || (i >= 0 && i < count); };
    for (uint16_t i = 0; i < f.entities.count; ++i) {
        const KineEntityDesc& e = f.entities.items[i];
        if (!optional(e.nameIndex, f.names.count) || !optional(e.matrixIndex, f.matrices.count))
            r.Fail("entity index out of range");
    }
    for (uint16_t i = 0; i < f.joints.count; ++i) {
        const KineJointDesc& j = f.joints.items[i];
        if (!optional(j.bodyA, f.entities.count) || !optional(j.bodyB, f.entities.count))
            r.Fail("joint body index out of range");
    }
    for (uint16_t i = 0; i < f.geoms.count; ++i) {
        const KineGeomDesc& g = f.geoms.items[i];
        if (!optional(g.entity, f.entities.count) || !optional(g.matrixIndex, f.matrices.count))
            r.Fail("geometry index out of range");
        // Stays -1 for shape kinds that refer to no array, and their shapeIndex is left unchecked.
        // The kinds listed below must have a valid index, so -1 is not accepted for them.
        int32_t shapes = -1;
        switch (g.shapeKind) {
        case SHAPE_CONVEX: shapes = f.convexMeshes.count; break;
        case SHAPE_KD: shapes = f.kdMeshes.count; break;
        case SHAPE_SPLINE: shapes = f.splines.count; break;
        case SHAPE_TRIMESH: shapes = f.meshesB.count; break;
        case SHAPE_TILEMAP: shapes = f.tileGrids.count; break;
        default: break;
        }
        if (shapes >= 0 && !(g.shapeIndex >= 0 && g.shapeIndex < shapes))
            r.Fail("geometry shape index out of range");
    }
    for (uint16_t i = 0; i < f.controllers.count; ++i) {
        const KineControllerDesc& c = f.controllers.items[i];
        // A range starting at 3 with 2 entities needs at least 5 entities. firstEntity must not be
        // negative even for an empty range, whereas firstJoint is looked at only when there are
        // joints.
        if (c.firstEntity < 0 || c.firstEntity + c.entityCount > f.entities.count ||
            (c.jointCount && (c.firstJoint < 0 || c.firstJoint + c.jointCount > f.joints.count)))
            r.Fail("controller range out of range");
    }
    for (uint16_t i = 0; i < f.entities.count; ++i) {
        const KineEntityDesc& e = f.entities.items[i];
        // listCount can be non-zero without a list, when the record's list word was 0, so the
        // pointer is tested too.
        for (uint8_t k = 0; e.list && k < e.listCount; ++k)
            if (!optional(e.list[k], f.entities.count))
                r.Fail("entity list index out of range");
    }
}

// One array body: its records and what follows them.
void ReadBody(Reader& r, KineSceneFile& f, ArrayId id, int32_t count, int32_t rv, int32_t meshRv)
{
    switch (id) {
    case A_NAMES: {
        // Five bytes is the least a name takes: a word in the table, which is read past, and the
        // terminator of its string. The strings follow one another in order.
        if (AllocArray(r, f.names, count, 5)) {
            for (uint16_t i = 0; i < f.names.count; ++i)
                r.U32();
            for (uint16_t i = 0; i < f.names.count && r.ok; ++i)
                f.names.items[i] = r.String();
        }
        break;
    }
    case A_MATRICES: {
        if (AllocArray(r, f.matrices, count, 64))
            for (uint16_t i = 0; i < f.matrices.count; ++i)
                r.Floats(f.matrices.items[i].Data(), 16);
        break;
    }
    case A_ENTITIES: {
        if (AllocArray(r, f.entities, count, 12)) {
            // The lists come after all the entity records, so which entities have one must be
            // remembered until then.
            std::vector<uint8_t> hasList(f.entities.count);
            for (uint16_t i = 0; i < f.entities.count; ++i)
                hasList[i] = ReadEntity(r, f.entities.items[i], rv) != 0;
            for (uint16_t i = 0; i < f.entities.count && r.ok; ++i) {
                KineEntityDesc& e = f.entities.items[i];
                if (!hasList[i])
                    continue;
                if (!r.Fits(e.listCount, 2))
                    break;
                e.list = NewBlock<int16_t>(e.listCount);
                for (uint8_t k = 0; k < e.listCount; ++k)
                    e.list[k] = r.S16();
            }
        }
        break;
    }
    case A_MESHES_A: {
        // Takes the shared mesh version and not rv, which may differ from it in the newer layouts.
        ReadMeshes(r, f.meshesA, count, meshRv);
        break;
    }
    case A_JOINTS: {
        if (AllocArray(r, f.joints, count, 56))
            for (uint16_t i = 0; i < f.joints.count; ++i)
                ReadJoint(r, f.joints.items[i], rv);
        break;
    }
    case A_GEOMS: {
        if (AllocArray(r, f.geoms, count, 20))
            for (uint16_t i = 0; i < f.geoms.count; ++i)
                ReadGeom(r, f.geoms.items[i], rv);
        break;
    }
    case A_SPLINES: {
        // The header is 8 bytes, or 12 from version 2 on, and the points of all splines follow the
        // last header.
        if (AllocArray(r, f.splines, count, 8)) {
            for (uint16_t i = 0; i < f.splines.count; ++i) {
                KineSplineDesc& s = f.splines.items[i];
                r.S32();
                s.count = r.U16();
                r.U8();
                r.U8();
                if (rv >= 2) {
                    s.wall = r.U8();
                    r.U8();
                    r.U8();
                    r.U8();
                } else {
                    s.wall = 1;
                }
            }
            for (uint16_t i = 0; i < f.splines.count && r.ok; ++i) {
                KineSplineDesc& s = f.splines.items[i];
                if (!r.Fits(s.count, 12)) {
                    // No points were allocated for this spline, so its count must not claim any
                    // when the arrays are released.
                    s.count = 0;
                    break;
                }
                float* p = NewBlock<float>((uint64_t)s.count * 3);
                r.Floats(p, s.count * 3);
                s.points = p;
            }
        }
        break;
    }
    case A_CONTROLLERS: {
        if (AllocArray(r, f.controllers, count, 8)) {
            for (uint16_t i = 0; i < f.controllers.count; ++i) {
                KineControllerDesc& c = f.controllers.items[i];
                c.kind = r.U8();
                c.entityCount = r.U8();
                c.jointCount = r.U8();
                c.kindByte = r.U8();
                if (rv >= 3) {
                    c.firstEntity = r.S16();
                    c.firstJoint = r.S16();
                    c.enabled = r.U8();
                    c.byte9 = r.U8();
                } else {
                    // Older records have two words in place of the first indices, which are taken
                    // from the lists below instead.
                    r.S32();
                    r.S32();
                }
            }
            if (rv == 1 || rv == 2)
                for (uint16_t i = 0; i < f.controllers.count && r.ok; ++i) {
                    KineControllerDesc& c = f.controllers.items[i];
                    for (uint8_t k = 0; k < c.entityCount; ++k) {
                        int16_t e = r.S16();
                        // A controller is described by a first index and a count, so just the
                        // first list entry is kept and the others are read past. The list 4, 5, 6
                        // becomes firstEntity 4 with entityCount 3.
                        if (k == 0)
                            c.firstEntity = e;
                    }
                    for (uint8_t k = 0; k < c.jointCount; ++k) {
                        int16_t j = r.S16();
                        if (k == 0)
                            c.firstJoint = j;
                    }
                }
        }
        break;
    }
    case A_TILEGRIDS: {
        if (AllocArray(r, f.tileGrids, count, 16)) {
            for (uint16_t i = 0; i < f.tileGrids.count; ++i) {
                KineTileGridDesc& t = f.tileGrids.items[i];
                r.U32();
                t.cellSizeX = r.F32();
                t.cellSizeZ = r.F32();
                t.countX = r.S16();
                t.countZ = r.S16();
                t.copy = 0;
                if (rv >= 2) {
                    t.copy = r.U8();
                    r.U8();
                    r.U8();
                    r.U8();
                }
                // Has to be caught before the cell count is formed, because a negative number cast
                // to 64-bit unsigned becomes enormous.
                if (t.countX < 0 || t.countZ < 0)
                    r.Fail("negative tile count");
            }
            for (uint16_t i = 0; i < f.tileGrids.count && r.ok; ++i) {
                KineTileGridDesc& t = f.tileGrids.items[i];
                uint64_t cells = (uint64_t)t.countX * (uint64_t)t.countZ;
                if (!r.Fits(cells, 16)) {
                    // ReleaseArrays recomputes the cell count from these two fields, so they are
                    // cleared when no cells were allocated.
                    t.countX = t.countZ = 0;
                    break;
                }
                KineTileCell* c = NewBlock<KineTileCell>(cells);
                for (uint64_t k = 0; k < cells; ++k)
                    r.Floats(c[k].h, 4);
                t.cells = c;
            }
        }
        break;
    }
    case A_CONVEX: {
        ReadConvex(r, f.convexMeshes, count, rv);
        break;
    }
    case A_KD: {
        ReadKd(r, f.kdMeshes, count, rv);
        break;
    }
    case A_MESHES_B:
        ReadMeshes(r, f.meshesB, count, meshRv);
        break;
    default:
        break;
    }
}

// Counts and record versions of the header table, then the bodies, each aligned.
void ReadCurrent(Reader& r, KineSceneFile& f, LoadState& st)
{
    int32_t v = f.version;
    // These tables give the order of header entries and bodies in the file. Version 18 adds the
    // second mesh list and version 19 the tile grids.
    static const ArrayId v17[] = {A_NAMES,  A_MATRICES, A_ENTITIES,    A_MESHES_A, A_JOINTS,
                                  A_GEOMS,  A_SPLINES,  A_CONTROLLERS, A_CONVEX,   A_KD};
    static const ArrayId v19[] = {A_NAMES,     A_MATRICES, A_ENTITIES, A_MESHES_A,
                                  A_JOINTS,    A_GEOMS,    A_SPLINES,  A_CONTROLLERS,
                                  A_TILEGRIDS, A_CONVEX,   A_KD,       A_MESHES_B};
    static const ArrayId v18[] = {A_NAMES,  A_MATRICES,    A_ENTITIES, A_MESHES_A,
                                  A_JOINTS, A_GEOMS,       A_SPLINES,  A_CONTROLLERS,
                                  A_CONVEX, A_KD,          A_MESHES_B};
    const ArrayId* order = v >= 19 ? v19 : v == 18 ? v18 : v17;
    // Must equal the length of the chosen table.
    int n = v >= 19 ? 12 : v == 18 ? 11 : 10;
    // Each entry is 8 bytes: count, record version and an unused word. In version 19 the table
    // ends at 4 + 12 * 8 = 100, so the first body starts at 112.
    for (int i = 0; i < n; ++i) {
        ArrayId id = order[i];
        st.counts[id] = r.S16();
        st.recordVersion[id] = r.S16();
        st.present[id] = true;
        r.U32();
        if (st.counts[id] < 0)
            r.Fail("negative count");
    }
    // The two mesh lists share one record version: the last header read.
    int32_t meshRv = st.present[A_MESHES_B] ? st.recordVersion[A_MESHES_B]
                                            : st.recordVersion[A_MESHES_A];
    for (int i = 0; i < n && r.ok; ++i) {
        // Done for an empty array too, so the padding is expected whether or not a body follows.
        r.Align();
        ReadBody(r, f, order[i], st.counts[order[i]], st.recordVersion[order[i]], meshRv);
    }
}

// Layouts B (versions 10 to 15) and C (16): each array as a U32 count, then
// usually its record version and an Align, then the body.
void ReadLegacy(Reader& r, KineSceneFile& f, LoadState& st)
{
    int32_t v = f.version;
    // Geometries come before entities here, unlike in the newer layouts. Indices that point
    // forward are possible, so they are checked after the whole file is read.
    static const ArrayId order[] = {A_NAMES,   A_MATRICES, A_MESHES_A,    A_GEOMS,  A_ENTITIES,
                                    A_JOINTS,  A_SPLINES,  A_CONTROLLERS, A_CONVEX, A_KD};
    // Listed in ArrayId order. A default remains in effect only for names and matrices before
    // version 15; the other arrays store their version.
    static const int32_t defaults[A_COUNT] = {1, 1, 20, 15, 15, 19, 2, 3, 0, 14, 14, 15};
    for (ArrayId id : order) {
        if (!r.ok)
            return;
        // Splines exist from version 13 and controllers from 14. Reading a count for them in older
        // files would consume the start of the next array.
        if ((id == A_SPLINES && v < 13) || (id == A_CONTROLLERS && v < 14))
            continue;
        uint32_t count = r.U32();
        if (count > 0x7FFF) {
            r.Fail("a count exceeds the data");
            return;
        }
        int32_t rv = defaults[id];
        bool oldNames = v < 15 && id == A_NAMES;
        bool oldMatrices = v < 15 && id == A_MATRICES;
        if (!oldNames && !oldMatrices)
            rv = (int32_t)r.U32();
        // Names before version 15 directly follow their count. Matrices of that age have no stored
        // version either but are aligned.
        if (!oldNames)
            r.Align();
        st.counts[id] = (int32_t)count;
        st.recordVersion[id] = rv;
        st.present[id] = true;
        ReadBody(r, f, id, (int32_t)count, rv, id == A_MESHES_A ? rv : st.recordVersion[A_MESHES_A]);
    }
    int32_t erv = st.recordVersion[A_ENTITIES];
    // Entity records up to version 15 do not store controllerOwned, so it is derived from the
    // controller ranges: first 4 with count 3 marks 4, 5 and 6. It has to wait until the loop
    // ends, as entities are read before controllers. The ranges are not yet checked, hence
    // InRange.
    if (v == 16 && erv >= 1 && erv <= 15)
        for (uint16_t i = 0; i < f.controllers.count; ++i) {
            const KineControllerDesc& c = f.controllers.items[i];
            for (int32_t k = 0; k < c.entityCount; ++k)
                if (f.entities.InRange(c.firstEntity + k))
                    f.entities.items[c.firstEntity + k].controllerOwned = 1;
        }
}

// Layout A (version 9): sections of a count and records, without alignment:
// entities, meshes, matrices, joints, geometries, names.
void ReadLayoutA(Reader& r, KineSceneFile& f)
{
    uint32_t n = Count32(r);
    // The least size is 22 bytes of fixed leading fields, counting the length word of the text,
    // plus the 12 of the entity form, making 34.
    if (AllocArray(r, f.entities, (int32_t)n, 34))
        for (uint16_t i = 0; i < f.entities.count && r.ok; ++i) {
            // Name, matrix, active, mass, three motion bytes, a spare, the build
            // byte and a text: all replaced by the record-version-12 form after them.
            r.U32();
            r.U32();
            r.U8();
            r.F32();
            for (int k = 0; k < 5; ++k)
                r.U8();
            r.Skip(r.U32());
            ReadEntity(r, f.entities.items[i], 12);
        }
    n = Count32(r);
    if (AllocArray(r, f.meshesA, (int32_t)n, 16))
        for (uint16_t i = 0; i < f.meshesA.count && r.ok; ++i) {
            // Header: name length, vertex, face and index-word counts; the name follows.
            KineMeshDesc& m = f.meshesA.items[i];
            uint32_t nameBytes = r.U32();
            m.vertexCount = r.U32();
            m.faceCount = r.U32();
            m.indexCount = r.U32();
            // nameBytes may include a terminator or padding; Bytes cuts the name at the first
            // zero.
            m.name = r.Bytes(nameBytes);
            // The vertices start on a 16-byte boundary even though the sections of this layout are
            // otherwise packed.
            r.Align();
            ReadMeshPayload(r, m, kLayoutAFaces);
        }
    n = Count32(r);
    if (AllocArray(r, f.matrices, (int32_t)n, 64))
        for (uint16_t i = 0; i < f.matrices.count; ++i)
            r.Floats(f.matrices.items[i].Data(), 16);
    n = Count32(r);
    // 95 bytes are the type word, two groups of three floats, two indices, nine floats, seven
    // bytes and the rotation: 4 + 24 + 8 + 36 + 7 + 16. Angles and limits are not taken from this
    // layout and keep their defaults.
    if (AllocArray(r, f.joints, (int32_t)n, 95))
        for (uint16_t i = 0; i < f.joints.count && r.ok; ++i) {
            KineJointDesc& j = f.joints.items[i];
            j = KineJointDesc();
            uint32_t type = r.U32();
            // A type that does not fit in a byte becomes 0 and is not cut to its low byte, which
            // could name another type.
            j.type = type > 0xFF ? 0 : (uint8_t)type;
            r.Floats(j.anchorA, 3);
            // The layout has one anchor in world space. Both sides get it, and FixJointFrames
            // later moves each into the frame of its own body.
            std::memcpy(j.anchorB, j.anchorA, sizeof(j.anchorA));
            for (int k = 0; k < 3; ++k)
                r.F32();
            j.bodyA = Index32(r);
            j.bodyB = Index32(r);
            for (int k = 0; k < 9; ++k)
                r.F32();
            for (int k = 0; k < 6; ++k)
                r.U8();
            j.collide = r.U8() > 0 ? 1 : 0;
            r.Floats(j.rotationA, 4);
            std::memcpy(j.rotationB, j.rotationA, sizeof(j.rotationA));
        }
    n = Count32(r);
    if (AllocArray(r, f.geoms, (int32_t)n, 29))
        for (uint16_t i = 0; i < f.geoms.count && r.ok; ++i) {
            KineGeomDesc& g = f.geoms.items[i];
            g = KineGeomDesc();
            uint32_t shape = r.U32();
            // Handled like the joint type: a value beyond one byte becomes 0.
            g.shapeKind = shape > 0xFF ? 0 : (uint8_t)shape;
            g.entity = Index32(r);
            g.matrixIndex = Index32(r);
            r.Floats(g.size, 3);
            g.shapeIndex = Index32(r);
            g.reserved[0] = r.U8();
            if (g.shapeKind == SHAPE_KD)
                g.size[0] = g.size[1] = g.size[2] = 1.0f;
        }
    n = Count32(r);
    if (AllocArray(r, f.names, (int32_t)n, 4))
        for (uint16_t i = 0; i < f.names.count && r.ok; ++i)
            f.names.items[i] = r.CountedString();
}

void FreeMeshes(KineFileArray<KineMeshDesc>& a)
{
    for (uint16_t i = 0; i < a.count; ++i) {
        KineMeshDesc& m = a.items[i];
        // strlen + 1 is the allocated size, because neither String nor Bytes leaves a zero inside
        // a name. Null occurs for meshes that reading never reached.
        if (m.name)
            KineFree(m.name, (int32_t)std::strlen(m.name) + 1);
        FreeBlock(m.vertices, (uint64_t)m.vertexCount * 3);
        FreeBlock(m.indexWords, m.indexCount);
        FreeBlock(m.faces, m.faceCount);
        // dynamic.positions is not freed, as it is the vertex block released above.
        FreeBlock(const_cast<uint16_t*>(m.dynamic.faces), (uint64_t)m.dynamic.faceCount * 3);
    }
    FreeBlock(a.items, a.count);
    a = {};
}

// One loaded memory block and the scene made from it. A slot whose file is null is free.
struct BlockEntry {
    const void* block;
    KineSceneFile* file;
};
std::mutex g_blockLock;
BlockEntry g_blocks[64];

// Reads the bytes into an empty object; false (with the reason in *why and
// the arrays read so far left for the caller to release) on malformed data.
bool ParseInto(KineSceneFile* f, const uint8_t* data, size_t size, const char** why)
{
    Reader r(data, size);
    *why = nullptr;
    if (!data || size < 4) {
        *why = "truncated data";
        return false;
    }
    uint32_t version = r.U32();
    // The word is first read as little-endian, and a value this large means the other byte order.
    // A big-endian 17 reads as 0x11000000 and swaps back to 17. big must be set before anything
    // else is read.
    if (version > 65000) {
        r.big = true;
        version = __builtin_bswap32(version);
    }
    f->version = (int32_t)version;
    LoadState st;
    if (version <= 8) {
        // Nothing further.
    } else if (version > 0x7FFF) {
        // Catches values that are out of range in either byte order, including the negated word of
        // a prepared block.
        r.Fail("bad version");
    } else {
        // Layout A stores no joint record version: its joints count as version 0.
        if (version == 9)
            ReadLayoutA(r, *f);
        else if (version < 17)
            ReadLegacy(r, *f, st);
        else
            ReadCurrent(r, *f, st);
        if (r.ok)
            CheckIndices(r, *f);
        // Runs after CheckIndices because it follows body and matrix indices. Joint records from
        // version 15 on are already relative to their bodies.
        if (r.ok && st.recordVersion[A_JOINTS] < 15)
            FixJointFrames(*f);
    }
    if (!r.ok) {
        *why = r.error;
        return false;
    }
    // A successful parse leaves the version negated, so 17 is stored as -17. The value is still
    // positive if parsing stopped early.
    f->version = -f->version;
    return true;
}

void ReleaseArrays(KineSceneFile* f);

}  // namespace

KineSceneFile* KineSceneFileParse(const uint8_t* data, size_t size, const char** error)
{
    const char* dummy = nullptr;
    KineSceneFile* f = KineNewRecord<KineSceneFile>();
    // ParseInto writes through its last argument in all cases, so a caller without an error
    // pointer needs the local one. On success *error is null.
    if (!ParseInto(f, data, size, error ? error : &dummy)) {
        // Also releases the arrays that were filled before the failure.
        KineSceneFileDestroy(f);
        return nullptr;
    }
    return f;
}

// Loading a block that is already in the table returns the existing scene. There is no reference
// count, so a single KineSceneFileDestroy ends it for all holders. The block must be writable, as
// its first word is changed.
KineSceneFile* KineSceneFileLoadMemory(void* block, size_t size, void*, const char** error)
{
    if (error)
        *error = nullptr;
    if (!block)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_blockLock);
        for (const BlockEntry& e : g_blocks)
            if (e.block == block && e.file)
                return e.file;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    if (size >= 4) {
        int32_t first;
        std::memcpy(&first, bytes, 4);
        // A negative first word is the mark written below. Reaching this point with it means the
        // table has no scene for the block.
        if (first < 0) {
            if (error)
                *error = "block already prepared by another load";
            return nullptr;
        }
    }
    // g_blockLock must not be held here: on malformed data the parse calls KineSceneFileDestroy,
    // which locks the same non-recursive mutex.
    KineSceneFile* f = KineSceneFileParse(bytes, size, error);
    if (!f)
        return nullptr;
    f->block = block;
    // The first word, negated in the file's own byte order.
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    bool big = word > 65000;
    uint32_t v = big ? __builtin_bswap32(word) : word;
    v = (uint32_t)(-(int32_t)v);
    // Swapping back keeps the mark in the byte order of the data. Version 17 in big-endian bytes,
    // 00 00 00 11, becomes FF FF FF EF, which is negative when read in either order.
    word = big ? __builtin_bswap32(v) : v;
    std::memcpy(bytes, &word, 4);
    std::lock_guard<std::mutex> lock(g_blockLock);
    // With all 64 slots taken the scene is still returned, just without an entry.
    for (BlockEntry& e : g_blocks)
        if (!e.file) {
            e = {block, f};
            break;
        }
    return f;
}

KineSceneFile* KineSceneFileLoad(const char* name)
{
    if (!name)
        return nullptr;
    char path[512];
    // Leaves room for the four characters of the extension and the terminator, so a name may have
    // at most 507 characters.
    if (std::strlen(name) + 5 > sizeof(path))
        return nullptr;
    // A platform suffix on the name is dropped; the scene's own is ".kne".
    RyFileStripPlatformExt(path, name);
    const size_t n = std::strlen(path);
    if (!RyStrIStr(path, ".kne"))
        std::memcpy(path + n, ".kne", 5);
    if (!RyFilePathExists(path))
        return nullptr;
    KineSceneFile* file = KineNewRecord<KineSceneFile>();
    if (!KineSceneFileRead(file, path)) {
        // KineSceneFileRead has already released and reset the arrays, so this frees just the
        // record itself.
        KineSceneFileDestroy(file);
        return nullptr;
    }
    return file;
}

// Returns 1 on success and 0 otherwise. The object is overwritten and not released first, so it
// must not own arrays when passed in. After a failed read it is empty again.
int KineSceneFileRead(KineSceneFile* file, const char* path)
{
    if (!file || !path)
        return 0;
    *file = KineSceneFile{};
    uint32_t handle = RyFileOpen(path, 0);
    if (!handle)
        return 0;
    int64_t size = RyFileGetSize(handle);
    bool ok = false;
    // Keeps the size well within the 32-bit argument of KineAlloc; empty files and those of 1 GiB
    // or more are refused.
    if (size > 0 && size < ((int64_t)1 << 30)) {
        uint8_t* data = static_cast<uint8_t*>(KineAlloc((int32_t)size));
        const char* why = nullptr;
        if (data && RyFileRead(handle, data, (int32_t)size) == (int32_t)size)
            ok = ParseInto(file, data, (size_t)size, &why);
        // The bytes can go straight after parsing, since the scene holds copies and no pointers
        // into them.
        if (data)
            KineFree(data, (int32_t)size);
    }
    RyFileClose(handle);
    if (!ok) {
        // The reset must follow the release: ReleaseArrays leaves most pointers in place, and they
        // would otherwise refer to freed memory.
        ReleaseArrays(file);
        *file = KineSceneFile{};
    }
    return ok ? 1 : 0;
}

void KineSceneFileDestroy(KineSceneFile* f)
{
    if (!f)
        return;
    {
        // The entry goes before the record does, so that a later load of the same block cannot be
        // handed a deleted scene.
        std::lock_guard<std::mutex> lock(g_blockLock);
        for (BlockEntry& e : g_blocks)
            if (e.file == f)
                e = {nullptr, nullptr};
    }
    // The memory block given to KineSceneFileLoadMemory is not among what this releases.
    ReleaseArrays(f);
    KineDeleteRecord(f);
}

namespace {

// Frees the blocks inside the records before the arrays that hold them. It works on partly read
// scenes because missing blocks are null. Apart from the mesh lists, pointers and counts are left
// as they were, so the caller must reset or delete the object afterwards.
void ReleaseArrays(KineSceneFile* f)
{
    FreeMeshes(f->meshesB);
    for (uint16_t i = 0; i < f->kdMeshes.count; ++i) {
        KineKdFileMesh& k = f->kdMeshes.items[i];
        // The header words are the counts used for allocation: 1 vertices, 2 nodes, 3 triangles, 4
        // leaves, 5 surfaces. Changing one after loading would pass a wrong size to KineFree.
        FreeBlock(k.vertices, (uint64_t)k.header[1] * 3);
        FreeBlock(k.faces, k.header[3]);
        FreeBlock(k.leafBoxes, k.header[4]);
        FreeBlock(k.edgeCodes, (uint64_t)k.header[3] * 2);
        FreeBlock(k.faceSurfaces, k.header[3]);
        FreeBlock(k.nodes, k.header[2]);
        FreeBlock(k.surfaces, k.header[5]);
    }
    FreeBlock(f->kdMeshes.items, f->kdMeshes.count);
    for (uint16_t i = 0; i < f->convexMeshes.count; ++i) {
        KineConvexDesc& c = f->convexMeshes.items[i];
        FreeBlock(c.vertices, c.counts[3]);
        FreeBlock(c.planes, c.counts[2]);
        FreeBlock(c.faces, c.counts[2]);
        FreeBlock(c.faceVertices, c.counts[4]);
        // These two counts come from the file from version 14 on and from ComputeHullTopology for
        // version 13. The hull in the record only refers to the same arrays.
        FreeBlock(c.vertexFaces, c.counts[0]);
        FreeBlock(c.neighbours, c.counts[1]);
    }
    FreeBlock(f->convexMeshes.items, f->convexMeshes.count);
    for (uint16_t i = 0; i < f->tileGrids.count; ++i) {
        KineTileGridDesc& t = f->tileGrids.items[i];
        // The descriptors hold read-only pointers although the blocks were allocated here, so the
        // const is cast away just to free them.
        FreeBlock(const_cast<KineTileCell*>(t.cells), (uint64_t)t.countX * (uint64_t)t.countZ);
    }
    FreeBlock(f->tileGrids.items, f->tileGrids.count);
    FreeBlock(f->controllers.items, f->controllers.count);
    for (uint16_t i = 0; i < f->splines.count; ++i)
        FreeBlock(const_cast<float*>(f->splines.items[i].points),
                  (uint64_t)f->splines.items[i].count * 3);
    FreeBlock(f->splines.items, f->splines.count);
    FreeBlock(f->geoms.items, f->geoms.count);
    FreeBlock(f->joints.items, f->joints.count);
    FreeMeshes(f->meshesA);
    for (uint16_t i = 0; i < f->entities.count; ++i)
        FreeBlock(f->entities.items[i].list, f->entities.items[i].listCount);
    FreeBlock(f->entities.items, f->entities.count);
    FreeBlock(f->matrices.items, f->matrices.count);
    // A name is null if reading stopped before it, and strlen must not be given null.
    for (uint16_t i = 0; i < f->names.count; ++i)
        if (f->names.items[i])
            KineFree(f->names.items[i], (int32_t)std::strlen(f->names.items[i]) + 1);
    FreeBlock(f->names.items, f->names.count);
}

}  // namespace
