/*
 * Writes scene files byte by byte in memory, parses them and checks the records, entities and
 * query results that come out. Four builders make the input through KneWriter: SceneFile and
 * ShapeScene for the newer layouts, LegacyFile and LayoutA for the older ones. Loaded parses the
 * bytes and owns the resulting file object; some tests hand that object on to KineSceneBuild and
 * then to a KineScene. The corruption tests patch bytes at offsets worked out by hand or recorded
 * by the builders, so a change to what a builder writes moves those offsets too.
 */
#include "physics/KineSceneFile.h"

#include "physics/Agent.h"
#include "physics/Cloth.h"
#include "physics/ComplexGeom.h"
#include "physics/Controller.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/Joint.h"
#include "physics/KineAlloc.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSolver.h"
#include "physics/KineVecOps.h"
#include "physics/Vehicle.h"
#include "physics/KdTerrain.h"
#include "physics/testing/CastRecords.h"
#include "physics/testing/CubeHull.h"
#include "physics/testing/KdTreeBuilder.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes scene-file bytes in either byte order.
class KneWriter {
public:
    // The byte order is fixed for a writer's life. U16 and U32 alone look at it; S16, F32 and
    // Header go through them, while text and padding have no order.
    explicit KneWriter(bool bigEndian) : big(bigEndian) {}
    void U8(uint8_t v) { bytes.push_back((char)v); }
    // The value 0x0102 goes out as 01 02 when big and as 02 01 otherwise.
    void U16(uint16_t v)
    {
        if (big) {
            U8(v >> 8);
            U8(v & 0xFF);
        } else {
            U8(v & 0xFF);
            U8(v >> 8);
        }
    }
    void S16(int16_t v) { U16((uint16_t)v); }
    // The shift runs 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian, so one loop
    // serves both orders.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(big ? (uint8_t)(v >> (24 - 8 * i)) : (uint8_t)(v >> (8 * i)));
    }
    void F32(float f)
    {
        // The bits are copied rather than converted, so the float goes through the same byte-order
        // path as any other word and comes back exactly; that is why the tests can compare most
        // floats with EXPECT_EQ.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    // Pads to the next multiple of 16 counted from the start of the file, and adds nothing when
    // already there. The 0xCD filler also lets the truncation tests find where the real data ends.
    void Align()
    {
        while (bytes.size() % 16)
            U8(0xCD);
    }
    // Writes the text with its terminating zero. Layout A text without a terminator is appended to
    // bytes directly instead.
    void Str(const char* s)
    {
        bytes.append(s);
        U8(0);
    }
    // One table entry takes 8 bytes: a 16-bit count, a 16-bit record version and a filler word.
    // The older layouts use 32-bit counts and do not go through here.
    void Header(int16_t count, int16_t recordVersion)
    {
        S16(count);
        S16(recordVersion);
        U32(0xDEADBEEF);
    }
    std::string bytes;
    bool big;
};

// What SceneFile should put in a file. All counts start at zero, so Counts() describes an empty
// file; the two record versions can be lowered on their own, without changing the file version.
struct Counts {
    int16_t names = 0, matrices = 0, entities = 0, joints = 0, geoms = 0, controllers = 0,
            splines = 0;
    int16_t jointVersion = 15;
    int16_t entityVersion = 19;
};

// Writes one 44-byte entity record in the field order of KineEntityDesc. Tests patch it by offset:
// mass at 0, name index at 12, matrix index at 14, build at 17, massMode at 19 and controllerOwned
// at 20.
void WriteEntity(KneWriter& w, int16_t name, int16_t matrix, uint8_t motion, bool list)
{
    w.F32(2.5f);
    w.F32(0.0f);
    w.F32(0.0f);
    w.S16(name);
    w.S16(matrix);
    w.U8(motion);
    w.U8(1);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    w.U8(1);
    w.U8(2);
    w.U8(1);
    w.F32(0.5f);
    w.F32(0.5f);
    w.F32(0.5f);
    // This word is merely non-zero when a list exists. The two indices themselves come after the
    // last entity record and are written by SceneFile.
    w.U32(list ? 1 : 0);
    w.U8(list ? 2 : 0);
    w.U8(1);  // forced to 0 for record version 19
    w.U8(0);
    w.U8(0);
}

// Writes a 32-byte geometry record: the owner is at offset 16, the shape kind at 27. The matrix
// and shape indices are -1, which means none, and a box needs neither.
void WriteBoxGeom(KneWriter& w, int16_t entity)
{
    w.F32(0.5f);
    w.F32(0.25f);
    w.F32(1.0f);
    w.F32(-1.0f);
    w.S16(entity);
    w.S16(-1);
    w.S16(-1);
    w.U16(0x400);
    w.U8(7);
    w.U8(2);
    w.U8(3);
    w.U8(3);  // box
    for (int i = 0; i < 4; ++i)
        w.U8(0);
}

// Writes an 80-byte joint of type 1. The two anchors differ in every component, so a mix-up
// between the sides or the axes would show; both rotations are the identity quaternion.
void WriteJoint(KneWriter& w, int16_t a, int16_t b)
{
    const float anchorA[3] = {1, 2, 3}, anchorB[3] = {4, 5, 6};
    for (float f : anchorA)
        w.F32(f);
    for (float f : anchorB)
        w.F32(f);
    for (int s = 0; s < 2; ++s) {
        w.F32(0);
        w.F32(0);
        w.F32(0);
        w.F32(1);
    }
    w.F32(30);
    w.F32(45);
    w.F32(-10);
    w.F32(10);
    w.S16(a);
    w.S16(b);
    w.U8(1);
    w.U8(0);
    w.U8(0);
    w.U8(0);
}

// A file of the given format version: names "Crate", one matrix, entities,
// joints, box geometries and a rope spline, as the counts say.
std::string SceneFile(int version, bool big, const Counts& c)
{
    // The headers of all arrays come first, then the bodies in the same order, each starting on a
    // 16-byte boundary. Header order and body order have to stay in step, since nothing else in
    // the file says which body is which.
    KneWriter w(big);
    w.U32((uint32_t)version);
    w.Header(c.names, 1);
    w.Header(c.matrices, 1);
    w.Header(c.entities, c.entityVersion);
    w.Header(0, 15);
    w.Header(c.joints, c.jointVersion);
    w.Header(c.geoms, 19);
    w.Header(c.splines, 2);
    w.Header(c.controllers, 3);
    // Version 17 has ten headers, version 18 eleven and version 19 twelve. The matching Align
    // calls at the end of the function repeat these two version tests.
    if (version >= 19)
        w.Header(0, 2);
    w.Header(0, 14);
    w.Header(0, 14);
    if (version >= 18)
        w.Header(0, 15);
    w.Align();
    // Each name has a word ahead of the texts, and all the words precede the first text. With one
    // name at 112 the word ends at 116, where "Crate" starts.
    for (int i = 0; i < c.names; ++i)
        w.U32(0);
    for (int i = 0; i < c.names; ++i)
        w.Str(i == 0 ? "Crate" : "Other");
    w.Align();
    // Entries 0, 5, 10 and 15 are the diagonal, and entry 12 is x of the last row. Matrix 0 is
    // thus an identity moved to x = 10, matrix 1 one moved to x = 11.
    for (int i = 0; i < c.matrices; ++i)
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : (k == 12 ? 10.0f + i : 0.0f));
    w.Align();
    for (int i = 0; i < c.entities; ++i) {
        // Entities beyond the number of names or matrices get index -1, so a file may hold more
        // entities than either. Only entity 0 asks for a list.
        if (c.entityVersion >= 19) {
            WriteEntity(w, i < c.names ? i : -1, i < c.matrices ? i : -1, 1, i == 0);
        } else {
            std::string full;
            // Entity record version 18 ends after the list word, so the 44-byte record is built
            // apart and cut to its first 40 bytes, dropping the list count, flag6 and two reserved
            // bytes.
            KneWriter tmp(big);
            WriteEntity(tmp, i < c.names ? i : -1, i < c.matrices ? i : -1, 1, false);
            w.bytes += tmp.bytes.substr(0, 40);
        }
    }
    // The list of entity 0, which names the first and the last entity. With a single entity both
    // indices are 0. It must be written exactly when WriteEntity announced it, or all later bodies
    // shift.
    if (c.entityVersion >= 19 && c.entities > 0) {
        w.S16(0);
        w.S16(c.entities - 1);
    }
    w.Align();  // meshesA
    w.Align();
    // Joins entity 0 to entity 1, or to nothing (-1) when there is just one entity.
    for (int i = 0; i < c.joints; ++i)
        WriteJoint(w, 0, c.entities > 1 ? 1 : -1);
    w.Align();
    for (int i = 0; i < c.geoms; ++i)
        WriteBoxGeom(w, 0);
    w.Align();
    // A spline record is 12 bytes with its point count at offset 4 and wall at offset 8. The
    // points of all splines follow the last record, three floats each: 3 points take the values 0
    // to 8.
    for (int i = 0; i < c.splines; ++i) {
        w.U32(0);
        w.U16(3);
        w.U8(0);
        w.U8(0);
        w.U8(1);
        w.U8(0);
        w.U8(0);
        w.U8(0);
    }
    for (int i = 0; i < c.splines; ++i)
        for (int k = 0; k < 9; ++k)
            w.F32((float)k);
    w.Align();
    // A 10-byte vehicle record that claims every entity and joint in the file, starting from index
    // 0 in both arrays.
    for (int i = 0; i < c.controllers; ++i) {
        w.U8(3);
        w.U8((uint8_t)c.entities);
        w.U8((uint8_t)c.joints);
        w.U8(0);
        w.S16(0);
        w.S16(0);
        w.U8(1);
        w.U8(0);
    }
    // These are the bodies of the arrays that are always empty here. The position is already
    // aligned after the first Align, so the further calls add nothing but keep the function in
    // step with its headers.
    if (version >= 19)
        w.Align();
    w.Align();
    w.Align();
    if (version >= 18)
        w.Align();
    return w.bytes;
}

// The smallest file that makes a usable body, 272 bytes in version 19. Many tests start from it
// and raise single counts.
Counts OneBox()
{
    Counts c;
    c.names = c.matrices = c.entities = c.geoms = 1;
    return c;
}

// Parses a byte string and owns what comes out. The bytes live in a member and go only after the
// destructor body has run, so they outlast the file object. On a refused file, file is null, error
// holds the reason, and the destructor passes that null on.
struct Loaded {
    KineSceneFile* file = nullptr;
    const char* error = nullptr;
    std::vector<uint8_t> bytes;
    explicit Loaded(const std::string& s) : bytes(s.begin(), s.end())
    {
        file = KineSceneFileParse(bytes.data(), bytes.size(), &error);
    }
    ~Loaded() { KineSceneFileDestroy(file); }
};

// The size check pins the layout: 4 bytes of version and 12 headers of 8 make 100, padded to 112.
// An empty array comes back with null items, not with an allocation of length zero.
TEST(KineSceneFile, EmptyVersion19File)
{
    std::string bytes = SceneFile(19, false, Counts());
    // Twelve header entries, then twelve aligned (empty) bodies.
    EXPECT_EQ(bytes.size(), 112u);
    Loaded l(bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    EXPECT_EQ(l.file->version, -19);
    EXPECT_EQ(l.file->names.count, 0);
    EXPECT_EQ(l.file->names.items, nullptr);
    EXPECT_EQ(l.file->meshesB.count, 0);
}

// Both byte orders must give the same records; nothing but the bytes tells the parser which order
// it has. Matrix entry 12 is read back as row[3].x, which fixes the row order.
TEST(KineSceneFile, OneNamedBoxBodyInBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Loaded l(SceneFile(19, big, OneBox()));
        ASSERT_NE(l.file, nullptr) << l.error;
        const KineSceneFile& f = *l.file;
        EXPECT_EQ(f.version, -19);
        ASSERT_EQ(f.names.count, 1);
        EXPECT_STREQ(f.names.items[0], "Crate");
        ASSERT_EQ(f.matrices.count, 1);
        EXPECT_EQ(f.matrices.items[0].row[3].x, 10.0f);
        EXPECT_EQ(f.matrices.items[0].row[3].w, 1.0f);
        ASSERT_EQ(f.entities.count, 1);
        const KineEntityDesc& e = f.entities.items[0];
        EXPECT_EQ(e.mass, 2.5f);
        EXPECT_EQ(e.nameIndex, 0);
        EXPECT_EQ(e.matrixIndex, 0);
        EXPECT_EQ(e.motion, 1);
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.flag7, 1);
        EXPECT_EQ(e.flag6, 0);  // forced for record version 19
        ASSERT_EQ(e.listCount, 2);
        ASSERT_NE(e.list, nullptr);
        EXPECT_EQ(e.list[0], 0);
        EXPECT_EQ(e.list[1], 0);
        ASSERT_EQ(f.geoms.count, 1);
        const KineGeomDesc& g = f.geoms.items[0];
        EXPECT_EQ(g.shapeKind, SHAPE_BOX);
        EXPECT_EQ(g.size[1], 0.25f);
        EXPECT_EQ(g.groupBits, 0x400);
        EXPECT_EQ(g.surfaceTag, 7);
        EXPECT_EQ(g.material, 3);
    }
}

// Checks that the parser takes the right number of headers for each version: one too many or too
// few would misplace the splines and controllers read here. Version 25 has the same layout as 19.
TEST(KineSceneFile, HeaderTablesOfVersions17And18)
{
    for (int version : {17, 18, 19, 25}) {
        SCOPED_TRACE(version);
        Counts c = OneBox();
        c.splines = 1;
        c.controllers = 1;
        Loaded l(SceneFile(version, false, c));
        ASSERT_NE(l.file, nullptr) << l.error;
        EXPECT_EQ(l.file->version, -version);
        EXPECT_EQ(l.file->tileGrids.count, 0);
        // The third point's z is the last float written for the spline, so points[8] shows that
        // the whole point array was read from the right place.
        ASSERT_EQ(l.file->splines.count, 1);
        EXPECT_EQ(l.file->splines.items[0].count, 3);
        EXPECT_EQ(l.file->splines.items[0].wall, 1);
        EXPECT_EQ(l.file->splines.items[0].points[8], 8.0f);
        ASSERT_EQ(l.file->controllers.count, 1);
        EXPECT_EQ(l.file->controllers.items[0].kind, 3);
        EXPECT_EQ(l.file->controllers.items[0].entityCount, 1);
    }
}

// With 40-byte records, flag7 and the extents are still inside the record and must be read, while
// the list has to stay null. Reading 44 bytes would also run into what follows.
TEST(KineSceneFile, EntityRecordVersion18CarriesNoLists)
{
    Counts c = OneBox();
    c.entityVersion = 18;
    Loaded l(SceneFile(19, false, c));
    ASSERT_NE(l.file, nullptr) << l.error;
    EXPECT_EQ(l.file->entities.items[0].list, nullptr);
    EXPECT_EQ(l.file->entities.items[0].flag7, 1);
    EXPECT_EQ(l.file->entities.items[0].extents[2], 0.5f);
}

// Joint record version 14 stores anchors in world space, and loading subtracts the position of
// each side's body: 1 - 10 = -9 for A and 4 - 11 = -7 for B. The bodies are not rotated, so the
// joint rotations stay as they were.
TEST(KineSceneFile, OldJointFramesMoveIntoBodySpace)
{
    Counts c = OneBox();
    c.entities = 2;
    c.matrices = 2;
    c.joints = 1;
    c.jointVersion = 14;
    Loaded l(SceneFile(19, false, c));
    ASSERT_NE(l.file, nullptr) << l.error;
    const KineJointDesc& j = l.file->joints.items[0];
    // Body 0 sits at x = 10, body 1 at x = 11.
    EXPECT_NEAR(j.anchorA[0], 1.0f - 10.0f, 1e-5f);
    EXPECT_NEAR(j.anchorA[1], 2.0f, 1e-5f);
    EXPECT_NEAR(j.anchorB[0], 4.0f - 11.0f, 1e-5f);
    EXPECT_NEAR(j.rotationA[3], 1.0f, 1e-5f);
    // Record version 15: left as stored.
    c.jointVersion = 15;
    Loaded k(SceneFile(19, false, c));
    ASSERT_NE(k.file, nullptr);
    EXPECT_EQ(k.file->joints.items[0].anchorA[0], 1.0f);
    EXPECT_EQ(k.file->joints.items[0].bodyB, 1);
}

// Uses a file with an entity list, a joint, a spline and a controller, so that the cuts fall into
// several kinds of body. The uncut file is loaded first: otherwise a fault in the builder would
// make every cut pass.
TEST(KineSceneFile, TruncatedFilesFailAtEveryLength)
{
    Counts c = OneBox();
    c.joints = 1;
    c.entities = 2;
    c.splines = 1;
    c.controllers = 1;
    std::string full = SceneFile(19, false, c);
    {
        Loaded whole(full);
        ASSERT_NE(whole.file, nullptr) << whole.error;
    }
    // Every cut that removes real data fails cleanly (trailing padding of the last
    // empty arrays is not data the reader needs).
    size_t lastData = full.size();
    while (lastData > 0 && (uint8_t)full[lastData - 1] == 0xCD)
        --lastData;
    // Adding 16 to n instead of subtracting it from lastData keeps the unsigned comparison from
    // wrapping.
    for (size_t n = 0; n + 16 < lastData; ++n) {
        Loaded l(full.substr(0, n));
        EXPECT_EQ(l.file, nullptr) << n;
        EXPECT_NE(l.error, nullptr) << n;
    }
}

// Overwrites one field at a time in a good file, so each refusal comes from that field alone.
TEST(KineSceneFile, CorruptCountsAndIndicesAreRefused)
{
    struct Case {
        const char* name;
        size_t offset;  // byte to overwrite in the one-box file
        std::vector<uint8_t> value;
    };
    std::string base = SceneFile(19, false, OneBox());
    // The one-box layout: header at 4, names at 112, matrices at 128, the
    // entity at 192 with its list at 236, the geometry at 240.
    const size_t entity = 192, geom = 240;
    // Values are little-endian: {0xFF, 0x7F} is a count of 32767 and {0xFF, 0xFF} is -1. The
    // convex case changes just the shape kind; the shape index stays -1 and the file holds no
    // convex meshes.
    const Case cases[] = {
        {"names count beyond the data", 4, {0xFF, 0x7F}},
        {"negative matrix count", 12, {0xFF, 0xFF}},
        {"name index beyond the names", entity + 12, {5, 0}},
        {"matrix index beyond the matrices", entity + 14, {9, 0}},
        {"geometry owner beyond the entities", geom + 16, {3, 0}},
        {"convex shape without a convex mesh", geom + 27, {4}},
        {"entity list index beyond the entities", entity + 44, {7, 0}},
        {"unterminated name", 116, {'X'}},
    };
    // Confirms the hand-computed offsets before they are used. The explicit length 6 makes the
    // comparison include the terminator.
    ASSERT_EQ(base.substr(116, 6), std::string("Crate\0", 6));
    ASSERT_EQ(base.size(), 272u);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string bytes = base;
        for (size_t i = 0; i < k.value.size(); ++i)
            bytes[k.offset + i] = (char)k.value[i];
        // One changed byte would not do: any later zero would end the name. Every byte from the
        // text to the end of the file is replaced, so no terminator is left to find.
        if (std::string(k.name) == "unterminated name")
            for (size_t i = 116; i < bytes.size(); ++i)
                bytes[i] = 'X';
        Loaded l(bytes);
        EXPECT_EQ(l.file, nullptr);
        EXPECT_NE(l.error, nullptr);
    }
    // Read as layout A, the bytes make no sense; an ancient version is empty.
    std::string legacy = base;
    legacy[0] = 9;
    Loaded l(legacy);
    EXPECT_EQ(l.file, nullptr);
    EXPECT_NE(l.error, nullptr);
    // Version 8 needs nothing beyond its version word: four bytes load as an empty object, still
    // marked as read by the negated version. The length is given because the literal contains
    // zeros.
    Loaded ancient(std::string("\x08\0\0\0", 4));
    ASSERT_NE(ancient.file, nullptr);
    EXPECT_EQ(ancient.file->version, -8);
}

// A layout-B or layout-C file: one named box body (entity and geometry record
// version 14), no joints.
std::string LegacyFile(int version, bool big, uint32_t meshRv = 0)
{
    // Unlike the newer layouts, each array's count stands right before its own data, so there is
    // no header table and an error in one array shifts all that follow.
    KneWriter w(big);
    w.U32((uint32_t)version);
    // A 32-bit count and a 32-bit record version, then padding. Starting aligned, an empty array
    // takes 16 bytes.
    auto array = [&](uint32_t count, uint32_t rv) {
        w.U32(count);
        w.U32(rv);
        w.Align();
    };
    w.U32(1);  // names: no record version and no Align below version 15
    if (version >= 15) {
        w.U32(1);
        w.Align();
    }
    w.U32(0);
    w.Str("Crate");
    w.U32(1);  // matrices: no record version below 15, but aligned
    if (version >= 15)
        w.U32(1);
    w.Align();
    // Entry 13 is y of the last row, so the body stands at y = 4.
    for (int k = 0; k < 16; ++k)
        w.F32(k % 5 == 0 ? 1.0f : (k == 13 ? 4.0f : 0.0f));
    // Zero means no mesh here. Any other value is written as the record version of one mesh with
    // an all-zero 32-byte record followed by its name.
    if (!meshRv) {
        array(0, 15);  // meshesA
    } else {
        array(1, meshRv);  // one empty mesh of that record version
        for (int k = 0; k < 8; ++k)
            w.U32(0);
        w.Str("m");
    }
    // A version 14 geometry record is 24 bytes. It has no extraSize, which the loader must leave
    // at its default of -1, and its shape kind is third among the four closing bytes.
    array(1, 14);  // geoms
    w.F32(0.5f);
    w.F32(0.5f);
    w.F32(0.5f);
    w.S16(0);
    w.S16(-1);
    w.S16(-1);
    w.U16(0x20);
    w.U8(2);
    w.U8(1);
    w.U8(3);  // box
    w.U8(0);
    // A version 14 entity record is 20 bytes and ends after the byte that follows build and two
    // zeros; the kind is not stored, and the load gives 1, a body.
    array(1, 14);  // entities
    w.F32(3.0f);
    w.F32(0.0f);
    w.F32(0.0f);
    w.S16(0);
    w.S16(0);
    w.U8(3);  // motion 3 becomes 2 in record version 14
    w.U8(1);
    w.U8(0);
    w.U8(0);
    array(0, 15);  // joints
    // Version 13 adds one array and version 14 another, so versions 12, 13 and 14 differ in length
    // here even though all of these arrays are empty.
    if (version >= 13)
        array(0, 2);
    if (version >= 14)
        array(0, 3);
    array(0, 14);
    array(0, 14);
    return w.bytes;
}

// A mesh record version of -2^31 was negated into an overflow; it is refused.
TEST(KineSceneFile, MeshRecordVersionWithoutMagnitudeIsRefused)
{
    // As a signed 32-bit number 0x80000000 has no positive counterpart, so the range has to be
    // checked before the sign is changed.
    Loaded l(LegacyFile(16, false, 0x80000000u));
    EXPECT_EQ(l.file, nullptr);
    ASSERT_NE(l.error, nullptr);
    EXPECT_NE(std::string(l.error).find("version out of range"), std::string::npos) << l.error;
    // 0x80000001 is the neighbouring value, whose magnitude does fit. Either outcome is accepted,
    // but a null file must come with a reason.
    Loaded next(LegacyFile(16, false, 0x80000001u));
    EXPECT_TRUE(next.file || next.error);
}

// The four versions cover both sides of the changes at 13, 14 and 15 in what LegacyFile writes.
// The same expectations hold for all of them, in both byte orders.
TEST(KineSceneFile, LegacyLayoutsBAndC)
{
    for (int version : {12, 14, 15, 16}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (big ? " big" : " little"));
            Loaded l(LegacyFile(version, big));
            ASSERT_NE(l.file, nullptr) << l.error;
            const KineSceneFile& f = *l.file;
            EXPECT_EQ(f.version, -version);
            ASSERT_EQ(f.names.count, 1);
            EXPECT_STREQ(f.names.items[0], "Crate");
            ASSERT_EQ(f.matrices.count, 1);
            EXPECT_EQ(f.matrices.items[0].row[3].y, 4.0f);
            ASSERT_EQ(f.entities.count, 1);
            EXPECT_EQ(f.entities.items[0].mass, 3.0f);
            EXPECT_EQ(f.entities.items[0].motion, 2);
            EXPECT_EQ(f.entities.items[0].kind, 1);
            ASSERT_EQ(f.geoms.count, 1);
            EXPECT_EQ(f.geoms.items[0].shapeKind, SHAPE_BOX);
            EXPECT_EQ(f.geoms.items[0].material, 1);
            EXPECT_EQ(f.geoms.items[0].groupBits, 0x20);
            EXPECT_EQ(f.geoms.items[0].extraSize, -1.0f);
            EXPECT_EQ(f.splines.count, 0);
            EXPECT_EQ(f.controllers.count, 0);
        }
    }
    // Cut short: refused.
    std::string bytes = LegacyFile(14, false);
    // The cuts fall in the names, halfway, and 40 bytes before the end. Each empty closing array
    // takes 16 bytes, so the last cut loses the counts of the two final ones.
    for (size_t n : {size_t(10), bytes.size() / 2, bytes.size() - 40}) {
        Loaded l(bytes.substr(0, n));
        EXPECT_EQ(l.file, nullptr) << n;
    }
}

// The first load negates the version word inside the caller's block, and that mark makes a second
// load return the existing object. Both calls therefore give one object, which is destroyed once.
TEST(KineSceneFile, MemoryBlockLoadsOnce)
{
    std::string bytes = SceneFile(19, true, OneBox());
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    const char* error = nullptr;
    KineSceneFile* first = KineSceneMemoryLoad(block.data(), block.size(), nullptr, &error);
    ASSERT_NE(first, nullptr) << error;
    // The first word is negated in the block's own byte order.
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[3], (uint8_t)-19);
    EXPECT_EQ(KineSceneFileLoadMemory(block.data(), block.size()), first);
    EXPECT_EQ(KineSceneFileLoadMemory(nullptr, 0), nullptr);
    KineSceneFileDestroy(first);
    // Truncated blocks fail instead of reading past their end.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 200);
    EXPECT_EQ(KineSceneFileLoadMemory(cut.data(), cut.size(), nullptr, &error), nullptr);
    EXPECT_NE(error, nullptr);
}

TEST(KineSceneFile, LoadsThroughTheFileLayer)
{
    // Sets up the files the loads below read. The broken file ends at 150, inside the matrix that
    // starts at 128.
    ry::test::FileLayerRoot files;
    files.Write("levels\\hub.kne", SceneFile(19, false, OneBox()));
    files.Write("levels\\broken.kne", SceneFile(19, false, OneBox()).substr(0, 150));
    // Compared again after the failed loads and at the end, so a path that returns early without
    // closing its file is caught.
    int openBefore = RyFileOpenCount();
    // Without the extension, with it in capitals, or with a platform suffix
    // in its place: the same file.
    for (const char* name : {"levels\\hub", "LEVELS\\HUB.KNE", "levels\\hub_pc.pak"}) {
        SCOPED_TRACE(name);
        KineSceneFile* f = KineSceneFileLoad(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->version, -19);
        EXPECT_STREQ(f->names.items[0], "Crate");
        KineSceneFileDestroy(f);
    }
    EXPECT_EQ(KineSceneFileLoad("levels\\missing"), nullptr);
    EXPECT_EQ(KineSceneFileLoad("levels\\broken"), nullptr);
    EXPECT_EQ(RyFileOpenCount(), openBefore);

    // Reading into an object of the caller's: the path as given, and an empty
    // object (version 0) for a file that is missing or malformed.
    KineSceneFile file;
    EXPECT_EQ(KineSceneFileRead(&file, "levels\\hub.kne"), 1);
    EXPECT_EQ(file.version, -19);
    EXPECT_STREQ(file.names.items[0], "Crate");
    // KineSceneFileDestroy frees the object as well as its arrays, so it cannot be given the local
    // one. The assignment copies pointers, not contents: after the destroy, file still holds the
    // old addresses and must not be used again.
    KineSceneFile* owned = KineNewRecord<KineSceneFile>();
    *owned = file; // the arrays move into a record Destroy can free
    KineSceneFileDestroy(owned);
    for (const char* path : {"levels\\broken.kne", "levels\\missing.kne"}) {
        SCOPED_TRACE(path);
        KineSceneFile empty;
        EXPECT_EQ(KineSceneFileRead(&empty, path), 0);
        EXPECT_EQ(empty.version, 0);
        EXPECT_EQ(empty.names.count, 0);
        EXPECT_EQ(empty.names.items, nullptr);
    }
    EXPECT_EQ(RyFileOpenCount(), openBefore);
}

// Overwrites four bytes in little-endian order, so it suits only files built with big set to
// false. The caller makes sure that at + 4 lies within the string.
void PutF32(std::string& bytes, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (char)(u >> (8 * i));
}

// Follows one record from file to simulated body. The parsed file has to outlive the build, which
// keeps working from it for the lookups by name further down.
TEST(KineSceneBuild, OneNamedBoxBecomesABody)
{
    KineAgentTable_Fill();
    Loaded l(SceneFile(19, false, OneBox()));
    ASSERT_NE(l.file, nullptr);
    KineSceneBuild build(l.file);
    build.BuildEntitiesAndJoints();
    ASSERT_EQ(build.entityCount, 1u);
    Entity* e = build.entities[0];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, ENTITY_BODY);
    EXPECT_STREQ(e->name, "Crate");
    RigidBody* body = static_cast<RigidBody*>(e);
    ASSERT_NE(body->state, nullptr);
    EXPECT_FLOAT_EQ(body->state->mass, 2.5f);
    EXPECT_NE(body->flags & BODY_FACTORY_7, 0);
    EXPECT_EQ(body->matrix.row[3].x, 10.0f);
    ASSERT_NE(e->geom, nullptr);
    EXPECT_EQ(e->geom->kind, GEOM_BOX);
    EXPECT_EQ(e->geom->groupBits, 0x400);
    EXPECT_EQ(e->geom->surfaceTag, 7);
    EXPECT_EQ(e->geom->flags & 8, 8);
    // Into a scene, where it falls.
    KineSolver::Create();
    KineScene scene(1280);
    scene.AddBuild(&build);
    EXPECT_EQ(scene.entityCount, 1);
    KineLocalList<Entity, 2048> moved;
    scene.Step(1.0f / 60.0f, moved);
    EXPECT_LT(body->matrix.row[3].y, 0.0f);
    // The body is taken out of the scene before it is deleted, since the scene still refers to it.
    scene.RemoveEntity(body);
    delete body;
    // By name, outside the build's arrays.
    Entity* again = KineSceneFileCreateEntity(&build, "CRATE");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "Crate");
    delete again;
    // The name exists, but its record is a body (kind 1), so a request for water finds nothing.
    EXPECT_EQ(KineSceneFileCreateWater(&build, "Crate"), nullptr);
    // A file that was not fully read is refused.
    KineSceneFile unread;
    unread.version = 19;
    KineSceneBuild refused(&unread);
    refused.BuildEntitiesAndJoints();
    EXPECT_EQ(refused.entityCount, 0u);
}

// Covers two cases in one file: a mass field that holds a density, and a joint one of whose bodies
// is switched off.
TEST(KineSceneBuild, DensityMassAndUnbuiltJointSides)
{
    Counts c = OneBox();
    c.entities = 2;
    c.joints = 1;
    std::string bytes = SceneFile(19, false, c);
    // The second entity follows directly, 44 bytes on. Offset 19 is massMode and offset 17 is
    // build.
    const size_t entity0 = 192, entity1 = 192 + 44;
    bytes[entity0 + 19] = 1;  // density
    PutF32(bytes, entity0, 10.0f);
    bytes[entity1 + 17] = 0;  // entity 1 is not built
    // The box: half extents 0.5, a unit cube.
    // Entities at 192 and 236, the list at 280, the joint at 288, the geometry at 368.
    const size_t geom = 368;
    ASSERT_EQ(bytes[geom + 27], 3);
    // The geometry starts with half extents 0.5, 0.25 and 1. Setting the last two to 0.5 gives a
    // volume of 1, so a density of 10 makes a mass of 10.
    PutF32(bytes, geom + 4, 0.5f);
    PutF32(bytes, geom + 8, 0.5f);
    Loaded l(bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    KineSceneBuild build(l.file);
    build.BuildEntitiesAndJoints();
    // The entity that is not built keeps its slot as null, so indices in the file stay valid as
    // indices into entities. The joint is still made, with null for that side.
    ASSERT_EQ(build.entityCount, 2u);
    EXPECT_EQ(build.entities[1], nullptr);
    RigidBody* body = static_cast<RigidBody*>(build.entities[0]);
    EXPECT_NEAR(body->state->mass, 10.0f, 1e-3f);
    ASSERT_EQ(build.jointCount, 1u);
    ASSERT_NE(build.joints[0], nullptr);
    EXPECT_EQ(build.joints[0]->bodyA, body);
    EXPECT_EQ(build.joints[0]->bodyB, nullptr);
    // The joint goes first, while the body it points at still exists.
    delete build.joints[0];
    delete body;
}

// Entities marked controller-owned are left out by BuildEntitiesAndJoints, as are joints between
// two of them, and BuildControllers makes them as members of the group. The entity slot stays
// null, whereas the joint is not counted at all.
TEST(KineSceneBuild, ControllerFactoryBuildsTheGroup)
{
    Counts c = OneBox();
    c.entities = 2;
    c.joints = 1;
    c.controllers = 1;
    std::string bytes = SceneFile(19, false, c);
    bytes[192 + 20] = bytes[192 + 44 + 20] = 1;  // both controller-owned
    Loaded l(bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    KineSceneBuild build(l.file);
    build.BuildEntitiesAndJoints();
    EXPECT_EQ(build.entities[0], nullptr);
    EXPECT_EQ(build.jointCount, 0u);  // both sides belong to the controller
    build.BuildControllers();
    ASSERT_EQ(build.controllerCount, 1u);
    Controller* ctl = build.controllers[0];
    ASSERT_NE(ctl, nullptr);
    // Record kind 3 in the file, a vehicle, becomes a controller whose GetType is 1; the two
    // numberings are not the same.
    EXPECT_EQ(ctl->GetType(), 1);
    EXPECT_EQ(ctl->GetEntityCount(), 2);
    // The controller record has no name field. "Crate" is the name of entity 0, the first entity
    // of the group and the only one with a name.
    EXPECT_STREQ(ctl->GetName(), "Crate");
    Vehicle* v = static_cast<Vehicle*>(ctl);
    ASSERT_EQ(v->GetJointCount(), 1);
    EXPECT_EQ(v->GetJoint(0)->bodyA, v->GetEntity(0));
    EXPECT_EQ(v->GetJoint(0)->bodyB, v->GetEntity(1));
    // Makes a further controller that the caller deletes. This lookup respects case, unlike the
    // one for entities, so "crate" finds nothing.
    Controller* byName = build.CreateControllerByName("Crate", 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(build.CreateControllerByName("crate", 0), nullptr);
    delete byName;
    delete ctl;
}


// A version-19 file with a fixed terrain body ("Ground", a kd-tree height
// field) and a dynamic convex body ("Hull", the unit cube hull); the positions
// of the payload parts are kept for corrupting them.
struct ShapeFile {
    std::string bytes;
    // Offsets count from the start of the file. The adjacency and neighbour offsets stay 0 for
    // convex record version 13, which stores no such tables, so corrupting them calls for version
    // 14.
    size_t convexHeader = 0, convexVertices = 0, convexFaceTable = 0, convexFaceIndices = 0,
           convexAdjacency = 0, convexNeighbours = 0;
    size_t kdHeader = 0, kdFaces = 0, kdLeaves = 0, kdSurfaceBytes = 0, kdNodes = 0;
};

// Called once by the file builder and again by the tests for comparison, so it has to return the
// same mesh every time. The height lies between -1.5 and 1.5.
kinetest::KdTestMesh GroundMesh()
{
    auto height = [](float x, float z) { return std::sin(x * 0.8f) + 0.5f * std::cos(z * 0.6f); };
    return kinetest::KdTestHeightField(8, 6, 1.0f, height, true, 4);
}

// Both shapes use shape index 0. The shape kind decides which table it points into: the first kd
// mesh for one, the first convex mesh for the other.
void WriteShapeGeom(KneWriter& w, int16_t entity, uint8_t shape)
{
    for (int k = 0; k < 3; ++k)
        w.F32(1.0f);
    w.F32(-1.0f);
    w.S16(entity);
    w.S16(-1);
    w.S16(0);
    w.U16(0);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    w.U8(shape);
    for (int i = 0; i < 4; ++i)
        w.U8(0);
}

ShapeFile ShapeScene(bool big, int convexVersion)
{
    kinetest::CubeHull cube;
    kinetest::KdTestMesh mesh = GroundMesh();
    ShapeFile out;
    KneWriter w(big);
    w.U32(19);
    w.Header(2, 1);  // names
    w.Header(1, 1);  // matrices
    w.Header(2, 19);
    w.Header(0, 15);
    w.Header(0, 15);
    w.Header(2, 19);
    w.Header(0, 2);
    w.Header(0, 3);
    w.Header(0, 2);
    w.Header(1, (int16_t)convexVersion);
    w.Header(1, 14);
    w.Header(0, 15);
    w.Align();
    w.U32(0);
    w.U32(0);
    w.Str("Ground");
    w.Str("Hull");
    w.Align();
    for (int k = 0; k < 16; ++k)
        w.F32(k % 5 == 0 ? 1.0f : (k == 13 ? 5.0f : 0.0f));
    w.Align();
    // The ground is fixed and has no matrix; the hull is dynamic and uses matrix 0, which puts it
    // at y = 5. Neither has a list, so no indices follow.
    WriteEntity(w, 0, -1, 0, false);
    WriteEntity(w, 1, 0, 1, false);
    w.Align();  // meshesA
    w.Align();  // joints
    w.Align();
    WriteShapeGeom(w, 0, SHAPE_KD);
    WriteShapeGeom(w, 1, SHAPE_CONVEX);
    w.Align();  // splines
    w.Align();  // controllers
    w.Align();  // tile grids
    w.Align();
    // The convex header: frame, six pointer words, twelve counts.
    out.convexHeader = w.bytes.size();
    // The header takes 64 bytes of frame, 24 of pointer words and 24 of counts, 112 in all. The
    // counts thus begin at offset 88, and the vertex count, the fourth, is at 94.
    for (int k = 0; k < 16; ++k)
        w.F32(cube.hull.frame.Data()[k]);
    for (int k = 0; k < 6; ++k)
        w.U32(0);
    // Eight corners with three faces each give 24 adjacency and 24 neighbour entries; six faces
    // with four corners each give 24 face indices.
    const uint16_t counts[12] = {24, 24, 6, 8, 24, 0, 1, 2, 0, 0, 0, 0};
    for (uint16_t c : counts)
        w.U16(c);
    if (convexVersion >= 14)
        w.Align();
    out.convexVertices = w.bytes.size();
    // The list start and the degree share one 32-bit word, so their halves trade places with the
    // byte order. In a little-endian file the degree is at offset 12 of the vertex and the start
    // at 14.
    for (const KineHullVertex& v : cube.vertices) {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
        // Record version 13 carries no lists: the word is not used.
        w.U32(convexVersion >= 14 ? ((uint32_t)(uint16_t)v.first << 16 | (uint16_t)v.degree)
                                  : 0xFFFFFFFFu);
    }
    // Version 13 leaves the planes out, and the loader has to work them out from the faces. The
    // fourth component is written as 1 in place of the plane's own value.
    if (convexVersion >= 14)
        for (const KineVec4& p : cube.planes)
            for (int k = 0; k < 4; ++k)
                w.F32(k < 3 ? p[k] : 1.0f);
    out.convexFaceTable = w.bytes.size();
    for (const KineHullFace& f : cube.faces) {
        w.U16(f.count);
        w.U16(f.first);
    }
    out.convexFaceIndices = w.bytes.size();
    for (uint16_t i : cube.faceVertices)
        w.U16(i);
    if (convexVersion >= 14) {
        out.convexAdjacency = w.bytes.size();
        for (uint16_t i : cube.vertexFaces)
            w.U16(i);
        out.convexNeighbours = w.bytes.size();
        for (uint16_t i : cube.neighbours)
            w.U16(i);
    }
    w.Align();
    // The kd header and its payload.
    out.kdHeader = w.bytes.size();
    // The six counts start a header of 13 words; the other seven are zero. Padding brings its 52
    // bytes to 64.
    const uint32_t header[6] = {5,
                                (uint32_t)(mesh.vertices.size() / 3),
                                (uint32_t)mesh.nodes.size(),
                                (uint32_t)mesh.faces.size(),
                                (uint32_t)mesh.leaves.size(),
                                (uint32_t)mesh.surfaces.size()};
    for (int k = 0; k < 13; ++k)
        w.U32(k < 6 ? header[k] : 0);
    w.Align();
    for (float f : mesh.vertices)
        w.F32(f);
    out.kdFaces = w.bytes.size();
    for (const KineKdFace& f : mesh.faces) {
        for (uint16_t v : f.v)
            w.U16(v);
        w.U16(f.selectors);
    }
    w.Align();
    out.kdLeaves = w.bytes.size();
    for (const KineKdLeaf& l : mesh.leaves) {
        for (float f : l.min)
            w.F32(f);
        w.U32(l.faceCount);
        for (float f : l.max)
            w.F32(f);
        w.U32(l.firstFace);
    }
    // Two codes for each triangle, taken from its number so that a test can predict them: for
    // triangle 5 they are 5 & 7 = 5 and 5 & 3 = 1.
    for (size_t t = 0; t < mesh.faces.size(); ++t) {
        w.S16((int16_t)(t & 7));
        w.S16((int16_t)(t & 3));
    }
    out.kdSurfaceBytes = w.bytes.size();
    for (uint8_t s : mesh.faceSurfaces)
        w.U8(s);
    w.Align();
    out.kdNodes = w.bytes.size();
    // Each node is 12 bytes, with the child or leaf index at offset 8 and the axis at 10.
    for (const KineKdNode& n : mesh.nodes) {
        w.F32(n.split0);
        w.F32(n.split1);
        w.U16(n.second);
        w.U8(n.axis);
        w.U8(0);
    }
    for (const KineKdSurface& s : mesh.surfaces) {
        w.U8(s.material);
        w.U8(s.surfaceTag);
        w.U16(s.groupBits);
        w.U8(0);
        w.U8(0);
    }
    w.Align();  // meshesB
    out.bytes = w.bytes;
    return out;
}

// The first hit over every face of the mesh the file was written from.
float BruteForceGround(const kinetest::KdTestMesh& mesh, const KineRay& ray)
{
    // The collector is shared by all the casts, so what remains at the end is the nearest hit over
    // the whole mesh.
    FirstPointCollector c;
    auto vertex = [&](uint16_t i) { return KineVec(mesh.V(i, 0), mesh.V(i, 1), mesh.V(i, 2)); };
    for (const KineKdFace& f : mesh.faces) {
        // A face is one triangle when its last two vertices are equal and a quad otherwise, split
        // along the edge from vertex 0 to vertex 2. Callers compare the fraction for exact
        // equality, so a change in vertex order, which can round differently, may break them.
        TriangleGeom first(vertex(f.v[2]), vertex(f.v[1]), vertex(f.v[0]));
        first.CastRay(ray, c);
        if (f.v[3] != f.v[2]) {
            TriangleGeom second(vertex(f.v[0]), vertex(f.v[3]), vertex(f.v[2]));
            second.CastRay(ray, c);
        }
    }
    return c.fraction;
}

// Takes both mesh kinds from bytes to parsed records, then to built bodies, and last to ray casts
// on the geometry and through a scene.
TEST(KineSceneFile, ConvexAndKdMeshesLoadInstantiateAndCast)
{
    KineAgentTable_Fill();
    kinetest::KdTestMesh mesh = GroundMesh();
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Loaded l(ShapeScene(big, 14).bytes);
        ASSERT_NE(l.file, nullptr) << l.error;
        const KineSceneFile& f = *l.file;
        ASSERT_EQ(f.convexMeshes.count, 1);
        const KineHull& hull = f.convexMeshes.items[0].hull;
        EXPECT_EQ(hull.counts[0], 6);
        EXPECT_EQ(hull.counts[1], 8);
        // Each corner has three list entries, so the list of vertex 5 starts at 5 * 3 = 15.
        EXPECT_EQ(hull.vertices[5].first, 15);
        EXPECT_EQ(hull.vertices[5].degree, 3);
        EXPECT_EQ(hull.facePlanes[2].y, 1.0f);
        ASSERT_EQ(f.kdMeshes.count, 1);
        const KineKdMeshDesc& kd = f.kdMeshes.items[0].desc;
        EXPECT_EQ(kd.faceCount, mesh.faces.size());
        EXPECT_EQ(kd.nodeCount, mesh.nodes.size());
        EXPECT_EQ(kd.leafCount, mesh.leaves.size());
        EXPECT_EQ(kd.flags, 5);
        EXPECT_EQ(kd.edgeCodes[2 * 5 + 1], 1);
        EXPECT_EQ(kd.leaves[1].firstFace, mesh.leaves[1].firstFace);
        EXPECT_EQ(kd.nodes[0].second, mesh.nodes[0].second);
        EXPECT_EQ(kd.nodes[0].split1, mesh.nodes[0].split1);

        KineSceneBuild build(l.file);
        build.BuildEntitiesAndJoints();
        ASSERT_EQ(build.entityCount, 2u);
        Entity* ground = build.entities[0];
        RigidBody* box = static_cast<RigidBody*>(build.entities[1]);
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(ground->geom, nullptr);
        ASSERT_EQ(ground->geom->kind, GEOM_KDTERRAIN);
        ASSERT_NE(box->geom, nullptr);
        ASSERT_EQ(box->geom->kind, GEOM_CONVEXMESH);
        // The hull's edges are 2 long, hence a volume of 8. The mass still comes out as 2.5,
        // because the record gives a mass and not a density.
        EXPECT_NEAR(box->geom->GetVolume(), 8.0f, 1e-4f);
        EXPECT_FLOAT_EQ(box->state->mass, 2.5f);
        EXPECT_EQ(box->matrix.row[3].y, 5.0f);
        KineVec4 p;
        int16_t start = -1;
        static_cast<ConvexGeom*>(box->geom)->Support(KineVec(1, 1, -1), p, start);
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.z, -1.0f);

        // Rays over the terrain hit where the brute-force triangle test says.
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> u(-4.5f, 4.5f);
        int hits = 0;
        for (int i = 0; i < 200; ++i) {
            KineRay ray = kinetest::Ray(KineVec(u(rng), 4.0f, u(rng) * 0.7f),
                                        KineVec(u(rng) * 0.5f, -8.0f, u(rng) * 0.3f));
            FirstPointCollector c;
            bool hit = ground->geom->CastRay(ray, c);
            float want = BruteForceGround(mesh, ray);
            ASSERT_EQ(hit, want < 1.0f) << i;
            EXPECT_EQ(c.fraction, want) << i;
            hits += hit;
        }
        // Guards against a comparison that holds only because nearly all rays miss.
        EXPECT_GT(hits, 150);

        // Through a scene: the terrain body is what the ray finds.
        KineSolver::Create();
        KineScene scene(64);
        scene.AddBuild(&build);
        KineRay down = kinetest::Ray(KineVec(0.3f, 3.0f, 0.2f), KineVec(0, -6, 0));
        FirstPointCollector c;
        ASSERT_TRUE(scene.CastRay(down, c));
        EXPECT_EQ(c.entity, ground);
        EXPECT_EQ(c.fraction, BruteForceGround(mesh, down));
        // Both bodies leave the scene before they are deleted, as the scene outlives them within
        // this loop pass.
        scene.RemoveEntity(ground);
        scene.RemoveEntity(box);
        delete ground;
        delete box;
    }
}

// Version 13 stores just vertices and faces, so planes, adjacency and neighbours have to be
// computed on load. They are checked against the cube that carries its own tables.
TEST(KineSceneFile, ConvexRecordVersion13GetsPlanesAndLists)
{
    kinetest::CubeHull cube;
    Loaded l(ShapeScene(false, 13).bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    const KineHull& hull = l.file->convexMeshes.items[0].hull;
    ASSERT_NE(hull.facePlanes, nullptr);
    ASSERT_NE(hull.vertexFaces, nullptr);
    ASSERT_NE(hull.vertexNeighbours, nullptr);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(hull.facePlanes[k][a], cube.planes[k][a], 1e-6f);
        EXPECT_EQ(hull.facePlanes[k].w, 1.0f);
    }
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        const KineHullVertex& hv = hull.vertices[v];
        ASSERT_EQ(hv.degree, 3);
        // Compared as sets, since the order around a corner may differ. A duplicate entry is still
        // caught, because it would leave the set with fewer than the three wanted members.
        std::set<int> faces, want, nbs, wantNbs;
        for (int k = 0; k < 3; ++k) {
            faces.insert(hull.vertexFaces[hv.first + k]);
            nbs.insert(hull.vertexNeighbours[hv.first + k]);
            want.insert(cube.vertexFaces[cube.vertices[v].first + k]);
            wantNbs.insert(cube.neighbours[cube.vertices[v].first + k]);
        }
        EXPECT_EQ(faces, want);
        EXPECT_EQ(nbs, wantNbs);
    }
    // The mesh answers support and feature queries like the hull that stores its lists.
    ConvexMesh computed(&hull);
    ConvexMesh stored(&cube.hull);
    // Reads d as three base-3 digits, each giving -1, 0 or 1, which covers the face, edge and
    // corner directions. Number 13 has the digits 1, 1, 1 and is the zero vector, so it is
    // skipped.
    for (int d = 0; d < 27; ++d) {
        KineVec4 dir = KineVec((float)(d % 3) - 1, (float)(d / 3 % 3) - 1, (float)(d / 9) - 1);
        if (d == 13)
            continue;
        SCOPED_TRACE(d);
        KineVec4 a, b;
        int16_t sa = -1, sb = -1;
        computed.Support(dir, a, sa);
        stored.Support(dir, b, sb);
        // Compares how far the points reach, not the points: along an axis four corners tie, and
        // the two hulls may pick different ones. The normals below are compared in the same way.
        EXPECT_FLOAT_EQ(kine::Dot(a, dir), kine::Dot(b, dir));
        SupportFeature fa, fb;
        computed.GetSupportFeature(KineIdentity(), dir, -1, fa);
        stored.GetSupportFeature(KineIdentity(), dir, -1, fb);
        EXPECT_EQ(fa.count, 4);
        EXPECT_NEAR(kine::Dot(fa.normal, dir), kine::Dot(fb.normal, dir), 1e-6f);
    }
}

// Expects the exact message for each case, so a bad field that happens to be refused by some other
// check fails the test.
TEST(KineSceneFile, CorruptConvexAndKdPayloadsAreRefused)
{
    ShapeFile base = ShapeScene(false, 14);
    {
        Loaded whole(base.bytes);
        ASSERT_NE(whole.file, nullptr) << whole.error;
    }
    kinetest::KdTestMesh mesh = GroundMesh();
    // Finds the first leaf node, whose index field refers to a leaf and not to a child node; the
    // last case needs one.
    size_t leaf = 0;
    while (mesh.nodes[leaf].axis != KINE_KD_LEAF)
        ++leaf;
    struct Case {
        size_t offset;
        std::vector<uint8_t> value;
        const char* error;
    };
    // The values lie just past a limit where that is possible. A face of 4 corners starting at 22
    // would end at 26 of 24 indices; vertex 8 and face 6 are one past the last of 8 and 6. The two
    // kd count cases write 65536.
    const Case cases[] = {
        {base.convexHeader + 88 + 6, {0xFF, 0xFF}, "a count exceeds the data"},
        {base.convexVertices + 14, {30, 0}, "convex vertex lists out of range"},
        {base.convexFaceTable + 2, {22, 0}, "convex face table out of range"},
        {base.convexFaceIndices + 6, {8, 0}, "convex face index out of range"},
        {base.convexAdjacency + 4, {6, 0}, "convex vertex face out of range"},
        {base.convexNeighbours + 2, {8, 0}, "convex neighbour out of range"},
        {base.kdHeader + 8, {0, 0, 1, 0}, "kd mesh count too large"},
        {base.kdFaces + 6, {0xFF, 0x7F}, "kd triangle vertex out of range"},
        {base.kdLeaves + 12, {0, 0, 1, 0}, "kd leaf faces out of range"},
        {base.kdSurfaceBytes, {1}, "kd triangle surface out of range"},
        {base.kdNodes + 8, {0, 0}, "kd node child out of range"},   // a child before its parent
        {base.kdNodes + 10, {4}, "kd node child out of range"},     // no such node kind
        {base.kdNodes + 12 * leaf + 8, {0xFF, 0}, "kd node child out of range"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        std::string bytes = base.bytes;
        for (size_t i = 0; i < k.value.size(); ++i)
            bytes[k.offset + i] = (char)k.value[i];
        Loaded l(bytes);
        EXPECT_EQ(l.file, nullptr);
        ASSERT_NE(l.error, nullptr);
        EXPECT_STREQ(l.error, k.error);
    }
    // Cut anywhere inside the data: refused, in both record versions.
    for (int version : {13, 14}) {
        std::string full = ShapeScene(false, version).bytes;
        size_t lastData = full.size();
        while (lastData > 0 && (uint8_t)full[lastData - 1] == 0xCD)
            --lastData;
        for (size_t n = 0; n + 16 < lastData; n += 3) {
            Loaded l(full.substr(0, n));
            EXPECT_EQ(l.file, nullptr) << version << " " << n;
        }
    }
}


// A layout-A (version 9) file: two bodies, a mesh, two matrices, a ball joint
// in world space, a box and a sphere, two names. The positions of a few fields
// are kept for corrupting them.
struct LayoutAFile {
    std::string bytes;
    // The second body index of the joint, the length of the first name and the geometry count, all
    // 32-bit words, as the corrupting loop below expects.
    size_t jointBodyB = 0, nameLength = 0, geomCount = 0;
};

LayoutAFile LayoutA(bool big)
{
    LayoutAFile out;
    KneWriter w(big);
    w.U32(9);
    w.U32(2);
    struct {
        float mass;
        int16_t name, matrix;
        uint8_t motion;
    } const entities[2] = {{3.0f, 0, 0, 3}, {1.0f, 1, 1, 0}};
    // Each entity is a block of old fields, a text with its length, and the record that counts.
    // The old block holds a mass of 9, so reading it in place of the later 3 or 1 would show.
    for (const auto& e : entities) {
        w.U32(7);  // the first part, replaced by the record after the text
        w.U32(7);
        w.U8(1);
        w.F32(9.0f);
        for (int k = 0; k < 5; ++k)
            w.U8(1);
        w.U32(5);
        w.bytes += "notes";
        w.F32(e.mass);
        w.S16(e.name);
        w.S16(e.matrix);
        w.U8(e.motion);
        w.U8(0xEE);
        w.U8(1);
        w.U8(0xEE);
    }
    w.U32(1);  // meshes
    // Four words give the name length, then the vertex, face and index counts. The name has no
    // terminator, and the padding after it is the only alignment in this layout.
    w.U32(4);
    w.U32(3);
    w.U32(1);
    w.U32(3);
    w.bytes += "Mesh";
    w.Align();
    for (int k = 0; k < 9; ++k)
        w.F32((float)k);
    for (uint32_t k = 0; k < 3; ++k)
        w.U32(k);
    // A face record is 16 bytes: two words, a 16-bit value, four bytes and two bytes of filler.
    w.U32(1);
    w.U32(2);
    w.S16(-5);
    w.U8(6);
    w.U8(7);
    w.U8(8);
    w.U8(9);
    w.U16(0);
    w.U32(2);  // matrices: bodies at x = 10 and z = 5
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : (m == 0 && k == 12 ? 10.0f : (m == 1 && k == 14 ? 5.0f : 0.0f)));
    w.U32(1);  // joints
    w.U32(1);  // ball
    // The joint has one point in world space, here (10, 1, 0). The 99s and 0xEE bytes fill fields
    // whose values must not turn up in the loaded record.
    w.F32(10.0f);
    w.F32(1.0f);
    w.F32(0.0f);
    for (int k = 0; k < 3; ++k)
        w.F32(99.0f);
    w.U32(0);
    out.jointBodyB = w.bytes.size();
    w.U32(1);
    for (int k = 0; k < 9; ++k)
        w.F32(99.0f);
    for (int k = 0; k < 6; ++k)
        w.U8(0xEE);
    w.U8(1);
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f})
        w.F32(q);
    out.geomCount = w.bytes.size();
    w.U32(2);
    const uint32_t shapes[2] = {3, 1}, owners[2] = {0, 1};
    for (int g = 0; g < 2; ++g) {
        w.U32(shapes[g]);
        w.U32(owners[g]);
        // Indices are 32-bit here and 16-bit in the loaded record; 0xFFFFFFFF has to arrive as -1,
        // meaning none.
        w.U32(0xFFFFFFFFu);
        w.F32(0.5f);
        w.F32(0.5f);
        w.F32(0.5f);
        w.U32(0xFFFFFFFFu);
        w.U8(9);
    }
    w.U32(2);  // names
    out.nameLength = w.bytes.size();
    // The first length counts a terminator and the second has none to count. Both names must load
    // as ordinary C strings.
    w.U32(6);
    w.Str("Crate");
    w.U32(4);
    w.bytes += "Pole";
    out.bytes = w.bytes;
    return out;
}

TEST(KineSceneFile, LegacyLayoutA)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Loaded l(LayoutA(big).bytes);
        ASSERT_NE(l.file, nullptr) << l.error;
        const KineSceneFile& f = *l.file;
        EXPECT_EQ(f.version, -9);
        ASSERT_EQ(f.entities.count, 2);
        const KineEntityDesc& e = f.entities.items[0];
        EXPECT_EQ(e.mass, 3.0f);
        EXPECT_EQ(e.motion, 2);  // 3 becomes 2
        EXPECT_EQ(e.nameIndex, 0);
        EXPECT_EQ(e.matrixIndex, 0);
        EXPECT_EQ(e.build, 1);
        EXPECT_EQ(e.kind, 1);
        // The motion byte as stored is kept here, while motion itself holds the converted value.
        EXPECT_EQ(e.reserved18, 3);
        EXPECT_EQ(f.entities.items[1].motion, 0);
        ASSERT_EQ(f.meshesA.count, 1);
        const KineMeshDesc& m = f.meshesA.items[0];
        EXPECT_STREQ(m.name, "Mesh");
        ASSERT_EQ(m.vertexCount, 3u);
        EXPECT_EQ(m.vertices[8], 8.0f);
        EXPECT_EQ(m.indexWords[2], 2u);
        ASSERT_EQ(m.faceCount, 1u);
        EXPECT_EQ(m.faces[0].word1, 2u);
        EXPECT_EQ(m.faces[0].value8, -5);
        EXPECT_EQ(m.faces[0].byte13, 9);
        // Its index words are its triangle list: a cloth made from it gets links.
        ASSERT_EQ(m.dynamic.faceCount, 1);
        EXPECT_EQ(m.dynamic.faces[1], 1);
        EXPECT_EQ(m.dynamic.faces[2], 2);
        // A triangle has three edges, so three stretch links are expected. The sheet is declared
        // after l and so is destroyed before the mesh record whose address it was given.
        Cloth sheet;
        sheet.SetGeom(new DynamicMesh(&m.dynamic));
        int stretch = 0;
        for (ClothLink* link = sheet.links; link; link = link->next)
            stretch += link->kind == CLOTH_LINK_STRETCH;
        EXPECT_EQ(stretch, 3);
        ASSERT_EQ(f.matrices.count, 2);
        EXPECT_EQ(f.matrices.items[1].row[3].z, 5.0f);
        ASSERT_EQ(f.joints.count, 1);
        const KineJointDesc& j = f.joints.items[0];
        EXPECT_EQ(j.type, 1);
        EXPECT_EQ(j.collide, 1);
        EXPECT_EQ(j.bodyA, 0);
        EXPECT_EQ(j.bodyB, 1);
        // The world-space joint point, moved into each body's frame.
        EXPECT_NEAR(j.anchorA[0], 0.0f, 1e-5f);
        EXPECT_NEAR(j.anchorA[1], 1.0f, 1e-5f);
        EXPECT_NEAR(j.anchorB[0], 10.0f, 1e-5f);
        EXPECT_NEAR(j.anchorB[2], -5.0f, 1e-5f);
        ASSERT_EQ(f.geoms.count, 2);
        EXPECT_EQ(f.geoms.items[0].shapeKind, SHAPE_BOX);
        EXPECT_EQ(f.geoms.items[0].entity, 0);
        EXPECT_EQ(f.geoms.items[0].matrixIndex, -1);
        EXPECT_EQ(f.geoms.items[0].shapeIndex, -1);
        EXPECT_EQ(f.geoms.items[0].reserved[0], 9);
        EXPECT_EQ(f.geoms.items[0].extraSize, -1.0f);
        EXPECT_EQ(f.geoms.items[1].shapeKind, SHAPE_SPHERE);
        ASSERT_EQ(f.names.count, 2);
        EXPECT_STREQ(f.names.items[0], "Crate");
        EXPECT_STREQ(f.names.items[1], "Pole");

        KineSceneBuild build(l.file);
        build.BuildEntitiesAndJoints();
        ASSERT_EQ(build.entityCount, 2u);
        ASSERT_NE(build.entities[0], nullptr);
        EXPECT_STREQ(build.entities[0]->name, "Crate");
        EXPECT_EQ(build.entities[0]->geom->kind, GEOM_BOX);
        ASSERT_EQ(build.jointCount, 1u);
        ASSERT_NE(build.joints[0], nullptr);
        EXPECT_EQ(build.joints[0]->bodyB, build.entities[1]);
        delete build.joints[0];
        delete build.entities[0];
        delete build.entities[1];
    }
    // Cut anywhere: refused. Corrupt: refused with the reason.
    LayoutAFile base = LayoutA(false);
    // Starts at 4 because fewer bytes hold no whole version word. No margin is needed at the end:
    // the file closes with the last letter of a name, so every cut removes data.
    for (size_t n = 4; n < base.bytes.size(); ++n) {
        Loaded l(base.bytes.substr(0, n));
        EXPECT_EQ(l.file, nullptr) << n;
    }
    struct Case {
        size_t offset;
        uint32_t value;
        const char* error;
    };
    // Body 5 fits 16 bits but there are just two bodies. 0x10001 would turn into a valid 1 if it
    // were narrowed before the check, so the range test must see the full word.
    const Case cases[] = {
        {base.jointBodyB, 5, "joint body index out of range"},
        {base.jointBodyB, 0x10001, "index out of range"},
        {base.geomCount, 0x8000, "a count exceeds the data"},
        {base.nameLength, 5000, "string too long"},
        {base.nameLength, 0x7FFFFFFF, "string too long"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        std::string bytes = base.bytes;
        for (int i = 0; i < 4; ++i)
            bytes[k.offset + i] = (char)(k.value >> (8 * i));
        Loaded l(bytes);
        EXPECT_EQ(l.file, nullptr);
        ASSERT_NE(l.error, nullptr);
        EXPECT_STREQ(l.error, k.error);
    }
}


// A terrain with _WS in its name is squeezed to a tenth of its height about its middle, so that
// the middle stays where it was.
TEST(KineSceneBuild, TerrainNamedWsIsFlattened)
{
    std::string bytes = ShapeScene(false, 14).bytes;
    size_t at = bytes.find("Ground");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same six letters in length, so no later offset in the file changes.
    bytes.replace(at, 6, "Gro_WS");
    kinetest::KdTestMesh mesh = GroundMesh();
    // The height range is taken from the leaf boxes, whose lowest and highest bounds together span
    // the mesh.
    float lo = 1e9f, hi = -1e9f;
    for (const KineKdLeaf& leaf : mesh.leaves) {
        lo = std::fmin(lo, leaf.min[1]);
        hi = std::fmax(hi, leaf.max[1]);
    }
    float c = 0.5f * (lo + hi);
    Loaded l(bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    KineSceneBuild build(l.file);
    Entity* ground = build.CreateEntity(0);
    ASSERT_NE(ground, nullptr);
    KineVec4 scale;
    ASSERT_TRUE(ground->geom->GetScale(scale));
    EXPECT_EQ(scale.y, 0.1f);
    EXPECT_EQ(scale.x, 1.0f);
    // Scaling moves the middle from c to 0.1c, and the body is raised by the missing 0.9c. With c
    // = 2 that is 2 - 0.2 = 1.8.
    EXPECT_FLOAT_EQ(ground->matrix.row[3].y, c - c * 0.1f);
    delete ground;
    // A convex body keeps its scale.
    Entity* hull = build.CreateEntity(1);
    ASSERT_TRUE(hull->geom->GetScale(scale));
    EXPECT_EQ(scale.y, 1.0f);
    delete hull;
}

}  // namespace
