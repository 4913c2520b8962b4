#include "physics/KineSceneFile.h"

#include "physics/Agent.h"
#include "physics/Controller.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSolver.h"
#include "physics/Vehicle.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes scene-file bytes in either byte order.
class KneWriter {
public:
    explicit KneWriter(bool bigEndian) : big(bigEndian) {}
    void U8(uint8_t v) { bytes.push_back((char)v); }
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
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(big ? (uint8_t)(v >> (24 - 8 * i)) : (uint8_t)(v >> (8 * i)));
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
    void Str(const char* s)
    {
        bytes.append(s);
        U8(0);
    }
    void Header(int16_t count, int16_t recordVersion)
    {
        S16(count);
        S16(recordVersion);
        U32(0xDEADBEEF);
    }
    std::string bytes;
    bool big;
};

struct Counts {
    int16_t names = 0, matrices = 0, entities = 0, joints = 0, geoms = 0, controllers = 0,
            splines = 0;
    int16_t jointVersion = 15;
    int16_t entityVersion = 19;
};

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
    w.U32(list ? 1 : 0);
    w.U8(list ? 2 : 0);
    w.U8(1);  // forced to 0 for record version 19
    w.U8(0);
    w.U8(0);
}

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
    if (version >= 19)
        w.Header(0, 2);
    w.Header(0, 14);
    w.Header(0, 14);
    if (version >= 18)
        w.Header(0, 15);
    w.Align();
    for (int i = 0; i < c.names; ++i)
        w.U32(0);
    for (int i = 0; i < c.names; ++i)
        w.Str(i == 0 ? "Crate" : "Other");
    w.Align();
    for (int i = 0; i < c.matrices; ++i)
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : (k == 12 ? 10.0f + i : 0.0f));
    w.Align();
    for (int i = 0; i < c.entities; ++i) {
        if (c.entityVersion >= 19) {
            WriteEntity(w, i < c.names ? i : -1, i < c.matrices ? i : -1, 1, i == 0);
        } else {
            std::string full;
            KneWriter tmp(big);
            WriteEntity(tmp, i < c.names ? i : -1, i < c.matrices ? i : -1, 1, false);
            w.bytes += tmp.bytes.substr(0, 40);
        }
    }
    if (c.entityVersion >= 19 && c.entities > 0) {
        w.S16(0);
        w.S16(c.entities - 1);
    }
    w.Align();  // meshesA
    w.Align();
    for (int i = 0; i < c.joints; ++i)
        WriteJoint(w, 0, c.entities > 1 ? 1 : -1);
    w.Align();
    for (int i = 0; i < c.geoms; ++i)
        WriteBoxGeom(w, 0);
    w.Align();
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
    if (version >= 19)
        w.Align();
    w.Align();
    w.Align();
    if (version >= 18)
        w.Align();
    return w.bytes;
}

Counts OneBox()
{
    Counts c;
    c.names = c.matrices = c.entities = c.geoms = 1;
    return c;
}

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
        ASSERT_EQ(l.file->splines.count, 1);
        EXPECT_EQ(l.file->splines.items[0].count, 3);
        EXPECT_EQ(l.file->splines.items[0].wall, 1);
        EXPECT_EQ(l.file->splines.items[0].points[8], 8.0f);
        ASSERT_EQ(l.file->controllers.count, 1);
        EXPECT_EQ(l.file->controllers.items[0].kind, 3);
        EXPECT_EQ(l.file->controllers.items[0].entityCount, 1);
    }
}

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
    for (size_t n = 0; n + 16 < lastData; ++n) {
        Loaded l(full.substr(0, n));
        EXPECT_EQ(l.file, nullptr) << n;
        EXPECT_NE(l.error, nullptr) << n;
    }
}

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
    ASSERT_EQ(base.substr(116, 6), std::string("Crate\0", 6));
    ASSERT_EQ(base.size(), 272u);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string bytes = base;
        for (size_t i = 0; i < k.value.size(); ++i)
            bytes[k.offset + i] = (char)k.value[i];
        if (std::string(k.name) == "unterminated name")
            for (size_t i = 116; i < bytes.size(); ++i)
                bytes[i] = 'X';
        Loaded l(bytes);
        EXPECT_EQ(l.file, nullptr);
        EXPECT_NE(l.error, nullptr);
    }
    // A legacy version is refused with a clear reason, an ancient one is empty.
    std::string legacy = base;
    legacy[0] = 9;
    Loaded l(legacy);
    EXPECT_EQ(l.file, nullptr);
    EXPECT_STREQ(l.error, "legacy layout not supported");
    Loaded ancient(std::string("\x08\0\0\0", 4));
    ASSERT_NE(ancient.file, nullptr);
    EXPECT_EQ(ancient.file->version, -8);
}

// A layout-B or layout-C file: one named box body (entity and geometry record
// version 14), no joints.
std::string LegacyFile(int version, bool big)
{
    KneWriter w(big);
    w.U32((uint32_t)version);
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
    for (int k = 0; k < 16; ++k)
        w.F32(k % 5 == 0 ? 1.0f : (k == 13 ? 4.0f : 0.0f));
    array(0, 15);  // meshesA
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
    if (version >= 13)
        array(0, 2);
    if (version >= 14)
        array(0, 3);
    array(0, 14);
    array(0, 14);
    return w.bytes;
}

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
    for (size_t n : {size_t(10), bytes.size() / 2, bytes.size() - 40}) {
        Loaded l(bytes.substr(0, n));
        EXPECT_EQ(l.file, nullptr) << n;
    }
}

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
    ry::test::FileLayerRoot files;
    files.Write("levels\\hub.kne", SceneFile(19, false, OneBox()));
    files.Write("levels\\broken.kne", SceneFile(19, false, OneBox()).substr(0, 150));
    int openBefore = RyFileOpenCount();
    // Without the extension, and with it in capitals: the same file.
    for (const char* name : {"levels\\hub", "LEVELS\\HUB.KNE"}) {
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
}

void PutF32(std::string& bytes, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (char)(u >> (8 * i));
}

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
    scene.RemoveEntity(body);
    delete body;
    // By name, outside the build's arrays.
    Entity* again = KineSceneFileCreateEntity(&build, "CRATE");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "Crate");
    delete again;
    EXPECT_EQ(KineSceneFileCreateWater(&build, "Crate"), nullptr);
    // A file that was not fully read is refused.
    KineSceneFile unread;
    unread.version = 19;
    KineSceneBuild refused(&unread);
    refused.BuildEntitiesAndJoints();
    EXPECT_EQ(refused.entityCount, 0u);
}

TEST(KineSceneBuild, DensityMassAndUnbuiltJointSides)
{
    Counts c = OneBox();
    c.entities = 2;
    c.joints = 1;
    std::string bytes = SceneFile(19, false, c);
    const size_t entity0 = 192, entity1 = 192 + 44;
    bytes[entity0 + 19] = 1;  // density
    PutF32(bytes, entity0, 10.0f);
    bytes[entity1 + 17] = 0;  // entity 1 is not built
    // The box: half extents 0.5, a unit cube.
    // Entities at 192 and 236, the list at 280, the joint at 288, the geometry at 368.
    const size_t geom = 368;
    ASSERT_EQ(bytes[geom + 27], 3);
    PutF32(bytes, geom + 4, 0.5f);
    PutF32(bytes, geom + 8, 0.5f);
    Loaded l(bytes);
    ASSERT_NE(l.file, nullptr) << l.error;
    KineSceneBuild build(l.file);
    build.BuildEntitiesAndJoints();
    ASSERT_EQ(build.entityCount, 2u);
    EXPECT_EQ(build.entities[1], nullptr);
    RigidBody* body = static_cast<RigidBody*>(build.entities[0]);
    EXPECT_NEAR(body->state->mass, 10.0f, 1e-3f);
    ASSERT_EQ(build.jointCount, 1u);
    ASSERT_NE(build.joints[0], nullptr);
    EXPECT_EQ(build.joints[0]->bodyA, body);
    EXPECT_EQ(build.joints[0]->bodyB, nullptr);
    delete build.joints[0];
    delete body;
}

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
    EXPECT_EQ(ctl->GetType(), 1);
    EXPECT_EQ(ctl->GetEntityCount(), 2);
    EXPECT_STREQ(ctl->GetName(), "Crate");
    Vehicle* v = static_cast<Vehicle*>(ctl);
    ASSERT_EQ(v->GetJointCount(), 1);
    EXPECT_EQ(v->GetJoint(0)->bodyA, v->GetEntity(0));
    EXPECT_EQ(v->GetJoint(0)->bodyB, v->GetEntity(1));
    Controller* byName = build.CreateControllerByName("Crate", 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(build.CreateControllerByName("crate", 0), nullptr);
    delete byName;
    delete ctl;
}

}  // namespace
