/*
 * Exercises display list recording, from single appended commands up to whole scenes, and checks
 * the exact command sequences that come out. Commands reads one list back, while Walk follows the
 * linked commands of a group. The scene tests share one path: a material is registered, its drawn
 * bit is set, commands go to its dynamic or static list, and RyDListBuildScene links the lists
 * into groups by key. The sort chain, drawn bits and render state are global, so the order of
 * resetting, recording and building matters. Later tests cover registered sets, a second thread
 * changing the chain, and shadow casters per cascade.
 */
#include "ry2api/ry3d/rydlist_gen.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace ry::test;

namespace {

// A block has 64 slots, but the last is kept for the jump to the next block. So 63 commands fit,
// and the 64th opens a second block.
TEST(DList, The64thCommandStartsAChainedBlock)
{
    FrameMemory memory;
    RYDLIST list;
    EXPECT_TRUE(list.IsEmpty());
    RyDListCmd* first = nullptr;
    for (uint32_t i = 0; i < 64; ++i) {
        // The index is passed as operand and as value, so a command can still be recognised by its
        // value once a new block has begun.
        RyDListCmd* c = RyDListAppend(&list, 140, 3, i, i);
        if (i == 0) first = c;
    }
    ASSERT_EQ(list.head, first);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.head) % 128, 0u);
    EXPECT_NE(list.block, list.head);
    // The count belongs to the current block, not to the whole list: 64 commands were appended,
    // yet it reads 1.
    EXPECT_EQ(list.count, 1);
    const RyDListCmd& chain = list.head[63];
    EXPECT_EQ(chain.opcode, RY_DL_JUMP);
    EXPECT_EQ(chain.kind, 1);
    EXPECT_EQ(RyDListOperandPtr<RyDListCmd>(chain.operand), list.block);
    EXPECT_EQ(list.block[0].value, 63u);
    // Commands follows the jump without reporting it, hence 64 entries and not 65.
    EXPECT_EQ(Commands(list).size(), 64u);
}

// With 63 usable slots in each of two blocks, the 127th append needs a third block and returns
// null, and so do the 73 appends after it.
TEST(DList, ExhaustedFrameMemoryDropsTheRecordingWithoutWritingPastItsEnd)
{
    FrameMemory memory(2048);
    RYDLIST list;
    size_t appended = 0;
    for (int i = 0; i < 200; ++i)
        if (RyDListAppend(&list, 140, 3, 0)) ++appended;
    EXPECT_EQ(appended, 63u * 2); // two blocks fit (the first at an aligned start)
    EXPECT_LE(memory.Used(), memory.size);
    EXPECT_EQ(ryFrameMemory.exhausted, 1);
    // Once the frame memory has run out, the build returns -1 in place of a scene index.
    EXPECT_EQ(RyDListBuildScene(), -1);
    // Setting the frame memory again clears the exhausted flag, so one overfull frame does not
    // block the next.
    RyFrameMemorySet(&memory.cursor, memory.base + memory.size);
    EXPECT_EQ(ryFrameMemory.exhausted, 0);
}

// Members are built in declaration order, so the frame memory and then the pool exist before SetUp
// resets the frame's lists.
struct SceneTest : ::testing::Test {
    FrameMemory memory;
    MaterialPool pool;
    void SetUp() override
    {
        ryFrameState.skipScene = 0;
        RyDListFrameReset();
    }
    // Layer and order form the sort key, (layer << 17) + order, which the tests below compare with
    // the keys of entries and groups.
    RYMTL* Material(uint8_t layer, uint16_t order)
    {
        RYMTL* m = RyMtlCreate(1, layer, 1, order); // registered by the material lists
        RyMtlUpdate(m);
        return m;
    }
    // Marks the material for the next scene and then fills its dynamic list. The draw has no
    // matrix, no second matrix and a fade of 1.0, so a test that needs one of these calls
    // RyDListRecordDraw itself.
    void Draw(RYMTL* m, const void* geometry)
    {
        RyDListDrawItem item = {179, geometry};
        RyDListMarkDrawn(m->dlistRecord);
        RyDListRecordDraw(m, m->dlistRecord, &item, nullptr, 0, nullptr, 1.0f);
    }
};

// A list whose draws took a fade that has ended since is followed in its
// group by the unfaded tint, so that what the group draws after it (its
// static instances, the next material's) is not faded; a list that took no
// fade is followed by nothing.
TEST_F(SceneTest, AListLeftFadedIsFollowedByTheUnfadedTint)
{
    // Both passes use the same pool, so the first pass's material is still registered in the
    // second. It is not drawn again, which is why one group is expected each time.
    for (bool faded : {false, true}) {
        SCOPED_TRACE(faded ? "faded" : "unfaded");
        RyDListFrameReset();
        RYMTL* m = Material(1, 0);
        int geometry = 1;
        if (faded)
            RySetRenderParams(1, 0.5f);
        // The state is recorded while the fade is on and the fade is ended before the build, so
        // the tint in the list no longer matches the current one. That difference is what makes
        // the group add opcode 165.
        RyDListRecordMaterialState(m, m->dlistRecord->snapshot, &ryRenderState, &m->dlistRecord->dyn_list);
        Draw(m, &geometry);
        if (faded)
            RySetRenderParams(0, 0.0f);
        ASSERT_EQ(RyDListBuildScene(), 0);
        const RyDListSceneRecord* scene = ryDListScenes[0];
        ASSERT_EQ(scene->groupCount, 1);
        std::vector<uint8_t> ops;
        const RyTintRecord* tint = nullptr;
        // Walk stays in the group and does not descend into the called material list, so ops holds
        // the group's own commands.
        for (const RyDListCmd& c : Walk(scene->groups[0]->head)) {
            ops.push_back(c.opcode);
            if (c.opcode == 165) tint = RyDListOperandPtr<const RyTintRecord>(c.operand);
        }
        if (!faded) {
            EXPECT_EQ(ops, (std::vector<uint8_t>{RY_DL_MATERIAL, RY_MTL_OP_OPAQUE, RY_DL_RESUME, RY_DL_END}));
            continue;
        }
        EXPECT_EQ(ops, (std::vector<uint8_t>{RY_DL_MATERIAL, RY_MTL_OP_OPAQUE, RY_DL_RESUME, 165, RY_DL_END}));
        ASSERT_NE(tint, nullptr);
        float alpha = 0.0f;
        // Field b holds the bit pattern of a float, so it is copied as bytes; a numeric conversion
        // would give a different number.
        std::memcpy(&alpha, &tint->b, sizeof alpha);
        EXPECT_EQ(tint->a, 0u);
        EXPECT_EQ(alpha, 1.0f);
        EXPECT_EQ(tint->c, 1.0f);
    }
}

// Registering a material is not enough for a scene. Without a drawn bit there is no group, and the
// build returns -1.
TEST_F(SceneTest, NothingDrawnGivesNoScene)
{
    Material(1, 0);
    const size_t before = memory.Used();
    EXPECT_EQ(RyDListBuildScene(), -1);
    // Only the group array (and the alignment before it) was taken.
    EXPECT_LE(memory.Used() - before, 16u + 2 * sizeof(void*));
    EXPECT_EQ(ryDListSceneCount, 0);
}

TEST_F(SceneTest, EqualKeysLinkTheLaterEntryFirst)
{
    RYMTL* a = Material(2, 5);
    RYMTL* b = Material(2, 5);
    RYMTL* c = Material(1, 0);
    // Sort entries are read from the chain after the queues have been processed, which sorts in
    // the newly registered materials.
    RyDListProcessQueues();
    ASSERT_EQ(ryDListGlobal.chainCount, 3);
    const RySortEntry* e = ryDListGlobal.chain;
    EXPECT_EQ(e->head, c->dlistRecord->header);
    EXPECT_EQ(e->next->head, b->dlistRecord->header);
    EXPECT_EQ(e->next->next->head, a->dlistRecord->header);
    // The chain runs from low to high keys: layer 1 with order 0 gives 131072, and layer 2 with
    // order 5 gives 262149.
    EXPECT_EQ(e->key, 1u << 17);
    EXPECT_EQ(e->next->key, (2u << 17) + 5);
    // Usage bytes turned positive once sorted.
    EXPECT_EQ(ryDListGlobal.usage[0], 1);
}

// The materials are drawn in the reverse of their key order, so the order of the groups can come
// from the keys but not from the draws. The idle material is registered without a draw and gets no
// group.
TEST_F(SceneTest, SceneRecordLinksDrawnMaterialsInKeyOrder)
{
    RYMTL* late = Material(3, 0);
    RYMTL* early = Material(1, 0);
    RYMTL* idle = Material(2, 0);
    (void)idle;
    int geometry[2] = {1, 1};
    Draw(late, &geometry[0]);
    Draw(early, &geometry[1]);
    const int32_t index = RyDListBuildScene();
    ASSERT_EQ(index, 0);
    const RyDListSceneRecord* scene = ryDListScenes[0];
    ASSERT_EQ(scene->groupCount, 2);
    EXPECT_EQ(scene->immediate, nullptr);
    EXPECT_EQ(scene->groups[0]->key, 1u << 17);
    EXPECT_EQ(scene->groups[1]->key, 3u << 17);
    // Group list: material command, call of the material's list, resume, end.
    std::vector<RyDListCmd> g = Walk(scene->groups[0]->head);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].opcode, RY_DL_MATERIAL);
    EXPECT_EQ(RyDListOperandPtr<RYMTL>(g[0].operand), early);
    EXPECT_EQ(g[1].opcode, RY_MTL_OP_OPAQUE);
    EXPECT_EQ(g[1].kind, 1);
    EXPECT_EQ(g[2].opcode, RY_DL_RESUME);
    EXPECT_EQ(g[3].opcode, RY_DL_END);
    // The material's list returns to the resume command.
    const RyDListCmd* list = RyDListOperandPtr<RyDListCmd>(g[1].operand);
    // Draw passed a null matrix, yet the list still begins with a matrix command before the item's
    // own opcode.
    EXPECT_EQ(list[0].opcode, RY_DL_MATRIX);
    EXPECT_EQ(list[1].opcode, 179);
    EXPECT_EQ(RyDListOperandPtr<int>(list[1].operand), &geometry[1]);
    // The build ends the material's list with a jump back into the group. Without it, playback
    // would not reach the resume command and the groups that follow.
    EXPECT_EQ(list[2].opcode, RY_DL_JUMP);
    EXPECT_EQ(RyDListOperandPtr<RyDListCmd>(list[2].operand)->opcode, RY_DL_RESUME);
    // Lists and drawn bits were reset.
    EXPECT_TRUE(early->dlistRecord->dyn_list.IsEmpty());
    EXPECT_EQ(ryDListGlobal.drawnBits[0], 0u);
    // The first build cleared the drawn bits, so a second one in the same frame finds nothing to
    // link.
    EXPECT_EQ(RyDListBuildScene(), -1);
}

// Static instances are recorded into a material's static list with no state
// of their own: the group that calls such a list records the set's state
// first, and again after a dynamic list, whose draws took the render state
// as it stood at each of them (a lit object's lighting) and leave it so.
TEST_F(SceneTest, AStaticListAfterADynamicOneRecordsTheSetsStateAgain)
{
    RYMTL* first = Material(1, 0);
    RYMTL* moving = Material(2, 0);
    RYMTL* after = Material(3, 0);
    int geometry[3] = {1, 1, 1};
    // The static lists are filled by hand here, so the drawn bit has to be set by hand as well.
    for (RYMTL* m : {first, after}) {
        RyDListMarkDrawn(m->dlistRecord);
        RyDListAppend(&m->dlistRecord->st_list, 179, 3, RyDListOperand(&geometry[m == first ? 0 : 2]));
    }
    RyDListRecordMaterialState(moving, moving->dlistRecord->snapshot, &ryRenderState, &moving->dlistRecord->dyn_list);
    Draw(moving, &geometry[1]);
    ASSERT_EQ(RyDListBuildScene(), 0);
    const RyDListSceneRecord* scene = ryDListScenes[0];
    ASSERT_EQ(scene->groupCount, 3);
    // The commands of a group between its material command and its call of the static list.
    const auto stateBeforeStatic = [](const RySortEntry* group) {
        std::vector<uint8_t> ops;
        // Collects opcodes up to the call of the material's list. Operands are left out, so two
        // groups match when they record the same kinds of state in the same order.
        for (const RyDListCmd& c : Walk(group->head)) {
            if (c.opcode == RY_MTL_OP_OPAQUE)
                break;
            if (c.opcode != RY_DL_MATERIAL)
                ops.push_back(c.opcode);
        }
        return ops;
    };
    const std::vector<uint8_t> firstState = stateBeforeStatic(scene->groups[0]);
    EXPECT_FALSE(firstState.empty()) << "the first static list takes the set's state";
    EXPECT_EQ(stateBeforeStatic(scene->groups[2]), firstState) << "so does the static list after the dynamic one";
}

TEST_F(SceneTest, TheAlternateModeDrawsByDescriptionBytes)
{
    // Bytes 0, 0, 0 are drawn in both modes, 255, 5, 5 in mode 1 alone, and 10, 0, 0 in mode 0
    // alone.
    struct Case {
        uint8_t b0, b1, b2;
        bool normal, alternate;
    } cases[] = {{0, 0, 0, true, true}, {255, 5, 5, false, true}, {10, 0, 0, true, false}};
    int geometry = 1;
    for (int32_t mode : {0, 1}) {
        for (const Case& c : cases) {
            // A new pool and a frame reset for each case keep an earlier material from producing
            // the scene that is tested.
            MaterialPool fresh;
            RyDListFrameReset();
            ryDListGlobal.altMode = mode;
            RYMTL* m = Material(1, 0);
            m->desc.bytes4[0] = c.b0;
            m->desc.bytes4[1] = c.b1;
            m->desc.bytes4[2] = c.b2;
            Draw(m, &geometry);
            // With a single material in play, a scene index of 0 or more means it was accepted,
            // and -1 means it was left out.
            const bool drawn = RyDListBuildScene() >= 0;
            EXPECT_EQ(drawn, mode == 1 ? c.alternate : c.normal) << int(c.b0) << " mode " << mode;
        }
    }
}

// No material is registered or drawn, so the scene can come from nothing but the immediate list.
TEST_F(SceneTest, TheImmediateListAloneMakesAScene)
{
    RyDListAppend(&ryDListImmediate, 179, 3, 0);
    ASSERT_EQ(RyDListBuildScene(), 0);
    ASSERT_NE(ryDListScenes[0]->immediate, nullptr);
    std::vector<RyDListCmd> cmds = Walk(ryDListScenes[0]->immediate);
    // One command was appended and the build adds the end command, which makes two. The global
    // list is emptied afterwards for the next scene.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].opcode, RY_DL_END);
    EXPECT_TRUE(ryDListImmediate.IsEmpty());
}

// RyRenderAllocNode opens a private list and RyRenderResetCounter closes it. Closing clears the
// current pointer but keeps the list for the build, which then takes the whole chain.
TEST_F(SceneTest, PrivateListsFormTheLastGroup)
{
    RyRenderAllocNode();
    ASSERT_NE(ryDListPrivateCurrent, nullptr);
    RyDListAppend(&ryDListPrivateCurrent->list, 179, 3, 0);
    RyRenderResetCounter();
    EXPECT_EQ(ryDListPrivateCurrent, nullptr);
    ASSERT_EQ(RyDListBuildScene(), 0);
    const RyDListSceneRecord* scene = ryDListScenes[0];
    ASSERT_EQ(scene->groupCount, 1);
    // The fixed key 100000 is lower than 131072, the key of a layer 1 material, so the key value
    // alone would not place this group last.
    EXPECT_EQ(scene->groups[0]->key, 100000u);
    std::vector<RyDListCmd> g = Walk(scene->groups[0]->head);
    ASSERT_EQ(g.size(), 3u);
    // The private list is called from the group, not copied into it.
    EXPECT_EQ(g[0].opcode, RY_DL_CALL);
    EXPECT_EQ(ryDListPrivateChain, nullptr);
}

// Ending a scene that was not begun is a fatal error, whose text names the source. After a proper
// begin, the end appends one entry, with 0xFF as scene and view because neither was given in
// between.
TEST_F(SceneTest, EndSceneAppendsThePendingEntry)
{
    EXPECT_NE(FatalText([] { RyRndrEndScene(); }).find("ry3d/ryrndr_gen"), std::string::npos);
    RyRndrBeginScene();
    RyRndrEndScene();
    ASSERT_EQ(ryFrameScenes.count, 1);
    EXPECT_EQ(ryFrameScenes.entries[0].scene, 0xFF);
    EXPECT_EQ(ryFrameScenes.entries[0].view, 0xFF);
}

// Material a holds slot 0. When it goes, b moves down into that slot, and the slot number in b's
// record has to follow the table.
TEST_F(SceneTest, ReleaseDropsTheRegistrationAndItsSortEntry)
{
    RYMTL* a = Material(1, 0);
    RYMTL* b = Material(2, 0);
    RyDListProcessQueues();
    RyMtlRelease(a);
    RyDListProcessQueues();
    EXPECT_EQ(a->dlistRecord, nullptr);
    EXPECT_EQ(ryDListGlobal.chainCount, 1);
    EXPECT_EQ(ryDListGlobal.table[0], b);
    EXPECT_EQ(b->dlistRecord->slot, 0);
    EXPECT_EQ(ryDListGlobal.chain->head, b->dlistRecord->header);
    // The freed record can be taken again.
    EXPECT_EQ(RyMtlCreatePlain(1, 0), a);
    RYMTL* none = nullptr;
    // A pointer to a null material is accepted and gives 0.
    EXPECT_EQ(RyDListReleaseMaterial(&none), 0u);
}

// Three draws into one record should give seven commands: the table command once, then a matrix
// and an item command per draw.
TEST(DListRecord, TableCommandOnceAndFadeAndSecondMatrix)
{
    FrameMemory memory;
    MaterialPool pool;
    RyDListCmd table[4] = {};
    // The one filled table entry. Its opcode and its value 77 must turn up in the list, where the
    // kind becomes 3.
    table[2] = {170, 0, 0, 77, 0x1234};
    RYDLISTSET set{};
    set.commands = table;
    set.commandCount = 4;
    RYMTL* m = RyMtlCreatePlain(1, 0);
    RyMtlSetFlag(m->desc, 2, true);
    // This record is built by hand and not taken from a material, so its snapshot and set pointers
    // must be filled in before a draw uses them.
    RYDLISTMTL record{};
    RyDListSnapshot snapshot;
    RyDListSnapshotReset(&snapshot);
    record.snapshot = &snapshot;
    record.set = &set;
    int geometry = 3;
    RyDListDrawItem item = {179, &geometry};
    float world[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float second[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};

    // The stored fade is limited to the range 0 to 1: 2.5 becomes 1, -0.5 becomes 0, and 0.25 is
    // kept.
    struct Case {
        float fade;
        float stored;
    } fades[] = {{2.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : fades) RyDListRecordDraw(m, &record, &item, world, 2, second, c.fade);
    std::vector<RyDListCmd> cmds = Commands(record.dyn_list);
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].opcode, 170);
    EXPECT_EQ(cmds[0].kind, 3);
    EXPECT_EQ(cmds[0].value, 77u);
    for (int i = 0; i < 3; ++i) {
        // After the table command at index 0, matrices are at 1, 3 and 5 and the item commands at
        // 2, 4 and 6.
        const RyDListCmd& matrix = cmds[static_cast<size_t>(1 + 2 * i)];
        ASSERT_EQ(matrix.opcode, RY_DL_MATRIX);
        // With a matrix count of 2 the block has 32 floats, the world matrix in 0 to 15 and the
        // second in 16 to 31. Transposing puts world[4], which is 5, at index 1.
        const float* block = RyDListOperandPtr<float>(matrix.operand);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // The fade takes the place of the world matrix's last element, which was 16.
        EXPECT_EQ(block[15], fades[i].stored);
        EXPECT_EQ(block[1], 5.0f); // transposed
        EXPECT_EQ(block[31], -1.0f); // both switch bytes clear
        EXPECT_EQ(cmds[static_cast<size_t>(2 + 2 * i)].opcode, 179);
    }
    // Flag 24 turns the table command into 175; either switch byte keeps the
    // second matrix's own last element.
    RyMtlSetFlag(m->desc, 24, true);
    for (int which = 0; which < 2; ++which) {
        // A new record starts with an empty list, so the table command is recorded again, followed
        // by one matrix and one item.
        RYDLISTMTL r{};
        r.snapshot = &snapshot;
        r.set = &set;
        if (which == 0) RyRenderSetOptionByte(1); else RyRenderSetOptionByte0(1);
        RyDListRecordDraw(m, &r, &item, world, 2, second, 1.0f);
        // The switch bytes are global. Both are put back so that each pass has exactly one of them
        // set.
        RyRenderSetOptionByte(0);
        RyRenderSetOptionByte0(0);
        std::vector<RyDListCmd> c = Commands(r.dyn_list);
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0].opcode, RY_DL_TABLE_ENTRY);
        EXPECT_EQ(RyDListOperandPtr<float>(c[1].operand)[31], 9.0f);
    }
}

TEST(DListRecord, MatrixPairAndGeometry)
{
    FrameMemory memory;
    MaterialPool pool;
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlUpdate(m);
    RYDLISTMTL* r = m->dlistRecord;
    ASSERT_NE(r, nullptr);
    RyDListCmd* pair[2] = {};
    // Hands back pointers to the matrix command and the end mark. The opening mark lies directly
    // before the end mark, so three commands are in the list from here on.
    ASSERT_TRUE(RyDListRecordMatrix(r, pair, RyMtxIdentity, nullptr));
    EXPECT_EQ(pair[0]->opcode, RY_DL_MATRIX);
    EXPECT_EQ(pair[1]->opcode, RY_DL_MARK_END);
    EXPECT_EQ(RyDListOperandPtr<RyDListCmd>(pair[1]->operand), pair[1]);
    EXPECT_EQ((pair[1] - 1)->opcode, RY_DL_MARK);

    RyDListGeometry empty = {0};
    // A new serial gives the state recorder something to write, so the empty draw below really
    // shows that state is skipped too.
    ryRenderState.serial = 5;
    RYDLISTMTL* before = m->dlistRecord;
    // Block and count are both kept, because the count starts again in a new block and could not
    // prove by itself that nothing was appended.
    const RyDListCmd* block = before->dyn_list.block;
    const int32_t count = before->dyn_list.count;
    RyDListDrawGeometry(m, nullptr, &empty, 0, nullptr);
    EXPECT_EQ(before->dyn_list.count, count); // nothing, not even state
    EXPECT_EQ(before->dyn_list.block, block);
    EXPECT_EQ(ryDListGlobal.drawnBits[0], 0u);

    RyDListGeometry one = {1};
    RyDListDrawGeometry(m, nullptr, &one, 0, nullptr);
    std::vector<RyDListCmd> cmds = Commands(r->dyn_list);
    // Three commands come from the matrix pair, at least one from the state, and two from the draw
    // itself.
    ASSERT_GE(cmds.size(), 6u);
    bool camera = false;
    // Skips the three earlier commands and the two of the draw, leaving the state commands in
    // between.
    for (size_t i = 3; i + 2 < cmds.size(); ++i) camera = camera || cmds[i].opcode == RY_DL_CAMERA;
    EXPECT_TRUE(camera); // the state recorder's view command comes before the draw
    // A null matrix is recorded as an identity command without a matrix block.
    EXPECT_EQ(cmds[cmds.size() - 2].opcode, RY_DL_IDENTITY);
    EXPECT_EQ(cmds.back().opcode, RY_DL_GEOMETRY);
    EXPECT_EQ(ryDListGlobal.drawnBits[0], 1u);
    EXPECT_NE(ryDListGlobal.set.flags & RY_DLSET_RECORDED, 0u);
}

TEST(DListRegister, LoadedSetsJoinTheChainAndMalformedOnesAreRefused)
{
    FrameMemory memory;
    MaterialPool pool;
    RYMTL* mats[2] = {RyMtlCreatePlain(1, 0), RyMtlCreatePlain(1, 0)};
    // The two materials are made to differ, which registration reports in bit 16 of the entry's
    // first word.
    RyMtlSetFlag(mats[0]->desc, 2, true);
    mats[1]->stateA &= ~(3u << 24);
    RyDListCmd commands[6] = {};
    commands[0].opcode = RY_DL_MATERIAL;
    commands[2].opcode = 176;
    commands[4].opcode = 140;
    RYDLISTMTL records[2] = {};
    RYDLISTMTL* recordPtrs[2] = {&records[0], &records[1]};
    // Binary 11 marks both materials as drawn. Registration must clear this, or the set would
    // start with draws it never had.
    uint32_t drawn[1] = {3};
    RySortEntry sorts[1] = {};
    sorts[0].key = 5;
    sorts[0].count = 2;
    uint16_t matIdx[2] = {0, 1};
    uint32_t cmdIdx[2] = {4, 0};
    // The low half is the number of materials. The high half starts as all ones, so a value left
    // unwritten by registration would show.
    RyDListEntryRecord entries[1] = {{2u | 0xFFFF0000u, matIdx, cmdIdx}};
    RYDLISTSET set{};
    set.commands = commands;
    set.commandCount = 6;
    set.entryCount = 1;
    set.entries = entries;
    set.materialCount = 2;
    set.materials = mats;
    set.records = recordPtrs;
    set.drawn = drawn;
    set.sortCount = 1;
    set.sorts = sorts;
    set.flags = RY_DLSET_CLEARED;

    // The copy shares its arrays with the good set, and one array at a time is replaced by a
    // damaged one. Command index 9 is outside the six commands.
    RYDLISTSET bad = set;
    uint32_t badIdx[2] = {9, 0};
    RyDListEntryRecord badEntries[1] = {{2u | 0xFFFF0000u, matIdx, badIdx}};
    bad.entries = badEntries;
    EXPECT_FALSE(RyDListRegisterSet(&bad));
    bad = set;
    RySortEntry badSorts[1] = {};
    // Three materials are claimed from a set that has two.
    badSorts[0].count = 3;
    bad.sorts = badSorts;
    EXPECT_FALSE(RyDListRegisterSet(&bad));
    EXPECT_EQ(ryDListGlobal.registeredCount, 0);

    ryMtlDefaultLayer = 2;
    ASSERT_TRUE(RyDListRegisterSet(&set));
    // The default layer is added to the key held in the set: 5 + 262144 = 262149.
    EXPECT_EQ(sorts[0].key, 5u + (2u << 17));
    EXPECT_EQ(ryDListGlobal.chain, &sorts[0]);
    EXPECT_EQ(entries[0].word0, 2u | (2u << 17) | (1u << 16)); // command 2 found; a material's bits differ
    EXPECT_EQ(drawn[0], 0u);
    EXPECT_EQ(set.flags & (RY_DLSET_REGISTERED | RY_DLSET_CLEARED), RY_DLSET_REGISTERED);
}

// A loading thread registers and unregisters scene sets (freeing each one's
// sort entries once it is out) while the frame builds its scenes: the frame's
// walk over the chain never meets a set on its way out.
TEST(DListRegister, SetsComeAndGoOnAnotherThreadWhileScenesAreBuilt)
{
    FrameMemory memory;
    MaterialPool pool;
    RyDListFrameReset();
    ryFrameState.skipScene = 0;
    RYMTL* mats[2] = {RyMtlCreatePlain(1, 0), RyMtlCreatePlain(1, 0)};
    RyDListProcessQueues();
    const int32_t registeredBefore = ryDListGlobal.registeredCount;
    constexpr int kSets = 20000;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int n = 0; n < kSets; ++n) {
            // All that the set points to, apart from the materials, dies at the end of this pass.
            // The set must therefore be fully out of the chain when RyDListUnregisterSet returns.
            auto records = std::make_unique<RYDLISTMTL[]>(2);
            RYDLISTMTL* recordPtrs[2] = {&records[0], &records[1]};
            uint32_t drawn[1] = {0};
            auto sorts = std::make_unique<RySortEntry[]>(2);
            // Two sort entries with one material each, so every set adds and removes two links of
            // the chain.
            sorts[0].count = 1;
            sorts[1].first = 1;
            sorts[1].count = 1;
            RYDLISTSET set{};
            set.materialCount = 2;
            set.materials = mats;
            set.records = recordPtrs;
            set.drawn = drawn;
            set.sortCount = 2;
            set.sorts = sorts.get();
            set.flags = RY_DLSET_CLEARED;
            // A refused set ends the loop early, but done is still stored, so the building loop
            // cannot run forever.
            if (!RyDListRegisterSet(&set))
                break;
            RyDListUnregisterSet(&set);
        }
        done.store(true);
    });
    int built = 0;
    while (!done.load()) {
        // The number of rounds is open, so the frame memory is rewound in each one; otherwise it
        // would fill up and the builds would stop at -1.
        RyFrameMemorySet(&memory.cursor, memory.base + memory.size);
        memory.cursor = memory.base;
        RyDListFrameReset();
        RyDListBuildScene();
        ++built;
    }
    // After the join no other thread changes the chain, so the count and the links can be read
    // directly.
    loader.join();
    EXPECT_GT(built, 0);
    EXPECT_EQ(ryDListGlobal.registeredCount, registeredBefore) << "every set went out again";
    for (const RySortEntry* e = ryDListGlobal.chain; e; e = e->next)
        EXPECT_TRUE(e->set == &ryDListGlobal.set) << "only the global set's entries are left in the chain";
}

TEST(DListState, TwoGroupRecorder)
{
    FrameMemory memory;
    RyRenderState state{};
    RYDLISTMTL record{};
    RyDListSnapshot snapshot;
    RyDListSnapshotReset(&snapshot);
    record.snapshot = &snapshot;
    // Equal serials end the recorder's work before it looks at the counters.
    snapshot.serial = state.serial = 4;
    state.counters[RY_RS_COLOURS] = 1;
    RyDListRecordState(&record, &state);
    EXPECT_TRUE(record.dyn_list.IsEmpty()); // unchanged serial: nothing, though a counter differs

    const int8_t values[3] = {-2, 0, 127};
    RySignedByteTable table = {3, 9, values};
    ryRndrSignedTable = &table;
    ryColourBlock.colour[1][2] = 0.5f;
    state.serial = 5;
    RyDListRecordState(&record, &state);
    // The global points at a local table, so it is cleared before that table goes out of scope.
    ryRndrSignedTable = nullptr;
    std::vector<RyDListCmd> cmds = Commands(record.dyn_list);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].opcode, RY_DL_TABLE);
    const int32_t* block = RyDListOperandPtr<int32_t>(cmds[0].operand);
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[1], 9);
    // The signed bytes are widened to floats behind the two integers: -2, 0 and 127 land in slots
    // 2, 3 and 4.
    EXPECT_EQ(reinterpret_cast<const float*>(block)[2], -2.0f);
    EXPECT_EQ(reinterpret_cast<const float*>(block)[4], 127.0f);
    EXPECT_EQ(cmds[1].opcode, RY_DL_COLOURS);
    EXPECT_EQ(RyDListOperandPtr<RyColourBlock>(cmds[1].operand)->colour[1][2], 0.5f);
    // The state keeps the address of the recorded copy, not of the global colour block.
    EXPECT_EQ(state.colourBlockCopy, RyDListOperandPtr<void>(cmds[1].operand));
    EXPECT_EQ(snapshot.serial, 5u);
    // The snapshot took over serial 5, so a second call with the same state adds nothing.
    RyDListRecordState(&record, &state);
    EXPECT_EQ(record.dyn_list.count, 2);
}

} // namespace

namespace {

TEST(DListRecord, ShadowCastersGoToTheCascadesOfTheViewsLights)
{
    FrameMemory memory;
    MaterialPool pool;
    RyViewInit();
    // The settings are global, so they are saved here and put back at the end for later tests.
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 2;
    RyDynamicLight light;
    light.shadowMode = 1;
    light.terrainShadows = 1;
    RyShadowCascade cascades[3];
    light.cascades[0] = cascades;
    light.cascadeListCounts[0] = 3;
    RyDynamicLight plain; // mode 0: no shadows
    ryViewTable[0].lights[0] = &light;
    ryViewTable[0].lights[1] = &plain;
    ryViewTable[0].lightCountCopy = 2;
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlUpdate(m);
    RyDListGeometry geometry = {2};
    // There is one mask per light slot and one bit per cascade. 0x5 is binary 101, which leaves
    // out cascade 1. The second mask admits everything, yet its light has shadow mode 0 and takes
    // no casters.
    const uint32_t masks[2] = {0x5, 0xFFFFFFFF}; // cascades 0 and 2 of light 0
    RyDListDrawGeometry(m, nullptr, &geometry, 1, masks);
    std::vector<RyDListCmd> c0 = Commands(cascades[0].casters[0]);
    ASSERT_EQ(c0.size(), 3u);
    EXPECT_EQ(c0[0].opcode, RY_DL_MATERIAL);
    EXPECT_EQ(RyDListOperandPtr<RYMTL>(c0[0].operand), m);
    EXPECT_EQ(c0[1].opcode, RY_DL_MATRIX);
    EXPECT_EQ(c0[2].opcode, RY_DL_GEOMETRY);
    EXPECT_TRUE(cascades[1].casters[0].IsEmpty());
    EXPECT_EQ(Commands(cascades[2].casters[0]).size(), 3u);
    EXPECT_TRUE(cascades[0].casters[1].IsEmpty()); // untextured: the first list

    // Flag 39, blended bits 22-23 = 1, or no casting request: nothing more.
    const size_t before = Commands(cascades[0].casters[0]).size();
    RyDListDrawGeometry(m, nullptr, &geometry, 0, nullptr);
    // Null masks admit every cascade, so it is the blended bits that stop this draw. They are
    // cleared again below so that flag 39 is tested by itself.
    m->stateA |= 1u << 22;
    RyDListDrawGeometry(m, nullptr, &geometry, 1, nullptr);
    m->stateA &= ~(1u << 22);
    RyMtlSetFlag(m->desc, 39, true);
    RyDListDrawGeometry(m, nullptr, &geometry, 1, nullptr);
    EXPECT_EQ(Commands(cascades[0].casters[0]).size(), before);
    RyEngineSettings = saved;
    RyViewInit();
}

} // namespace
