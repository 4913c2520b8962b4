// The level's placed lights: the record block, its packing on destroy, the
// keyed properties and the removal of a scene's lights.
#include "gameapi/lights/RTLLights.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <memory>

#include <limits>
#include <string>
#include <vector>

namespace {

// Drives the light manager, the record release and the loose-light pool, then reads the raw
// records to see what each call left behind. This fixture builds a class registry, a container and
// a manager, so most tests create lights through the manager and edit them by property name, as an
// editor would. Some tests need only a bare block on the stack, and the pool tests use a second
// fixture over a byte buffer. The level editor's slots, the current block, the helper and the pool
// are globals, so whatever a test changes in them can reach the next one.
class RTLLights : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        RTLLight_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "Light");
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &manager));
        // Only slot 2 leads to the container. Lights made for slot 5 still land in the same block
        // because Make calls the manager directly, but nothing that starts from slot 5 can find
        // them.
        gLevelEditor.slots[2].container = &container;
    }
    void TearDown() override
    {
        // Slots 2 and 5 are the ones the tests pass to Make. Emptying both while the manager is
        // alive takes every listed light and, with the last one, the block.
        RTLManager_RemoveSlot(&manager, 2);
        RTLManager_RemoveSlot(&manager, 5);
        gLevelEditor.slots[2].container = nullptr;
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        // The helper outlives the fixture while the registry does not, so its class pointer is
        // cleared to keep it from dangling into the next test.
        RTLHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    RTL_CONTAINER* Make(int32_t slot = 2)
    {
        EdCreationContext context{1, slot, 0};
        // The object travels as a void pointer to its Placeable base. RTL_CONTAINER has two bases,
        // so the pointer must become a Placeable again before the downcast; the property calls
        // below make the same conversion in the other direction.
        return static_cast<RTL_CONTAINER*>(static_cast<Placeable*>(manager.CreateObject(nullptr, 0, 0, 0, &context)));
    }
    EdRef* Prop(const char* name) { return ed::test::FindProperty(record, name); }
    void SetFloat(RTL_CONTAINER* o, const char* name, float v)
    {
        Prop(name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, &v, 4);
    }
    void SetInt(RTL_CONTAINER* o, const char* name, int32_t v)
    {
        Prop(name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_INT, &v, 4);
    }
    int32_t GetInt(RTL_CONTAINER* o, const char* name)
    {
        int32_t v = -1;
        Prop(name)->GetValue(static_cast<Placeable*>(o), ED_TYPE_INT, &v, 4);
        return v;
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    LevelContainer container{"Level", nullptr};
    // Declared after the container whose address it takes, so it is also destroyed before it.
    RTLManager manager{&container};
};

TEST_F(RTLLights, TwelveRecordsFillTheBlockAndAThirteenthLightHasNone)
{
    // A property added to or removed from the Light class changes this count.
    EXPECT_EQ(ed::test::PropertyNames(record).size(), 24u);
    EXPECT_EQ(manager.block, nullptr);
    RTL_CONTAINER* first = Make();
    ASSERT_NE(manager.block, nullptr);
    EXPECT_EQ(gCurrentRTLBlock, manager.block);
    const RTLRecord& r = *first->record;
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.inner, 1.0f);
    EXPECT_EQ(r.outer, 2.0f);
    EXPECT_EQ(r.multiplier, 1.0f);
    EXPECT_EQ(std::vector<float>(r.direction, r.direction + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(std::vector<float>(r.loCol, r.loCol + 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(r.chainPrev, kRTLChainNone);
    EXPECT_EQ(r.chainNext, kRTLChainNone);
    EXPECT_EQ(r.records, manager.block->records);
    for (int i = 1; i < kRTLRecordCount; ++i)
        ASSERT_NE(Make()->record, nullptr);
    // Creation still succeeds when the block is full: the object exists with a null record, and
    // the count stays at 12 although 13 objects were made.
    RTL_CONTAINER* extra = Make();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->record, nullptr);
    EXPECT_EQ(manager.CountObjects(nullptr), 12);

    // Without a record: identity, zero position, writes ignored.
    float m[16];
    extra->GetMatrix(m);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[12], 0.0f);
    const float p[4] = {5, 6, 7, 1};
    extra->SetPosition(p);
    float q[4];
    extra->GetPosition(q);
    EXPECT_EQ(q[0], 0.0f);
    // Nothing to compare afterwards: the step passes if setting a property on an object with a
    // null record does not crash.
    SetFloat(extra, "Inner", 3.0f);
}

TEST_F(RTLLights, DestroyingALightKeepsTheOthersPackedWithTheirOwnValues)
{
    std::vector<RTL_CONTAINER*> lights;
    for (int i = 0; i < 5; ++i) {
        lights.push_back(Make());
        // Each light gets values derived from its number, so a record that moves can be told from
        // one that was merely overwritten.
        SetFloat(lights[i], "Outer", 10.0f + float(i));
        const float colour[3] = {float(i), 0, 0};
        Prop("Hi Col")->SetValue(static_cast<Placeable*>(lights[i]), ED_TYPE_COLOUR3, colour, 12);
        const float at[4] = {float(i), 1, 2, 1};
        lights[i]->SetPosition(at);
    }
    manager.DestroyObject(static_cast<Placeable*>(lights[2]), 0, 0, 0);
    EXPECT_EQ(manager.CountObjects(nullptr), 4);
    for (int i = 0; i < kRTLRecordCount; ++i)
        EXPECT_EQ(manager.block->records[i].type != 0, i < 4) << i;
    // Records 3 and 4 slide down to 2 and 3. The objects hold pointers into the block, so each
    // pointer must follow its record, and the colour, range and position must arrive with it.
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lights[i]->record, &manager.block->records[i - 1]);
        EXPECT_EQ(lights[i]->record->hiCol[0], float(i));
        EXPECT_EQ(lights[i]->record->outer, 10.0f + float(i));
        float at[4];
        lights[i]->GetPosition(at);
        EXPECT_EQ(at[0], float(i));
    }
    EXPECT_EQ(lights[1]->record, &manager.block->records[1]);
}

TEST_F(RTLLights, RangesMasksAndFlags)
{
    RTL_CONTAINER* o = Make();
    RTLRecord& r = *o->record;
    // Inner may not exceed outer, and the value being set wins: from the defaults 1 and 2, inner 3
    // lifts outer to 3, then outer 1 pulls inner down to 1.
    SetFloat(o, "Inner", 3.0f);
    EXPECT_EQ(r.inner, 3.0f);
    EXPECT_EQ(r.outer, 3.0f);
    SetFloat(o, "Outer", 1.0f);
    EXPECT_EQ(r.inner, 1.0f);
    EXPECT_EQ(r.outer, 1.0f);
    // The lower limit is 0.1. The corrected value is also written back through the source pointer,
    // so the caller's 0.05 becomes 0.1; that is why a named variable is passed here.
    float small = 0.05f;
    Prop("Outer")->SetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, &small, 4);
    EXPECT_EQ(r.inner, 0.1f);
    EXPECT_EQ(r.outer, 0.1f);
    EXPECT_EQ(small, 0.1f);
    // NaN fails every ordered comparison, so a range check written the wrong way round would let
    // it into the record.
    float nan = std::numeric_limits<float>::quiet_NaN();
    Prop("Inner")->SetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, &nan, 4);
    EXPECT_EQ(r.inner, 0.1f);

    // Turning this on sets both specular bits; turning it off clears only its own, so plain
    // specular stays on.
    SetInt(o, "Specular Only", 1);
    EXPECT_EQ(r.flags & (kRTLFlagSpecular | kRTLFlagSpecularOnly), kRTLFlagSpecular | kRTLFlagSpecularOnly);
    SetInt(o, "Specular Only", 0);
    EXPECT_EQ(r.flags & (kRTLFlagSpecular | kRTLFlagSpecularOnly), kRTLFlagSpecular);
    // A flag property is a single bit: 3 is stored as set and reads back as 1.
    SetInt(o, "Cast Shadows", 3);
    EXPECT_EQ(GetInt(o, "Cast Shadows"), 1);

    // An ID bit may be in one mask only, and the latest write keeps it. Excluding 0x0006 takes bit
    // 0x0002 from associate 0x0003, leaving 0x0001. Associating 0x7FFF0004 keeps the low 16 bits,
    // 0x0004, and takes that bit from exclude, leaving 0x0002.
    SetInt(o, "Associate IDs", 0x0003);
    SetInt(o, "Exclude IDs", 0x0006);
    EXPECT_EQ(GetInt(o, "Associate IDs"), 0x0001);
    EXPECT_EQ(GetInt(o, "Exclude IDs"), 0x0006);
    SetInt(o, "Associate IDs", 0x7FFF0004);
    EXPECT_EQ(GetInt(o, "Associate IDs"), 0x0004);
    EXPECT_EQ(GetInt(o, "Exclude IDs"), 0x0002);
    // The field is a signed byte, so 0xFF reads back as -1. Type below is an unsigned byte, and
    // 0x105 keeps only its low byte, 5.
    SetInt(o, "Modifier Id", 0xFF);
    EXPECT_EQ(GetInt(o, "Modifier Id"), -1);
    SetInt(o, "Type", 0x105);
    EXPECT_EQ(GetInt(o, "Type"), 5);
}

TEST_F(RTLLights, PosRotMovesPositionAndDirectionSetPositionOnlyTheMatrixRow)
{
    RTL_CONTAINER* o = Make();
    RTLRecord& r = *o->record;
    // Row 2, (0, -1, 0), becomes the direction and row 3, (4, 5, 6), the position.
    const float m[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 4, 5, 6, 1};
    Prop("Pos/Rot")->SetValue(static_cast<Placeable*>(o), ED_TYPE_MTX, m, 64);
    EXPECT_EQ(std::vector<float>(r.position, r.position + 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(std::vector<float>(r.direction, r.direction + 3), (std::vector<float>{0, -1, 0}));
    const float p[4] = {7, 8, 9, 1};
    o->SetPosition(p);
    EXPECT_EQ(r.matrix[12], 7.0f);
    EXPECT_EQ(r.position[0], 4.0f);
}

TEST_F(RTLLights, ReleasingAChainHeadTakesTheChainAndATailOnlyItself)
{
    RTLBlock block{};
    // Every release moves records, so each case starts from a rebuilt block. The user id holds the
    // starting index and identifies a record after it has moved.
    auto fill = [&] {
        block = RTLBlock{};
        for (int i = 0; i < 6; ++i) {
            block.records[i].type = 2;
            block.records[i].chainPrev = block.records[i].chainNext = kRTLChainNone;
            block.records[i].userId = uint16_t(i);
        }
        // A chain 1 -> 3 -> 4.
        block.records[1].chainNext = 3;
        block.records[3].chainPrev = 1;
        block.records[3].chainNext = 4;
        block.records[4].chainPrev = 3;
    };
    fill();
    // Releasing the head frees 1, 3 and 4 together; the unchained records 0, 2 and 5 close up in
    // their old order.
    EXPECT_EQ(RTLRecord_Release(&block, 1), 3);
    std::vector<int> left;
    for (const RTLRecord& r : block.records)
        if (r.type)
            left.push_back(r.userId);
    EXPECT_EQ(left, (std::vector<int>{0, 2, 5}));

    fill();
    EXPECT_EQ(RTLRecord_Release(&block, 4), 1);
    // 0 1 2 3 5: the chain is now 1 -> 3 with lowered indices.
    EXPECT_EQ(block.records[1].chainNext, 3);
    EXPECT_EQ(block.records[3].chainPrev, 1);
    EXPECT_EQ(block.records[3].chainNext, kRTLChainNone);
    EXPECT_EQ(block.records[4].userId, 5);
    EXPECT_EQ(block.records[5].type, 0);

    fill();
    // Releasing the middle first joins 1 to 4, then packing moves record 4 to index 3. Chain links
    // are indices, so both neighbours must be renumbered along with the move.
    EXPECT_EQ(RTLRecord_Release(&block, 3), 1);
    EXPECT_EQ(block.records[1].chainNext, 3); // record 4 moved to 3
    EXPECT_EQ(block.records[3].chainPrev, 1);
    // Index 9 is inside the block but free, so nothing is released.
    EXPECT_EQ(RTLRecord_Release(&block, 9), 0);
}

TEST_F(RTLLights, RemovingASceneTakesOnlyItsLightsAndTheLastFreesTheBlock)
{
    RTL_CONTAINER* keep = Make(5);
    Make(2);
    Make(2);
    SetFloat(keep, "Multiplier", 4.0f);
    EdCreationContext context{1, 2, 0};
    FrameworkEventRemoveSceneData event;
    event.context = &context;
    EXPECT_EQ(manager.HandleThingEvent(kEventSceneRemoving, &event), 1);
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    EXPECT_EQ(keep->record->multiplier, 4.0f);
    EXPECT_EQ(gLevelEditor.destroying, 0);

    RTLHelper_Get()->UnloadScene(5); // slot 5 has no container: nothing
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    RTLManager_RemoveSlot(&manager, 5);
    EXPECT_EQ(manager.block, nullptr);
    EXPECT_EQ(manager.objects.First(), nullptr);

    RTL_CONTAINER* fresh = Make();
    ASSERT_NE(manager.block, nullptr);
    EXPECT_EQ(fresh->record, &manager.block->records[0]);
    // Earlier lights had filled records 0 to 2. The new light has its defaults in record 0, while
    // record 1 reads zero, as a freshly zero-filled block requires.
    EXPECT_EQ(manager.block->records[0].multiplier, 1.0f);
    EXPECT_EQ(manager.block->records[1].type, 0);
    EXPECT_EQ(manager.block->records[1].multiplier, 0.0f);
}

// A scene slot's light set is its container's block: the slot has one once
// a light of the slot is in it; asking for it gives a slot in use an empty
// block; a free slot or one past the table has none.
// Lights still listed when their manager goes (a level's container
// destroyed before its scenes were removed) go with it, and so does its
// block: the current block points at no freed memory.
TEST_F(RTLLights, LightsStillListedGoWithTheirManagerAndItsBlock)
{
    // A second manager, not registered with the container, so it can be destroyed alone while the
    // fixture's own manager stays valid for TearDown.
    auto owner = std::make_unique<RTLManager>(&container);
    EdCreationContext context{1, 2, 0};
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(owner->CreateObject(nullptr, 0, 0, 0, &context), nullptr);
    ASSERT_NE(owner->block, nullptr);
    ASSERT_EQ(gCurrentRTLBlock, owner->block);
    owner.reset();
    EXPECT_EQ(gCurrentRTLBlock, nullptr);
}

TEST_F(RTLLights, ASlotsLightSetIsItsContainersBlockOfLights)
{
    SceneSlot& slot = gLevelEditor.slots[2];
    const int32_t savedState = slot.state;
    slot.state = kSceneSlotFree;
    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), 2), 0);
    EXPECT_EQ(RTLHelper_GetLightSet(RTLHelper_Get(), 2), nullptr);
    EXPECT_EQ(RTLHelper_GetLightSet(RTLHelper_Get(), 120), nullptr);
    // Asking about a free slot must not allocate a block as a side effect.
    EXPECT_EQ(manager.block, nullptr);

    slot.state = kSceneSlotScene;
    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), 2), 0);
    RTLBlock* empty = RTLHelper_GetLightSet(RTLHelper_Get(), 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty, manager.block);
    EXPECT_EQ(empty->records[0].type, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 16, 0u);
    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), 2), 0);

    // This light takes record 0 and keeps user id 0; the slot's own light takes record 1. That is
    // why the lookups below give 1 for id 7 and 0 for id 0.
    Make(5); // another slot's light is not this slot's
    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), 2), 0);
    RTL_CONTAINER* own = Make(2);
    SetInt(own, "User ID", 7);
    EXPECT_EQ(RTLHelper_HasLightSet(RTLHelper_Get(), 2), 1);
    EXPECT_EQ(RTLHelper_GetLightSet(RTLHelper_Get(), 2), empty);
    EXPECT_EQ(LightSet_FindById(empty, 7), 1);
    EXPECT_EQ(LightSet_FindById(empty, 0), 0);
    EXPECT_EQ(LightSet_FindById(empty, 3), -1);
    EXPECT_EQ(LightSet_FindById(nullptr, 7), -1);
    slot.state = savedState;
}

// A light shines with its high colour for High Time, then its low colour
// for Low Time; without times it keeps the high colour.
TEST_F(RTLLights, TheCurrentColourFollowsTheHighAndLowTimes)
{
    RTLBlock block{};
    RTLRecord& r = block.records[0];
    r.type = 2;
    for (int i = 0; i < 3; ++i) {
        r.hiCol[i] = 1.0f;
        r.loCol[i] = 0.25f;
    }
    r.highTime = 0.5f;
    r.lowTime = 1.0f;
    struct Case {
        float time, red;
    } cases[] = {{0.0f, 1.0f}, {0.49f, 1.0f}, {0.5f, 0.25f}, {1.4f, 0.25f}, {1.5f, 1.0f}, {2.1f, 0.25f}};
    for (const Case& c : cases) {
        RTLBlock_UpdateColours(&block, c.time);
        EXPECT_FLOAT_EQ(r.colour[0], c.red) << c.time;
    }
    // With both times zero the cycle has no length, so this case must not be reduced by the
    // period.
    r.highTime = r.lowTime = 0.0f;
    RTLBlock_UpdateColours(&block, 0.75f);
    EXPECT_FLOAT_EQ(r.colour[2], 1.0f);
    EXPECT_EQ(block.records[1].colour[0], 0.0f); // free records are left alone
    RTLBlock_UpdateColours(nullptr, 1.0f);
}

} // namespace

namespace {

class LightPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LightPool_Create(buffer.data(), uint32_t(buffer.size()), 3), 3); }
    // The pool lives inside this fixture's buffer, so the global is reset before the buffer is
    // freed.
    void TearDown() override { gLightPool = LightPool{}; }
    std::vector<uint8_t> buffer = std::vector<uint8_t>(8192);
};

TEST_F(LightPoolTest, ADefaultLightReadsBackItsCreationValues)
{
    const int32_t index = LightPool_CreateDefault();
    ASSERT_GE(index, 0);
    // Read through the Light class's properties, as the editor does.
    EdClassRegistry registry{};
    ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
    EdClassRegistry_AddBuiltinTypes(&registry);
    RTLLight_DefineClass(&registry);
    EdClassRecord* record = EdClassRegistry_FindClass(&registry, "Light");
    // Wraps a pool record directly, with no manager or block, since the properties need only the
    // object's record pointer.
    RTL_CONTAINER object(1, LightPool_Get(index));
    auto read = [&](const char* name) {
        float v = -1;
        ed::test::FindProperty(record, name)->GetValue(static_cast<Placeable*>(&object), ED_TYPE_FLOAT, &v, 4);
        return v;
    };
    int32_t type = -1;
    ed::test::FindProperty(record, "Type")->GetValue(static_cast<Placeable*>(&object), ED_TYPE_INT, &type, 4);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(read("Inner"), 1.0f);
    EXPECT_EQ(read("Outer"), 2.0f);
    EXPECT_EQ(read("Spot Cosine"), 0.5f);
    EXPECT_EQ(read("Multiplier"), 1.0f);
    EXPECT_EQ(gLightPool.inUse, 1);
    ed::test::DeleteProperties(record);
    RTLHelper_Get()->classRecord = nullptr;
    EdClassRegistry_Free(&registry);
}

TEST_F(LightPoolTest, SerialsWrapToOneAndAFullPoolRefuses)
{
    // The serial after 65535 is 1; 0 is skipped.
    gLightSerial = 65535;
    const int32_t a = LightPool_CreateDefault();
    const int32_t b = LightPool_CreateDefault();
    EXPECT_EQ(LightPool_Get(a)->serial, 65535);
    EXPECT_EQ(LightPool_Get(b)->serial, 1);
    LightPool_CreateDefault();
    EXPECT_EQ(LightPool_CreateDefault(), -1);
    LightPool_Free(b);
    // The other two records are still taken, so the freed index is the only one left to hand out.
    EXPECT_EQ(LightPool_CreateDefault(), b);
}

TEST_F(LightPoolTest, CloningFindsOnlyUsedEntriesById)
{
    RTLBlock block{};
    block.records[0].type = 2;
    block.records[0].userId = 3;
    block.records[0].serial = 9;
    block.records[0].multiplier = 6.0f;
    block.records[1].userId = 4; // free
    block.records[1].serial = 9;
    // The id packs the user id in the low half and the serial in the high half. Record 1 matches
    // it exactly but has type 0, so it is passed over.
    EXPECT_EQ(LightContainer_CloneLight(&block, 4u | 9u << 16), -1);
    EXPECT_EQ(LightContainer_CloneLight(nullptr, 3u | 9u << 16), -1);
    const int32_t clone = LightContainer_CloneLight(&block, 3u | 9u << 16);
    ASSERT_GE(clone, 0);
    EXPECT_EQ(LightPool_Get(clone)->multiplier, 6.0f);
    // The clone keeps the source's serial instead of drawing a new one, so it carries the same id
    // as the light it came from.
    EXPECT_EQ(LightPool_Get(clone)->serial, 9);
}

} // namespace
