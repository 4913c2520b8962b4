/*
 * Submits hand-built specials and jointed models to the renderer and reads back the command lists,
 * state counters and globals that result. SubmitTest builds a small scene block whose materials
 * own command lists. ShadowTest adds a light with two splits to it, and ModelTest a chain of three
 * joints with three layers on top of that. A submission passes view, distance, fade and lighting
 * checks before its matrix record and geometry item reach a list, and most tests compare the tail
 * or the item count of that list. The render state is global, so set-up resets it and tests put
 * back what they change; materials need their list records before any submission.
 */
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace ry::test;

namespace {

// ---------------------------------------------------------------------------
// Pure rules

TEST(SubmitRules, FadePairsGiveTheOpacityOfTheDistance)
{
    struct Case {
        float nearD, farD, distance, opacity;
    };
    const Case cases[] = {
        {10, 20, 5, 1.0f}, {10, 20, 15, 0.5f}, {10, 20, 25, 0.0f}, // fade out
        {20, 10, 5, 0.0f}, {20, 10, 15, 0.5f}, {20, 10, 25, 1.0f}, // fade in
        {10, 10, 5, 1.0f}, {10, 10, 15, 0.0f},                      // near = far
    };
    // The function under test takes the squared distance, while the table keeps plain distances
    // for reading. For 10/20 at 15 it receives 225 and must return (20 - 15) / (20 - 10) = 0.5.
    // With near equal to far there is no ramp to divide by: the answer steps from 1 to 0.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RyFadeOpacity(c.nearD, c.farD, c.distance * c.distance), c.opacity)
            << c.nearD << "/" << c.farD << " at " << c.distance;
}

TEST(SubmitRules, ThresholdsAndTheForcedLevelChooseTheLevel)
{
    // Thresholds are squared distances in descending order, and the level is the number of
    // thresholds that lie above d2. So 150 gives 0, 50 gives 1 and 10 gives 2, and a d2 equal to a
    // threshold (100) does not count as below it.
    const float t[2] = {100, 25};
    struct Case {
        int32_t forced;
        float d2;
        int32_t level;
    };
    // A forced level of -1 leaves the choice to the distance. Any other value here replaces it,
    // limited to the threshold count: 5 becomes 2, while 1 stays 1 for both the far and the near
    // d2.
    const Case cases[] = {{-1, 150, 0}, {-1, 100, 0}, {-1, 50, 1}, {-1, 10, 2},
                          {5, 150, 2},  {1, 150, 1},  {1, 10, 1}};
    for (const Case& c : cases) {
        ryRndrSubmit.forcedLevel = c.forced;
        EXPECT_EQ(RySpecialChooseLevel(t, 2, c.d2), c.level) << "forced " << c.forced << " d2 " << c.d2;
    }
    // A first threshold of 0 wins even over a forced level: with 5 still forced the answer is 0,
    // not the clamped 2.
    const float zero[2] = {0, 25};
    ryRndrSubmit.forcedLevel = 5;
    EXPECT_EQ(RySpecialChooseLevel(zero, 2, 10), 0);
    // The forced level is a global that other submissions read, so it goes back to -1 before the
    // test ends.
    ryRndrSubmit.forcedLevel = -1;
}

TEST(SubmitRules, BlendSamplesFollowTheKeysAndStopAtTheLastOne)
{
    // Each key holds two indices and a weight in 256ths: 64, 128 and 192 are read back as 0.25,
    // 0.5 and 0.75.
    const RyBlendKey keys[3] = {{1, 2, 64, 0}, {1, 3, 128, 0}, {4, 5, 192, 0}};
    const RyBlendChannel channel = {keys, 3};
    const RyBlendTrack track = {&channel, 1};
    const RyBlendAnimSet set = {&track, 1};
    EXPECT_EQ(RyBlendAnimGetLength(&set, 0, 0), 3);
    // Asking for a track the set does not have yields length 0 instead of reading past the single
    // track.
    EXPECT_EQ(RyBlendAnimGetLength(&set, 1, 0), 0);
    struct Case {
        float time;
        float w;
        float first, second;
    };
    // The fraction of the time moves the weight toward the next key. At 0.5 that is halfway from
    // 0.25 to 0.5, so 0.375. At 1.5 the next key starts from index 4 and not 1, so its weight
    // would belong to another pair; the current weight 0.5 moves toward 1 instead and gives 0.75.
    // At 2.5 nothing follows the last key, so 0.75 stands.
    const Case cases[] = {
        {0.0f, 0.25f, 1, 1},                        // on a key: {w, 1 - w, first, first}
        {0.5f, 0.25f + (0.5f - 0.25f) * 0.5f, 1, 2}, // next key shares the first index
        {1.5f, 0.5f + 0.5f * 0.5f, 1, 3},            // it does not: toward 1
        {2.5f, 0.75f + (0.75f - 0.75f) * 0.5f, 4, 5}, // the last key looks at itself
    };
    for (const Case& c : cases) {
        // The result packs the two weights first and the two indices after them, as floats. The
        // weights add up to 1, and exactly on a key both index slots carry the first index.
        float q[4];
        EXPECT_EQ(RyBlendAnimSample(&set, 0, 0, c.time, q), 1);
        EXPECT_FLOAT_EQ(q[0], c.w) << c.time;
        EXPECT_FLOAT_EQ(q[1], 1.0f - c.w) << c.time;
        EXPECT_EQ(q[2], c.first) << c.time;
        EXPECT_EQ(q[3], c.second) << c.time;
    }
}

// ---------------------------------------------------------------------------
// A hand-built block with specials and materials.

struct SubmitTest : ::testing::Test {
    FrameMemory memory;
    MaterialPool pool;
    RYMTL* mtl[3] = {};
    RyDListCmd items[8] = {};
    uint8_t geometry[4][16] = {};
    uint32_t materialIndices[2] = {0, 1};
    // Entries name the geometry item, at an odd index; the matrix item belonging to it is the one
    // just before. Index 1 therefore means the pair 0 and 1, and index 3 the pair 2 and 3.
    uint32_t itemIndices[2] = {1, 3};
    RySceneLevel levels[3] = {};
    uint8_t instanceFlags[4] = {RY_INST_PRESENT, RY_INST_PRESENT, RY_INST_PRESENT, RY_INST_PRESENT};
    float fadePairs[4][2] = {};
    RYMTL* materials[3] = {};
    RySceneGeometry block = {};
    RySceneRecord record = {};
    // The scene is just a distinct address that RySceneRecordBind ties to the record; no scene
    // object lies behind it. Only the address of sceneTag is taken, so it does not matter that
    // sceneTag is initialised after this member.
    RyGScene* scene = reinterpret_cast<RyGScene*>(&sceneTag);
    int sceneTag = 0;
    RySpecial special = {};
    RyHSpecial handle = {};
    float thresholds[2] = {0, 0};

    void SetUp() override
    {
        RyRenderStateEmitReset(); // the frame memory is handed out again
        ryRenderState.serial = 1;  // a render state that has seen changes
        RyDListFrameReset();
        for (int i = 0; i < 3; ++i) {
            // The materials differ in their last argument and are updated one by one; their list
            // records are expected only after RyDListProcessQueues has run below.
            mtl[i] = RyMtlCreate(1, 0, 1, uint16_t(i));
            RyMtlUpdate(mtl[i]);
            materials[i] = mtl[i];
        }
        RyDListProcessQueues();
        // Own() dereferences these records without a check, so set-up stops here if one was not
        // made.
        for (int i = 0; i < 3; ++i) ASSERT_NE(mtl[i]->dlistRecord, nullptr);
        // Items come in pairs: the matrix item, then the geometry item.
        for (int i = 0; i < 4; ++i) {
            items[2 * i] = {RY_DL_MATRIX, 3, 0, 0, 0};
            // The value field carries the pair number and the operand the matching geometry
            // buffer, which lets tests recognise a copied item: items[3] has value 1 and points at
            // geometry[1].
            items[2 * i + 1] = {179, 3, 0, uint32_t(i), RyDListOperand(geometry[i])};
        }
        // Level 0 has two entries, material 0 with item 1 and material 1 with item 3. Level 1
        // starts one element further into the same arrays, so it holds just the second of these.
        // Level 2 is empty.
        levels[0] = {2, 0, materialIndices, itemIndices};
        levels[1] = {1, 0, materialIndices + 1, itemIndices + 1};
        levels[2] = {0, 0, nullptr, nullptr};
        SetSceneBlock(block, record, items, levels, instanceFlags, materials);
        ASSERT_TRUE(RySceneRecordBind(scene, &record));
        SetSpecialAtLevel(special, levels, thresholds);
        handle = {scene, &special};
        ResetSubmitState();
    }
    void TearDown() override
    {
        // The bound record is a member of the fixture, so the binding has to go before the fixture
        // is destroyed.
        RySceneRecordBind(scene, nullptr);
        ClearSubmitState();
        RyEngineSettings.shadowsEnabled = 0;
        RyEngineSettings.shadowMethod = 0;
    }
    // Returns a copy of the list as it stands now. A test that submits again has to call it again
    // to see the new commands.
    std::vector<RyDListCmd> Own(int i) const { return Commands(mtl[i]->dlistRecord->dyn_list); }
    static std::vector<uint8_t> Opcodes(const std::vector<RyDListCmd>& cmds)
    {
        std::vector<uint8_t> out;
        for (const RyDListCmd& c : cmds) out.push_back(c.opcode);
        return out;
    }
    static size_t CountOf(const std::vector<RyDListCmd>& cmds, uint8_t opcode)
    {
        size_t n = 0;
        for (const RyDListCmd& c : cmds) n += c.opcode == opcode;
        return n;
    }
    // Moves the camera along z and leaves its rotation alone. The callers submit with a null world
    // matrix and expect the object at the origin, so z is the distance and z * z the d2 compared
    // with thresholds.
    void PlaceCamera(float z)
    {
        ryFrameState.currentCamera.world[12] = 0.0f;
        ryFrameState.currentCamera.world[13] = 0.0f;
        ryFrameState.currentCamera.world[14] = z;
    }
};

TEST_F(SubmitTest, EachItemGoesToItsMaterialWithItsMatrixRecord)
{
    // The input matrix keeps its translation in elements 12 to 14, while the recorded one is
    // transposed and has it in 3, 7 and 11. Three different values make a swapped axis show up.
    float world[16];
    std::memcpy(world, RyMtxIdentity, sizeof world);
    world[12] = 5.0f, world[13] = 6.0f, world[14] = 7.0f;
    EXPECT_EQ(RySpecialSubmit(&handle, world, 0, nullptr, nullptr, nullptr, nullptr), 1u);

    for (int i = 0; i < 2; ++i) {
        const std::vector<RyDListCmd> cmds = Own(i);
        ASSERT_GE(cmds.size(), 2u) << i;
        EXPECT_EQ(CountOf(cmds, RY_DL_MATERIAL), 0u) << "own lists are bound by their material";
        // State commands may come first in the list, so the pair is read from its end: matrix
        // second to last, geometry item last.
        const RyDListCmd& matrixCmd = cmds[cmds.size() - 2];
        const RyDListCmd& item = cmds.back();
        EXPECT_EQ(matrixCmd.opcode, RY_DL_MATRIX);
        EXPECT_EQ(matrixCmd.kind, 3);
        EXPECT_EQ(item.opcode, 179);
        EXPECT_EQ(item.kind, 3);
        // Halving the item index gives the pair number: 1 / 2 = 0 and 3 / 2 = 1.
        EXPECT_EQ(item.operand, RyDListOperand(geometry[itemIndices[i] / 2]));
        const float* record = RyDListOperandPtr<const float>(matrixCmd.operand);
        // The record must start on a 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
        EXPECT_FLOAT_EQ(record[3], 5.0f) << "transposed: translation in the fourth column";
        EXPECT_FLOAT_EQ(record[7], 6.0f);
        EXPECT_FLOAT_EQ(record[11], 7.0f);
        // In a plain affine matrix this element is 1 anyway, so an opaque draw cannot tell the two
        // meanings apart. The distance fade test reads 0.5 from the same element.
        EXPECT_FLOAT_EQ(record[15], 1.0f) << "opacity";
        // A second matrix follows 16 floats into the record. No previous matrix was passed, so the
        // current one fills it.
        EXPECT_FLOAT_EQ(record[16 + 3], 5.0f) << "the world matrix again as the previous one";
        RYDLISTSET* set = mtl[i]->dlistRecord->set;
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->flags & RY_DLSET_RECORDED);
        const int32_t slot = mtl[i]->dlistRecord->slot;
        // The drawn flags are packed 32 to a word: the upper bits of the slot choose the word and
        // the lower five the bit. Slot 37, for example, is bit 5 of word 1.
        EXPECT_TRUE(set->drawn[slot >> 5] & (1u << (slot & 31)));
    }
    // No entry of level 0 names material 2, so its list must stay untouched.
    EXPECT_TRUE(Own(2).empty());
}

TEST_F(SubmitTest, OnlyChangedStateGroupsPrecedeTheItems)
{
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    const size_t first = Own(0).size();
    ASSERT_GE(first, 2u);
    // The last two commands are the matrix and the item; whatever precedes them on the first
    // submission has to be one of the known state commands.
    for (size_t i = 0; i + 2 < first; ++i) {
        const uint8_t op = Own(0)[i].opcode;
        EXPECT_TRUE(op == 148 || op == 154 || op == 165 || op == 166 || op == 171 || op == 169 || op == 177)
            << "state command " << int(op);
    }
    // Nothing changed: the next submission appends only its matrix and item.
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    std::vector<RyDListCmd> cmds = Own(0);
    ASSERT_EQ(cmds.size(), first + 2);
    EXPECT_EQ(Opcodes({cmds.end() - 2, cmds.end()}), (std::vector<uint8_t>{RY_DL_MATRIX, 179}));
    // A lighting change: its group's command, then the matrix and item.
    ++ryRenderState.serial;
    // The overall serial and the counter of one group are raised together, as for a real change of
    // the lights. Just that group's command 148 is added, which makes first + 2 from before plus
    // 3, or first + 5.
    ++ryRenderState.counters[RY_RS_LIGHTS];
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    cmds = Own(0);
    ASSERT_EQ(cmds.size(), first + 5);
    EXPECT_EQ(Opcodes({cmds.end() - 3, cmds.end()}), (std::vector<uint8_t>{148, RY_DL_MATRIX, 179}));
}

TEST_F(SubmitTest, RemapTableOverrideAndGroupCommandsChooseWhatIsAppended)
{
    // The table is a local array handed over by pointer, so the remap is switched off again
    // further down, before the function returns.
    RYMTL* table[256] = {};
    table[1] = mtl[2];
    // The material's slot number selects the table entry, so what material 0 would draw is
    // recorded in the list of material 2.
    mtl[0]->remapSlot = 1;
    const int on = 1;
    RySetRenderParams2(&on, table);
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Own(0).empty()) << "remapped";
    EXPECT_EQ(CountOf(Own(2), 179), 1u);
    table[1] = nullptr; // an empty entry keeps the material
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CountOf(Own(0), 179), 1u);
    RySetRenderParams2(nullptr, nullptr);
    mtl[0]->remapSlot = 0;

    RySetRenderParams3(mtl[2]);
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    // One item is left from the remapped draw above, and the override adds both entries of the
    // level: 1 + 2 = 3.
    EXPECT_EQ(CountOf(Own(2), 179), 3u) << "the override takes both items";
    RySetRenderParams3(nullptr);

    // Group commands: level group 3 copies item 3 once per run of the group.
    // The scene's items are its material set's stored commands.
    RYDLISTSET* set = mtl[1]->dlistRecord->set;
    ASSERT_NE(set, nullptr);
    // The material set's command array is swapped for the fixture's items, so that a group number
    // can be looked up there. The old pointer and count return at the end, since the set must not
    // keep pointing into the fixture.
    RyDListCmd* savedCommands = set->commands;
    const int32_t savedCount = set->commandCount;
    set->commands = items;
    set->commandCount = 8;
    RyMtlSetFlag(mtl[1]->desc, 2, true);
    // The group number sits above bit 0 of the level id. Bit 0 is separate: other tests set it to
    // have the object lit by the light sets.
    levels[0].id = 3 << 1;
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    std::vector<RyDListCmd> cmds = Own(1);
    size_t copies = 0;
    // A copied group item keeps its value field, 1 for items[3]. The items that the earlier
    // submissions appended to this list are not counted by this condition, and the second
    // submission must not add another copy.
    for (const RyDListCmd& c : cmds) copies += c.opcode == 179 && c.value == 1;
    EXPECT_EQ(copies, 1u) << "the group's own item, copied once";
    RyMtlSetFlag(mtl[1]->desc, 24, true);
    // The level moves on to group 5, since group 3 has been copied already and would not be
    // written again.
    levels[0].id = 5 << 1;
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CountOf(Own(1), RY_DL_TABLE_ENTRY), 1u) << "written as opcode 175";
    set->commands = savedCommands;
    set->commandCount = savedCount;
}

TEST_F(SubmitTest, TheOccluderIsPreparedOnFirstUseAndCountsItsTests)
{
    RyOccluderSet set = {};
    // The tested set is swapped for a local one. The global pointer must be put back before the
    // test returns, or it would refer to a dead stack object.
    RyOccluderSet* const saved = RyOccluderTested;
    RyOccluderTested = &set;
    // Both switches have to be on for the occlusion test to run. Turning off just the second one
    // below leaves the counter at 1, although the object is submitted again.
    ryOcclusionEnabled[0] = ryOcclusionEnabled[1] = 1;
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(set.prepared, 1);
    EXPECT_EQ(ryRndrSubmit.occlusionTested, 1u);
    EXPECT_EQ(ryRndrSubmit.occlusionHidden, 0u) << "no occluders: nothing hidden";
    ryOcclusionEnabled[1] = 0;
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ryRndrSubmit.occlusionTested, 1u) << "one switch off: no test";
    ryOcclusionEnabled[0] = 0;
    RyOccluderTested = saved;
}

TEST_F(SubmitTest, LevelOfDetailPicksTheEntryAndAMissingListIsMade)
{
    // With thresholds 100 and 25, a d2 of 50 lies below the first and not below the second, so
    // level 1 is chosen. Its single entry uses material 1, which is why the list of material 0
    // stays empty.
    thresholds[0] = 100.0f;
    thresholds[1] = 25.0f;
    special.levelDistances.count = 2;
    PlaceCamera(std::sqrt(50.0f));  // d2 50: level 1, one item of material 1
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_TRUE(Own(0).empty());
    EXPECT_EQ(CountOf(Own(1), 179), 1u);

    // A special without a list gets one from its arena and draws level 0.
    RySpecial bare = special;
    // The copy shares everything with the original except its distance list, which is emptied so
    // that the submission has to build one.
    bare.levelDistances = RyArenaArray<float>{};
    RyHSpecial h = {scene, &bare};
    EXPECT_EQ(RySpecialSubmit(&h, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    ASSERT_NE(bare.levelDistances.data, nullptr);
    EXPECT_EQ(bare.levelDistances.count, 1u);
    // Room is made for two distances but one is stored, a 0. Since a first threshold of 0 always
    // selects level 0, the camera at d2 50 no longer matters, and material 0 gets its item.
    EXPECT_EQ(bare.levelDistances.capacity, 2u);
    EXPECT_EQ(bare.levelDistances.data[0], 0.0f);
    EXPECT_EQ(CountOf(Own(0), 179), 1u);
}

TEST_F(SubmitTest, DistanceFadeWritesTheOpacityAndZeroDrawsNothing)
{
    // The fade needs both the instance flag and the block's table of pairs; the pair is found by
    // the instance, here the first.
    instanceFlags[0] = RY_INST_PRESENT | RY_INST_FADE;
    fadePairs[0][0] = 10.0f;
    fadePairs[0][1] = 20.0f;
    block.fadePairs = fadePairs;

    // At 25 the object is beyond the far distance 20, so its opacity is 0. The submission then
    // reports 0 and records nothing, not even state commands.
    PlaceCamera(25.0f);
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(Own(0).empty());

    // Just inside the far distance the opacity is about 0.001 / 10 = 0.0001. However faint, it
    // must still be drawn and must not be rounded down to nothing.
    PlaceCamera(20.0f - 1e-3f);
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    std::vector<RyDListCmd> cmds = Own(0);
    ASSERT_GE(cmds.size(), 2u);
    const float* faint = RyDListOperandPtr<const float>(cmds[cmds.size() - 2].operand);
    EXPECT_GT(faint[15], 0.0f);
    EXPECT_LT(faint[15], 1e-3f);

    PlaceCamera(15.0f);
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    cmds = Own(0);
    // (20 - 15) / (20 - 10) = 0.5, stored in the element that an opaque draw fills with 1.
    EXPECT_FLOAT_EQ(RyDListOperandPtr<const float>(cmds[cmds.size() - 2].operand)[15], 0.5f);
}

TEST_F(SubmitTest, HiddenOrOutOfViewObjectsAppendNothing)
{
    // An override of 0 makes the view test answer that the object is out of view, wherever the
    // camera is. It goes back to 1 before the next check, so that the second refusal can come only
    // from the hidden flag.
    ryRndrSubmit.clipOverride = 0;
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
    ryRndrSubmit.clipOverride = 1;
    instanceFlags[0] = RY_INST_PRESENT | RY_INST_HIDDEN;
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(Own(0).empty());
    EXPECT_TRUE(Own(1).empty());

    // A handle without a scene and a null handle are both accepted and draw nothing.
    RyHSpecial none = {nullptr, &special};
    EXPECT_EQ(RySpecialDraw(&none, nullptr, nullptr), 0);
    EXPECT_EQ(RySpecialDraw(nullptr, nullptr, nullptr), 0);
    // An opacity of 0 or below ends the faded draw before anything is recorded.
    EXPECT_EQ(RySpecialDrawFaded(&handle, nullptr, 0.0f, nullptr), 0);
    EXPECT_EQ(RySpecialDrawFaded(&handle, nullptr, -1.0f, nullptr), 0);
    EXPECT_TRUE(Own(0).empty());
}

TEST_F(SubmitTest, BadIndicesInTheLevelAreSkipped)
{
    // Entry 1 names material 7 and entry 2 names item 99 of 8, so just entry 0 can be drawn. The
    // submission still returns 1, because the result speaks for the object and not for the number
    // of its items.
    uint32_t badMaterials[3] = {0, 7, 0};
    uint32_t badItems[3] = {1, 1, 99};
    levels[0] = {3, 0, badMaterials, badItems};
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(CountOf(Own(0), 179), 1u);
    // A level table that points past the block's entries draws nothing.
    special.levelPtr = levels + 3;
    // The pointer now stands one past the last level. The count stays at the 1 left by the first
    // submission, while the object itself again counts as submitted.
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(CountOf(Own(0), 179), 1u);
}

TEST_F(SubmitTest, ACaptureNodeBindsEachMaterialOnce)
{
    // Both entries use material 0, so the second item follows without another bind. Binds are
    // needed at all because a capture node mixes materials in one list, whereas a material's own
    // list implies its material.
    uint32_t same[2] = {0, 0};
    levels[0] = {2, 0, same, itemIndices};
    RyRenderAllocNode();
    ASSERT_NE(ryDListPrivateCurrent, nullptr);
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    const std::vector<RyDListCmd> cmds = Commands(ryDListPrivateCurrent->list);
    EXPECT_EQ(CountOf(cmds, RY_DL_MATERIAL), 1u);
    EXPECT_EQ(CountOf(cmds, RY_DL_MATRIX), 2u);
    EXPECT_EQ(CountOf(cmds, 179), 2u);
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.front().opcode, RY_DL_MATERIAL);
    EXPECT_EQ(cmds.front().operand, RyDListOperand(mtl[0]));
    EXPECT_TRUE(Own(0).empty()) << "the node takes the items instead of the material's own list";
    RyRenderResetCounter();
}

TEST_F(SubmitTest, FadedDrawSetsTheFadeOnlyForTheDraw)
{
    // The light-set hook runs inside the draw: it sees the render state's fade.
    struct Spy : RyLightSetParams {
        // Records what the fade looks like from within a draw. Checking the globals afterwards
        // could not show it, because the draw has switched the fade off again by then.
        int calls = 0;
        uint32_t active = 0;
        float alpha = 0.0f;
        void Hook(const float*, RyObjectLighting*) override
        {
            ++calls;
            active = ryRenderStateFade.active;
            alpha = ryRenderStateFade.alpha;
        }
    } spy;
    // The hook is reached only through the light sets, so they are enabled, the level is marked as
    // lit and the flag byte is set to 1. The old flag byte is kept for the end of the test.
    ryLightSets.enabled = 1;
    ryLightSets.hasSets = 1;
    ryLightSets.override = &spy;
    levels[0].id = 1; // lit by the light sets
    const uint8_t savedFlag = RyRenderSetFlagByte(1);

    const RyRenderFade before = ryRenderOptions;
    const uint16_t serial = ryRenderFadeSerial;
    // At full opacity the call takes the plain path. The serial and the whole options record stay
    // as they were, so no needless state change is caused for later draws.
    EXPECT_EQ(RySpecialDrawFaded(&handle, nullptr, 1.0f, nullptr), 1);
    EXPECT_EQ(ryRenderFadeSerial, serial);
    EXPECT_EQ(std::memcmp(&before, &ryRenderOptions, sizeof before), 0);
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(spy.active, 0u);

    // At 0.5 the hook sees an active fade. Afterwards the active field and flag bit 0 are cleared,
    // but the alpha keeps its 0.5: code that reads the alpha has to check the active field first.
    EXPECT_EQ(PlaceableInstance_Draw(&handle, nullptr, 0.5f), 1);
    EXPECT_EQ(spy.calls, 2);
    EXPECT_EQ(spy.active, 1u);
    EXPECT_FLOAT_EQ(spy.alpha, 0.5f);
    EXPECT_EQ(ryRenderOptions.active, 0u);
    EXPECT_EQ(ryRenderOptions.flags & 1u, 0u);
    EXPECT_FLOAT_EQ(ryRenderOptions.alpha, 0.5f);
    EXPECT_EQ(ryRenderStateFade.active, 0u);
    RyRenderSetFlagByte(savedFlag);
}

// The tint the draws of a list see at each item: the last fade (165) command
// before it, read as the handler reads it; -1 before any.
std::vector<float> TintAlphasAtItems(const std::vector<RyDListCmd>& cmds)
{
    std::vector<float> out;
    // The value carries over from item to item, since a tint stays in force until the next fade
    // command. Starting at -1 exposes an item that no fade command precedes.
    float alpha = -1.0f;
    for (const RyDListCmd& c : cmds) {
        if (c.opcode == 165) {
            const auto* tint = RyDListOperandPtr<const RyTintRecord>(c.operand);
            // The bytes of the field are copied, because it holds the bit pattern of a float; a
            // conversion of its value would give another number. The three fields after it must
            // stay 1, so the fade changes the alpha alone.
            std::memcpy(&alpha, &tint->b, sizeof alpha);
            EXPECT_EQ(tint->c, 1.0f);
            EXPECT_EQ(tint->d, 1.0f);
            EXPECT_EQ(tint->e, 1.0f);
        }
        if (c.opcode == 179)
            out.push_back(alpha);
    }
    return out;
}

TEST_F(SubmitTest, EachItemIsPrecededByTheFadeInForceAtItsDraw)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        const char* name;
        // Each case runs its draws itself and lists the alphas expected at material 0, one for
        // each draw since a level 0 draw gives that material one item.
        std::function<void()> draw;
        std::vector<float> alphas; // at the first material's items, in order
    };
    const Case cases[] = {
        {"plain", [&] { RySpecialDraw(&handle, identity, nullptr); }, {1.0f}},
        {"faded, then plain",
         [&] {
             RySpecialDrawFaded(&handle, identity, 0.5f, nullptr);
             RySpecialDraw(&handle, identity, nullptr);
         },
         {0.5f, 1.0f}},
        {"at 1.0 and above: no fade", [&] { RySpecialDrawFaded(&handle, identity, 1.0f, nullptr); }, {1.0f}},
        // An override's own tint command comes first; the fade's follows it.
        {"faded inside an override",
         [&] {
             RyRndrBeginOverride(0);
             RySpecialDrawFaded(&handle, identity, 0.25f, nullptr);
             RyRndrEndOverride();
             RySpecialDraw(&handle, identity, nullptr);
         },
         {0.25f, 1.0f}},
        {"a fade set for the draw", [&] {
             // The fade is turned off with an alpha of 0, yet the next item must see 1.0: an
             // inactive fade means opaque, whatever alpha is stored with it.
             RySetRenderParams(1, 0.75f);
             RySpecialDraw(&handle, identity, nullptr);
             RySetRenderParams(0, 0.0f);
             RySpecialDraw(&handle, identity, nullptr);
         },
         {0.75f, 1.0f}},
    };
    // The cases run on in one list: each reads the tints at its own items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        // The list keeps growing through the cases, so just the tail is compared. After the first
        // two cases it holds 1.0, 0.5, 1.0, and the second case looks at the last two. This also
        // checks that a fade left by one case does not leak into the next.
        const std::vector<float> all = TintAlphasAtItems(Own(0));
        ASSERT_GE(all.size(), c.alphas.size());
        EXPECT_EQ(std::vector<float>(all.end() - ptrdiff_t(c.alphas.size()), all.end()), c.alphas);
        EXPECT_EQ(ryRenderStateFade.active, 0u);
    }
}

// The contribution a light entry of the first kind makes in the tests.
float gAmbientAdd[4];
int gAccumulateCalls = 0;
// Takes the place of the accumulate function for one kind of light. It adds to the ambient, the
// last pointer, and leaves the three directional colours alone. The return value 1 reports that
// the light contributed.
int AddAmbient(const void*, const float*, float*, float*, float*, float* ambient)
{
    ++gAccumulateCalls;
    for (int i = 0; i < 4; ++i) ambient[i] += gAmbientAdd[i];
    return 1;
}
// Reports 0, meaning that this light added nothing at the point.
int AddNothing(const void*, const float*, float*, float*, float*, float*) { return 0; }

struct LightingScope {
    RyLightAccumulateFn saved[3];
    // Replaces all three accumulate functions for the lifetime of the object, the first by the
    // given one. The destructor puts them back, also when a failed assertion leaves the test
    // early, so the entry bytes below are never read as a real light.
    LightingScope(RyLightAccumulateFn first)
    {
        std::memcpy(saved, ryLightAccumulate, sizeof saved);
        ryLightAccumulate[0] = first;
        ryLightAccumulate[1] = AddNothing;
        ryLightAccumulate[2] = AddNothing;
    }
    ~LightingScope() { std::memcpy(ryLightAccumulate, saved, sizeof saved); }
};

TEST_F(SubmitTest, LitObjectsPushTheirLightingAndRestoreItAfterwards)
{
    LightingScope scope(AddAmbient);
    uint8_t entry[164] = {};
    RyLightList list = {{entry, nullptr, nullptr}, {1, 0, 0}};
    ryLightSets.enabled = 1;
    ryLightSets.hasSets = 1;
    ryLightSets.lastSet = 0;
    ryLightSets.sets[0] = {1, &list};
    // Shaping is off so that the ambient is not reworked on its way to the list.
    ryLightSets.noShaping = 1;
    gAmbientAdd[0] = 0.25f, gAmbientAdd[1] = gAmbientAdd[2] = gAmbientAdd[3] = 0.0f;
    levels[0].id = 1;
    const uint8_t savedFlag = RyRenderSetFlagByte(1);
    // Written straight into the render state, past the lighting stack. The pop after the draw
    // brings back the saved lighting record, so the value ends at 0 and not at this 0.125 or at
    // the light's own contribution.
    ryRenderState.ambient[0] = 0.125f;
    const uint16_t lights = ryRenderState.counters[RY_RS_LIGHTS];

    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(RyLightingDepth(), 0);
    EXPECT_FLOAT_EQ(ryRenderState.ambient[0], 0.0f) << "the saved lighting state comes back";
    // The subtraction is done in int, so the cast brings it back to the counter's 16 bits and the
    // difference holds across a wrap: from 65535 to 1 is still 2.
    EXPECT_EQ(uint16_t(ryRenderState.counters[RY_RS_LIGHTS] - lights), 2u) << "applied, then popped";
    // The pushed lighting reached the list as a state change before the items.
    EXPECT_GE(Own(0).size(), 3u);

    // Objects marked unlit leave the lighting alone.
    special.flags |= 1u << 25;
    // The light sets are still on and the level is still marked as lit; bit 25 of the object's
    // flags alone must prevent both the push and the pop, so the counter does not move.
    const uint16_t after = ryRenderState.counters[RY_RS_LIGHTS];
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ryRenderState.counters[RY_RS_LIGHTS], after);
    RyRenderSetFlagByte(savedFlag);
}

TEST_F(SubmitTest, ABlendAnimationIsSetForTheDrawAndClearedAfterIt)
{
    // The weight 128 of 256 becomes 0.5, and the keys start at index 2. Both values are looked for
    // in the recorded colour block below.
    const RyBlendKey keys[2] = {{2, 3, 128, 0}, {2, 4, 128, 0}};
    const RyBlendChannel channel = {keys, 2};
    const RyBlendTrack track = {&channel, 1};
    const RyBlendAnimSet set = {&track, 1};
    block.blendAnims = &set;
    RyAnimLocator locator = {};
    // Animation numbers in the locator count from 1, so 1 selects track 0. The track is two keys
    // long, and time 2.0 therefore starts over at key 0.
    locator.word0 = 1;     // animation 1: track 0
    locator.time = 2.0f;   // wraps to key 0
    special.linkPtr = &locator;
    const uint16_t colours = ryRenderState.counters[RY_RS_COLOURS];
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    // One change sets the blend before the items and one clears it after them.
    EXPECT_EQ(uint16_t(ryRenderState.counters[RY_RS_COLOURS] - colours), 2u);
    const std::vector<RyDListCmd> cmds = Own(0);
    size_t blends = 0;
    for (const RyDListCmd& c : cmds)
        if (c.opcode == RY_DL_COLOURS) {
            ++blends;
            const auto* b = RyDListOperandPtr<const RyColourBlock>(c.operand);
            EXPECT_FLOAT_EQ(b->colour[0][0], 0.5f);
            EXPECT_FLOAT_EQ(b->colour[0][2], 2.0f);
        }
    // The clearing changes the state but is not recorded by this draw. It would reach the list
    // with the next submission.
    EXPECT_EQ(blends, 1u);
    for (float f : ryColourBlock.colour[0]) EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(ryRenderState.colourBlockCopy, nullptr);
}

// ---------------------------------------------------------------------------
// Shadow splits: a light whose two splits are the slabs x in [0, 10] and [10, 20].

struct ShadowTest : SubmitTest {
    RyDynamicLight light;
    RyShadowCascade splits[2] = {};
    // Each plane is {a, b, c, d}, with the inside where ax + by + cz + d is not negative. {1, 0,
    // 0, 0} and {-1, 0, 0, 10} enclose x from 0 to 10, the other pair 10 to 20. Nothing limits y
    // and z.
    float planes[2][2][4] = {{{1, 0, 0, 0}, {-1, 0, 0, 10}}, {{1, 0, 0, -10}, {-1, 0, 0, 20}}};

    void SetUp() override
    {
        SubmitTest::SetUp();
        light.type = 2;
        light.shadowMode = 1;
        light.specialsShadows = 1;
        light.terrainShadows = 1;
        for (int s = 0; s < 2; ++s) {
            splits[s].planes = planes[s];
            splits[s].outerPlaneCount = 2;
            splits[s].innerPlaneCount = 0;
            ResetBounds(s);
        }
        light.cascades[0] = splits;
        light.cascadeCounts[0] = 2;
        light.cascadeListCounts[0] = 2;
        // This plane evaluates to -1 everywhere, so no box lies in front of it and none is
        // rejected until a test installs a real plane.
        const float noPlane[4] = {0, 0, 0, -1};
        std::memcpy(light.depthPlanes[0], noPlane, sizeof noPlane);
        ryViewTable[0].lights[0] = &light;
        ryViewTable[0].lightCountCopy = 1;
        RyEngineSettings.shadowsEnabled = 1;
        RyEngineSettings.shadowMethod = 2;
    }
    void TearDown() override
    {
        // The splits are an array of the fixture that the light merely points to, so the pointer
        // is taken out before the light is destroyed.
        light.cascades[0] = nullptr;
        SubmitTest::TearDown();
    }
    void ResetBounds(int s)
    {
        // The bounds start inside out, with the minimum far above the maximum, so the first box
        // that touches a split replaces both ends.
        for (int j = 0; j < 3; ++j) splits[s].casterMin[j] = 1e9f, splits[s].casterMax[j] = -1e9f;
    }
    // Runs the split test on a box given by its x and z ranges, with y fixed to -1 to 1. Bit s of
    // the result stands for split s. The odd start value makes a call that leaves the mask
    // unwritten fail the comparison.
    uint32_t Mask(float x0, float x1, float z0 = -1, float z1 = 1)
    {
        const float lo[4] = {x0, -1, z0, 1}, hi[4] = {x1, 1, z1, 1};
        uint32_t mask = 0xDEAD;
        RyShadowLightTestBox(&mask, &light, lo, hi, 1);
        return mask;
    }
};

TEST_F(ShadowTest, ABoxMarksTheSplitsItTouchesAndWidensTheirBounds)
{
    EXPECT_EQ(Mask(2, 4), 1u);
    EXPECT_FLOAT_EQ(splits[0].casterMin[0], 2.0f);
    EXPECT_FLOAT_EQ(splits[0].casterMax[0], 4.0f);
    EXPECT_FLOAT_EQ(splits[1].casterMin[0], 1e9f) << "a box wholly inside split 0 leaves split 1";
    // The box crosses the border at 10, so bits 0 and 1 are set: 1 + 2 = 3. Each split takes in
    // the whole box and not just its own part: split 0 now reaches 12, beyond its slab, and split
    // 1 starts at 8.
    EXPECT_EQ(Mask(8, 12), 3u);
    EXPECT_FLOAT_EQ(splits[0].casterMax[0], 12.0f);
    EXPECT_FLOAT_EQ(splits[1].casterMin[0], 8.0f);
    EXPECT_FLOAT_EQ(splits[1].casterMax[3], 1.0f);
    // From 30 to 40 the box lies beyond both slabs, and no bit is set.
    EXPECT_EQ(Mask(30, 40), 0u);
    // Reversed corners are the same box.
    EXPECT_EQ(Mask(4, 2), 1u);

    RyEngineSettings.shadowMethod = 1;
    EXPECT_EQ(Mask(2, 4), 0u) << "only the split mode is handled";
}

TEST_F(ShadowTest, TheLightPlaneRejectsBoxesWhollyInFrontOfIt)
{
    // The plane's value is z - 10. For z from 11 to 12 it is positive at every corner and the box
    // is dropped; from 9 to 12 the near corners give -1, which is enough to keep it.
    const float plane[4] = {0, 0, 1, -10};
    std::memcpy(light.depthPlanes[0], plane, sizeof plane);
    EXPECT_EQ(Mask(2, 4, 11, 12), 0u);
    EXPECT_EQ(Mask(2, 4, 9, 12), 1u);
}

TEST_F(ShadowTest, TheViewTestIsCachedUntilReset)
{
    // Box a lies in split 0 and box b beyond both splits. The last argument of the test decides: 1
    // computes a fresh answer, 0 accepts the stored one. That is why b first gets a's mask and
    // then 0.
    const float a0[3] = {2, -1, -1}, a1[3] = {4, 1, 1};
    const float b0[3] = {30, -1, -1}, b1[3] = {40, 1, 1};
    EXPECT_EQ(RyShadowTestBox(a0, a1, nullptr, 1), 1u);
    EXPECT_EQ(ryViewLightMasks[0].masks[0], 1u);
    EXPECT_EQ(RyShadowTestBox(b0, b1, nullptr, 0), 1u) << "cached answer for another box";
    EXPECT_EQ(RyShadowTestBox(b0, b1, nullptr, 1), 0u);
    // A matrix moves the box before the test.
    float world[16];
    std::memcpy(world, RyMtxIdentity, sizeof world);
    // The shift turns x from 30 to 40 into -3 to 7, which overlaps split 0 and ends short of split
    // 1.
    world[12] = -33.0f;
    EXPECT_EQ(RyShadowTestBox(b0, b1, world, 1), 1u);
    EXPECT_EQ(ryViewLightMasks[0].masks[0], 1u);
    // With no lights in the view the answer is 0, and it is stored as a valid one: the set mark is
    // still raised.
    ryViewTable[0].lightCountCopy = 0;
    EXPECT_EQ(RyShadowTestBox(a0, a1, nullptr, 1), 0u);
    EXPECT_EQ(ryViewLightMasks[0].set, 1);
}

TEST_F(ShadowTest, AnObjectOutOfViewStillFeedsTheSplitItCastsInto)
{
    // Bit 0x20 marks the instance as a shadow caster. The view test is forced to fail below, so
    // whatever arrives in the splits comes from the shadow path alone.
    instanceFlags[0] = RY_INST_PRESENT | 0x20;
    std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
    special.matrix.m[3][0] = 3.0f; // x in [2, 4]: split 0
    ryRndrSubmit.clipOverride = 0;
    EXPECT_EQ(RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(Own(0).empty());
    const std::vector<RyDListCmd> split0 = Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]);
    // A caster list can hold several materials, so each of the two items brings its own bind,
    // unlike in the materials' own lists.
    EXPECT_EQ(CountOf(split0, RY_DL_MATERIAL), 2u);
    EXPECT_EQ(CountOf(split0, 179), 2u);
    EXPECT_TRUE(Commands(splits[1].casters[0]).empty());
    EXPECT_TRUE(Commands(splits[1].casters[1]).empty());
    EXPECT_EQ(ryViewLightMasks[0].set, 0) << "the cache lives for one submission";

    // A material that casts no shadow stays out of the splits.
    RyMtlSetFlag(mtl[1]->desc, 39, true);
    // The second submission adds the entry of material 0 only, so the binds grow from 2 to 3 and
    // not to 4.
    RySpecialSubmit(&handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CountOf(Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]), RY_DL_MATERIAL), 3u);
}

TEST_F(ShadowTest, SceneInstancesFeedTheSplitsAndTheirRangeIsKept)
{
    // The first column places the instances: x around 3 falls into split 0 and x around 15 into
    // split 1.
    float boxes[4][8] = {{3, 0, 0, 1, 1, 1, 1, 0}, {15, 0, 0, 1, 1, 1, 1, 0}, {3, 0, 0, 1, 1, 1, 1, 0}};
    float flat[4] = {0, 0, 0};
    // There is one level for each instance, and the thresholds are all 0, so distance plays no
    // part in what is cast.
    RySceneLevel flatLevels[3] = {{1, 0, materialIndices, itemIndices},
                                  {1, 0, materialIndices + 1, itemIndices + 1},
                                  {1, 0, materialIndices, itemIndices}};
    block.levels = flatLevels;
    block.levelCount = 3;
    block.thresholds = flat;
    block.boxes = boxes;
    block.instanceCount = 3;
    instanceFlags[0] = RY_INST_PRESENT | RY_INST_HIDDEN; // hidden but a caster
    instanceFlags[1] = 0x20;                             // caster without bit 0
    instanceFlags[2] = RY_INST_PRESENT;                  // not a caster
    RyShadowAddSceneInstances(&light, &block);
    const std::vector<RyDListCmd> split0 = Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]);
    // One bind, one matrix and one geometry item, all from instance 0. The matrix is the scene's
    // own item at index 0, taken along because it sits just before the geometry item that the
    // entry names.
    ASSERT_EQ(split0.size(), 3u);
    EXPECT_EQ(split0[0].opcode, RY_DL_MATERIAL);
    EXPECT_EQ(split0[1].opcode, RY_DL_MATRIX) << "the item before the geometry item";
    EXPECT_EQ(split0[2].opcode, 179);
    EXPECT_EQ(split0[2].operand, items[1].operand);
    // Instance 1 stands in split 1 but lacks RY_INST_PRESENT, so nothing is recorded for it. The
    // kept range still reaches to it, because the range goes by the caster bit alone.
    EXPECT_TRUE(Commands(splits[1].casters[RyMtlShadowClass(mtl[1])]).empty());
    EXPECT_TRUE(block.flags & RY_BLOCK_SHADOW_RANGE);
    EXPECT_EQ(block.shadowFirst, 0);
    EXPECT_EQ(block.shadowLast, 1);
    EXPECT_EQ(block.shadowFirstInstance, 0);

    // A block without casters stores -1 and later walks do nothing.
    instanceFlags[0] = instanceFlags[1] = RY_INST_PRESENT;
    // Clearing the flags drops the mark that the range is known, which makes the next walk work it
    // out again.
    block.flags = 0;
    RyShadowAddSceneInstances(&light, &block);
    EXPECT_EQ(block.shadowFirst, -1);
    EXPECT_EQ(block.shadowLast, -1);
    // Instance 0 becomes a caster again, but the flags are not cleared this time, so the stored -1
    // still ends the walk. Code that changes caster bits has to clear RY_BLOCK_SHADOW_RANGE too.
    instanceFlags[0] = RY_INST_PRESENT | 0x20;
    const size_t before = Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]).size();
    RyShadowAddSceneInstances(&light, &block);
    EXPECT_EQ(Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]).size(), before);
}

// ---------------------------------------------------------------------------
// Lighting at a point

struct LightingTest : ::testing::Test {
    // A light-set system of the test's own, passed to the calls explicitly, so the global sets
    // used by submissions stay out of these results.
    RyLightSetSystem system;
    uint8_t entry[164] = {};
    RyLightList list = {{entry, nullptr, nullptr}, {1, 0, 0}};
    void SetUp() override
    {
        system.enabled = 1;
        system.hasSets = 1;
        system.lastSet = 0;
        system.sets[0] = {1, &list};
    }
};

TEST_F(LightingTest, WithoutAContributingSetTheRecordStaysCleared)
{
    LightingScope scope(AddNothing);
    const float p[3] = {1, 2, 3};
    RyObjectLighting r;
    // With its only set disabled the system leaves the cleared record: directions along x and no
    // colour.
    system.sets[0].enabled = 0;
    EXPECT_EQ(RyLightSetSample(&system, p, &r, 0, 0), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.directions[i][0], 1.0f);
        EXPECT_EQ(r.directions[i][1], 0.0f);
        for (float c : r.colours[i]) EXPECT_EQ(c, 0.0f);
    }
    // An enabled set writes its three directions even if no light contributes, and the result is
    // still 0. The first is a unit vector, 0.8165 squared plus 0.5774 squared being 1.
    system.sets[0].enabled = 1;
    EXPECT_EQ(RyLightSetSample(&system, p, &r, 0, 0), 0);
    EXPECT_FLOAT_EQ(r.directions[0][0], 0.8164966f);
    EXPECT_FLOAT_EQ(r.directions[0][1], 0.57735026f);
    EXPECT_FLOAT_EQ(r.directions[1][2], -0.70710677f);
    EXPECT_FLOAT_EQ(r.directions[2][2], 0.70710677f);
    for (float a : r.ambient) EXPECT_EQ(a, 0.0f);
    system.enabled = 0;
    EXPECT_EQ(RyLightSetApplyAt(&system, p), 0);
}

TEST_F(LightingTest, FullShapingKeepsABrightAmbientAndRaisesItToItsLevel)
{
    LightingScope scope(AddAmbient);
    // The sample doubles what the lights accumulate. The largest channel, 0.02, lies just above
    // the limit 0.019607844 used further down, so it counts as bright and is not boosted.
    gAmbientAdd[0] = 0.005f, gAmbientAdd[1] = 0.01f, gAmbientAdd[2] = gAmbientAdd[3] = 0.0f; // x2: (0.01, 0.02)
    const float p[3] = {0, 0, 0};
    RyObjectLighting r;
    EXPECT_EQ(RyLightSetSample(&system, p, &r, 0, 0), 1);
    EXPECT_NEAR(r.ambient[0], 0.01f, 1e-7f);
    EXPECT_NEAR(r.ambient[1], 0.02f, 1e-7f);
    // The level asks for a largest channel of 0.5. From 0.02 that is a factor of 25, which also
    // takes 0.01 to 0.25, so the ratio of the channels is kept.
    system.builtIn.ambientLevel = 0.5f;
    EXPECT_EQ(RyLightSetSample(&system, p, &r, 0, 0), 1);
    EXPECT_NEAR(r.ambient[0], 0.25f, 1e-5f);
    EXPECT_NEAR(r.ambient[1], 0.5f, 1e-5f);

    // A dim ambient is boosted by its own level.
    gAmbientAdd[0] = 0.001f, gAmbientAdd[1] = 0.0f;
    system.builtIn.ambientLevel = 0.0f;
    RyLightSetSample(&system, p, &r, 0, 0);
    // The doubled value 0.002 is under the limit. The boost is 0.002 * (1 - 0.002 / 0.0196), about
    // 0.0018, and shrinks to 0 as the value nears the limit. It is added to each channel, so the
    // second one gets 0.0018 without any light of its own.
    const float m = 0.002f;
    EXPECT_NEAR(r.ambient[0], m + m * (1.0f - m / 0.019607844f), 1e-7f);
    EXPECT_NEAR(r.ambient[1], m * (1.0f - m / 0.019607844f), 1e-7f);
}

TEST_F(LightingTest, FoldModeMovesTheUpwardShareIntoTheAmbient)
{
    // The lambda captures nothing, so it converts to the plain function pointer that LightingScope
    // stores.
    auto colourUp = [](const void*, const float*, float* c0, float*, float*, float*) {
        c0[0] = 0.5f;
        return 1;
    };
    LightingScope scope(colourUp);
    // In this mode each directional colour is weighted with the y of its direction, added to the
    // ambient and then cleared. Only the first colour carries light here.
    system.builtIn.mode = 1;
    const float p[3] = {0, 0, 0};
    RyObjectLighting r;
    EXPECT_EQ(RyLightSetSample(&system, p, &r, 0, 0), 1);
    for (const auto& c : r.colours)
        for (float v : c) EXPECT_EQ(v, 0.0f);
    EXPECT_NEAR(r.ambient[0], 1.0f * 0.57735026f, 1e-6f); // 0.5 x 2 x d0.y, bright enough to stay
    float ambient[3];
    // The mode is set back to 0 to show that the ambient-only sample folds regardless of it.
    system.builtIn.mode = 0;
    EXPECT_EQ(RyLightSetSampleAmbient(&system, p, ambient), 1);
    EXPECT_NEAR(ambient[0], 0.57735026f, 1e-6f) << "the ambient-only sample folds too";
}

TEST_F(LightingTest, TheHookRunsUnlessSkipped)
{
    LightingScope scope(AddNothing);
    struct Count : RyLightSetParams {
        int calls = 0;
        void Hook(const float*, RyObjectLighting*) override { ++calls; }
    } count;
    system.override = &count;
    const float p[3] = {0, 0, 0};
    RyObjectLighting r;
    // Four samples, each after the first with a single reason to skip the hook: the last argument,
    // then noShaping, then noHook. noShaping is cleared before noHook is set, so that noHook is
    // tested alone, and the count must end at 1.
    RyLightSetSample(&system, p, &r, 0, 0);
    RyLightSetSample(&system, p, &r, 0, 1);
    system.noShaping = 1;
    RyLightSetSample(&system, p, &r, 0, 0);
    system.noShaping = 0;
    system.noHook = 1;
    RyLightSetSample(&system, p, &r, 0, 0);
    EXPECT_EQ(count.calls, 1);
}

// Light evaluation samples the light sets and then lets the current
// irradiance modifier change the record; without one the sample stands.
TEST_F(LightingTest, EvaluationHandsTheSampleToTheCurrentIrradianceModifier)
{
    LightingScope scope(AddAmbient);
    gAmbientAdd[0] = 0.25f, gAmbientAdd[1] = gAmbientAdd[2] = gAmbientAdd[3] = 0.0f;
    RyIrradianceModifier* const saved = ryCurrentIrradianceModifier;
    const float p[3] = {0, 0, 0};
    RyObjectLighting r;
    ryCurrentIrradianceModifier = nullptr;
    EXPECT_EQ(RyLightsEvaluateAt(&system, p, &r, 0, 0), 1);
    // The accumulated 0.25 doubled; this is the starting value for the modifier below.
    EXPECT_FLOAT_EQ(r.ambient[0], 0.5f);
    {
        // Constructing a modifier makes it the current one, as the check after the declaration
        // shows; nothing is assigned by hand. The inner block ends its lifetime before the saved
        // pointer goes back.
        struct Dimmer : RyIrradianceModifier {
            int calls = 0;
            void Apply(void*, RyObjectLighting* record) override
            {
                ++calls;
                record->ambient[0] *= 0.5f;
                // The sample itself reported light, so the 0 returned by the evaluation can only
                // come from this field, read after the modifier has run.
                record->lit = 0;
            }
        } dimmer;
        EXPECT_EQ(ryCurrentIrradianceModifier, &dimmer);
        EXPECT_EQ(RyLightsEvaluateAt(&system, p, &r, 0, 0), 0) << "the modifier's lit flag is the answer";
        EXPECT_FLOAT_EQ(r.ambient[0], 0.25f);
        EXPECT_EQ(dimmer.calls, 1);
    }
    ryCurrentIrradianceModifier = saved;
    // A null record is answered with 0.
    EXPECT_EQ(RyLightsEvaluateAt(&system, p, nullptr, 0, 0), 0);

    // The setter returns the mode it replaces, so the second call both restores the old mode and
    // proves that 0 had been set.
    const int32_t before = RyLightsSetEvalMode(0);
    EXPECT_EQ(RyLightsSetEvalMode(before), 0);
    EXPECT_EQ(ryLightEvalMode, before);
}

TEST(LightingMaths, MaxSplatAndScale)
{
    // The first element is the largest on purpose: 5 must not spread to the other elements, which
    // get 3, the largest of the last three.
    const float v[4] = {5, 1, 2, 3};
    float out[4];
    RyVec4MaxSplat(out, v);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[3], 3.0f);
    // Only the first element is the factor: 3 * 2 = 6, whereas the 9 in the same position would
    // give 27.
    const float s[4] = {2, 9, 9, 9};
    RyVec4Scale(out, v, s);
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[3], 6.0f);
}

TEST(LightingStack, AThirteenthPushIsRefused)
{
    ASSERT_EQ(RyLightingDepth(), 0);
    // The stack is global, so the test starts from an empty one and pops exactly as often as
    // pushes succeeded. A refused push stores nothing and must not be matched by a pop, which
    // would remove someone else's entry.
    for (int i = 0; i < RY_LIGHTING_STACK; ++i) EXPECT_TRUE(RyLightingPush()) << i;
    EXPECT_FALSE(RyLightingPush());
    for (int i = 0; i < RY_LIGHTING_STACK; ++i) RyLightingPop();
    EXPECT_EQ(RyLightingDepth(), 0);
    RyLightingPop(); // an empty stack stays empty
    EXPECT_EQ(RyLightingDepth(), 0);
}

// ---------------------------------------------------------------------------
// Jointed models

float* Translation(float m[16], float x, float y, float z)
{
    std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

// Adds a model of three chained joints and three layers to the shadow scene. Layer k has one rigid
// part that draws with material k, so the list that receives an item tells which layer was drawn.
struct ModelTest : ShadowTest {
    float local[3][16];
    float inverseBind[3][16];
    RyModelJoint joints[3] = {};
    uint8_t idMap[3] = {0, 1, 2};
    RyModelBlock modelBlock = {};
    RyModel model = {};
    RySpecial parts[3] = {};
    RyHSpecial handles[3] = {};
    RyHSpecial* rigid[3][3] = {};
    RyModelLayer layers3[3] = {};
    uint32_t partMaterials[3] = {0, 1, 2};
    uint32_t partItem[1] = {1};
    float zero[2] = {0, 0};

    void SetUp() override
    {
        ShadowTest::SetUp();
        // Shadows start switched off here; the tests that need them turn them on themselves.
        RyEngineSettings.shadowsEnabled = 0;
        // Each joint moves one unit along its own axis relative to its parent, so the chain ends
        // at (1, 1, 1) and a missing link shows as a 0 on one axis.
        Translation(local[0], 1, 0, 0);
        Translation(local[1], 0, 1, 0);
        Translation(local[2], 0, 0, 1);
        // With identity inverse bind matrices the joint matrices pass through unchanged, and a
        // part's recorded position can be read as the joint's.
        for (auto& m : inverseBind) std::memcpy(m, RyMtxIdentity, sizeof m);
        joints[0].parent = RY_JOINT_ROOT;
        joints[1].parent = 0;
        joints[2].parent = 1;
        modelBlock.local = local;
        modelBlock.inverseBind = inverseBind;
        const float box[6] = {-1, -1, -1, 1, 1, 1};
        std::memcpy(modelBlock.box, box, sizeof box);
        model.block = &modelBlock;
        model.jointCount = 3;
        model.joints = joints;
        model.idMapSize = 3;
        model.idMap = idMap;
        for (int k = 0; k < 3; ++k) {
            levels[k] = {1, 0, partMaterials + k, partItem};
            parts[k] = special;
            parts[k].levelPtr = &levels[k];
            // Zero thresholds make each part use the first level its pointer leads to, whatever
            // the camera distance.
            parts[k].levelDistances.data = zero;
            handles[k] = {scene, &parts[k]};
            rigid[k][0] = &handles[k]; // each layer's part hangs off joint 0
            layers3[k].rigidA = rigid[k];
        }
        model.layerCount = 3;
        model.layers = layers3;
        ryRndrModel = RyRndrModelState{};
    }
    void TearDown() override
    {
        ryRndrModel = RyRndrModelState{};
        ShadowTest::TearDown();
    }
    // The pointers lead into the recorded matrix operands and are not copies. Each record starts
    // with the transposed matrix; the previous one follows 16 floats later.
    std::vector<const float*> MatrixRecords(int i) const
    {
        std::vector<const float*> out;
        for (const RyDListCmd& c : Own(i))
            if (c.opcode == RY_DL_MATRIX) out.push_back(RyDListOperandPtr<const float>(c.operand));
        return out;
    }
};

TEST_F(ModelTest, JointsFollowTheirParentsAndOverridesByExternalId)
{
    float plain[3][16], out[3][16];
    ASSERT_TRUE(RyModelComputeJoints(&model, 0, nullptr, plain));
    EXPECT_FLOAT_EQ(plain[2][12], 1.0f);
    EXPECT_FLOAT_EQ(plain[2][13], 1.0f);
    EXPECT_FLOAT_EQ(plain[2][14], 1.0f);

    RyJointOverride o = {};
    // An id that the map does not contain is ignored, so the result must match the plain pose byte
    // for byte.
    o.jointId = 9; // not in the map
    o.translation[2] = 5.0f;
    ASSERT_TRUE(RyModelComputeJoints(&model, 1, &o, out));
    EXPECT_EQ(std::memcmp(out, plain, sizeof out), 0);

    o.jointId = 0; // the root only
    ASSERT_TRUE(RyModelComputeJoints(&model, 1, &o, out));
    // The override's 5 is added to the root, whose own z is 0. The children build on the changed
    // parent: joint 1 has z 5, and joint 2 adds its own 1 to reach 6, while x stays 1.
    EXPECT_FLOAT_EQ(out[0][14], 5.0f);
    EXPECT_FLOAT_EQ(out[1][14], 5.0f) << "the child moves with its parent";
    EXPECT_FLOAT_EQ(out[2][14], 6.0f);
    EXPECT_FLOAT_EQ(out[2][12], 1.0f);

    // A joint whose parent does not come first is taken as a root.
    joints[1].parent = 2;
    ASSERT_TRUE(RyModelComputeJoints(&model, 0, nullptr, out));
    // Joint 1 now names joint 2, which has not been computed when its turn comes. It is placed by
    // its local offset alone, at (0, 1, 0), without the 1 in x from joint 0.
    EXPECT_FLOAT_EQ(out[1][12], 0.0f);
    EXPECT_FLOAT_EQ(out[1][13], 1.0f);

    // Counts of 256 are refused, for joints as well as for overrides. The buffers here have room
    // for far fewer, so the refusal has to come before any of them is touched.
    model.jointCount = 256;
    EXPECT_FALSE(RyModelComputeJoints(&model, 0, nullptr, out));
    model.jointCount = 3;
    EXPECT_FALSE(RyModelComputeJoints(&model, 256, &o, out));
}

TEST_F(ModelTest, OnlyListedLayersInRangeAreDrawn)
{
    float joints3[3][16];
    RyModelComputeJoints(&model, 0, nullptr, joints3);
    // Of the three entries only 2 is a valid layer; -1 and 7 are skipped without ending the loop.
    // One part is drawn, so the result is 1.
    const int16_t list[3] = {2, -1, 7};
    EXPECT_EQ(RyModelDraw(&model, RyMtxIdentity, 3, list, joints3, nullptr, 0, nullptr, nullptr), 1u);
    EXPECT_TRUE(Own(0).empty());
    EXPECT_TRUE(Own(1).empty());
    ASSERT_EQ(MatrixRecords(2).size(), 1u);
    // All parts hang off joint 0, which sits at x = 1; the translation of the transposed record
    // starts at element 3.
    EXPECT_FLOAT_EQ(MatrixRecords(2)[0][3], 1.0f) << "the part sits at its joint";
    EXPECT_EQ(ryRndrSubmit.clipOverride, 1) << "restored";

    EXPECT_EQ(RyModelDraw(&model, RyMtxIdentity, 0, list, joints3, nullptr, 0, nullptr, nullptr), 0u);
    // Without a list the count 3 has no effect, and layer 0 alone is drawn.
    EXPECT_EQ(RyModelDrawBindPose(&model, RyMtxIdentity, 3, nullptr), 1u) << "no list: layer 0";
    EXPECT_EQ(MatrixRecords(0).size(), 1u);
    ryRndrModel.modelSwitch = 0;
    EXPECT_EQ(RyModelDrawBindPose(&model, RyMtxIdentity, 3, nullptr), 0u);
}

TEST_F(ModelTest, PreviousMatricesGoOnlyWithTheMotionSwitch)
{
    float joints3[3][16], previous[3][16], previousWorld[16];
    RyModelComputeJoints(&model, 0, nullptr, joints3);
    std::memcpy(previous, joints3, sizeof previous);
    Translation(previousWorld, 0, 0, -4);
    const int16_t list[1] = {0};
    RyModelDraw(&model, RyMtxIdentity, 1, list, joints3, nullptr, 0, previousWorld, previous);
    ryRndrModel.motion = 1;
    RyModelDraw(&model, RyMtxIdentity, 1, list, joints3, nullptr, 0, previousWorld, previous);
    const std::vector<const float*> r = MatrixRecords(0);
    ASSERT_EQ(r.size(), 2u);
    // Element 16 + 11 is the z translation of the previous matrix. With the switch off it repeats
    // the current 0, although a previous pose was passed; with it on, the previous world's -4
    // arrives.
    EXPECT_FLOAT_EQ(r[0][16 + 11], 0.0f) << "switch off: the world matrix stands for the previous one";
    EXPECT_FLOAT_EQ(r[1][16 + 11], -4.0f);
}

TEST_F(ModelTest, AModelOutOfViewStillFeedsTheShadowSplits)
{
    RyEngineSettings.shadowsEnabled = 1;
    ryRndrSubmit.clipOverride = 0;
    // The part is marked as a caster. The model at x = 3 plus the joint's 1 puts it at x = 4, well
    // inside split 0.
    instanceFlags[0] = RY_INST_PRESENT | 0x20;
    float joints3[3][16], world[16];
    RyModelComputeJoints(&model, 0, nullptr, joints3);
    const int16_t list[1] = {0};
    EXPECT_EQ(RyModelDraw(&model, Translation(world, 3, 0, 0), 1, list, joints3, nullptr, 0, nullptr, nullptr), 0u);
    EXPECT_TRUE(Own(0).empty());
    EXPECT_EQ(CountOf(Commands(splits[0].casters[RyMtlShadowClass(mtl[0])]), RY_DL_MATERIAL), 1u);
    // The stored view answer is dropped after the model, and the clip override is left at the 0 it
    // had before the draw.
    EXPECT_EQ(ryViewLightMasks[0].set, 0);
    EXPECT_EQ(ryRndrSubmit.clipOverride, 0);
}

TEST_F(ModelTest, CasterRecordsStopAtTheTable)
{
    RyEngineSettings.shadowsEnabled = 1;
    // This mode collects caster records in a table in place of filling the splits.
    RyEngineSettings.shadowMethod = 1;
    RyModelCasterEntry entries[3] = {{2, {}, {1, 2, 3}}, {1, {}, {}}, {0, {}, {}}};
    modelBlock.casters = entries;
    modelBlock.casterCount = 3;
    float joints3[3][16];
    RyModelComputeJoints(&model, 0, nullptr, joints3);
    // Leaves room for two records, one fewer than the model has entries, so the last entry must be
    // turned away without writing past the table.
    ryShadowCasters.count = RY_SHADOW_CASTERS - 2;
    ryShadowCasters.viewCounts[0] = 0;
    ryShadowCasters.viewHasCasters[0] = 0;
    RyModelAddShadowCasters(&model, RyMtxIdentity, joints3, nullptr);
    EXPECT_EQ(ryShadowCasters.count, RY_SHADOW_CASTERS);
    EXPECT_EQ(ryShadowCasters.viewCounts[0], 2);
    EXPECT_EQ(ryShadowCasters.viewHasCasters[0], 1);
    const RyShadowCasterRecord& r = ryShadowCasters.records[RY_SHADOW_CASTERS - 2];
    // The first entry names joint 2, the only joint with a z of 1, so the record must have used
    // the entry's joint number and not its position.
    EXPECT_FLOAT_EQ(r.matrix[14], 1.0f) << "joint 2's matrix";
    EXPECT_EQ(r.counts[2], 3);
    EXPECT_NE(r.buffers[0], nullptr);
    EXPECT_EQ(entries[2].buffers[0], nullptr) << "no room: the third entry is not recorded";
    // A model marked this way adds no records, even with the whole table free.
    model.noCasters = 1;
    ryShadowCasters.count = 0;
    RyModelAddShadowCasters(&model, RyMtxIdentity, joints3, nullptr);
    EXPECT_EQ(ryShadowCasters.count, 0);
    // The buffers were allocated during the call and stay with the entries, so the test releases
    // them. The third entry still has null pointers, which std::free accepts.
    for (RyModelCasterEntry& e : entries)
        for (void* b : e.buffers) std::free(b);
}

} // namespace
