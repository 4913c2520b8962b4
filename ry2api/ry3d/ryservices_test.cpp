/*
 * Exercises the service routines against hand-built records and the real engine globals. The pad
 * snapshot builder is replaced by a local definition, so the configuration memory can be tested
 * without a device. Tests that depend on pad state zero ryPadSystem first, and the camera, effect
 * material and device pointer are put back or cleared afterwards because they are shared. The last
 * test starts a real render thread on a recording device and checks the order of shutdown through
 * the thread's handle and the recorded calls.
 */
#include "ry2api/ry3d/ryservices.h"

#include "ry2api/ry3d/ryscenefile.h"

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>

// The pad layer's snapshot builder, standing in: device word = pad.
void RyPadBuildConfig(RyPadSystem*, int32_t pad, RyPadConfig* out, int32_t, int32_t, int32_t)
{
    // Clearing first gives every field a known value, so a snapshot differs from a remembered
    // entry only in what is set below.
    std::memset(out, 0, sizeof *out);
    out->deviceWord = (uint32_t)pad;
    out->deviceSubWord = 1;
    out->modes[0] = 0xEE; // marks a new snapshot
}

namespace {

TEST(LodSelect, TheNextLevelOnceTheSquaredDistanceIsExceeded)
{
    // The three boxes are centred on the origin, so the matrix's translation of 5 along x alone
    // sets the model's position.
    RyModelGeometryHeader g0{{-1, -1, -1}, {1, 1, 1}, 0};
    RyModelGeometryHeader g1{{-1, -1, -1}, {1, 1, 1}, 100.0f};
    RyModelGeometryHeader g2{{-1, -1, -1}, {1, 1, 1}, 400.0f};
    RyModelRecord last{nullptr, &g2};
    RyModelRecord middle{&last, &g1};
    RyModelRecord model{&middle, &g0};
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    struct Case {
        float eyeX;
        RyModelRecord* expected;
        int32_t steps;
    };
    // At 15 the squared distance is exactly 100, which is not above the threshold, so the model
    // stays. At 15.01 it is about 100.2 and passes the first threshold; at 25.5 it is 20.5
    // squared, 420.25, and passes 400 as well.
    const Case cases[] = {{15.0f, &model, 0}, {15.01f, &middle, 1}, {25.5f, &last, 2}};
    // The camera is shared by the whole program, so it is restored at the end.
    const RYCAMERA saved = ryFrameState.currentCamera;
    for (const Case& c : cases) {
        ryFrameState.currentCamera.world[12] = c.eyeX;
        ryFrameState.currentCamera.world[13] = 0.0f;
        ryFrameState.currentCamera.world[14] = 0.0f;
        int32_t steps = -1;
        float distance = -1;
        EXPECT_EQ(RyLodSelect(&model, world, &steps, &distance), c.expected) << c.eyeX;
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(distance, c.eyeX - 5.0f, 1e-4f);
    }
    // The last level has no successor, so the early return must overwrite both -1 markers with 0.
    int32_t steps = -1;
    float distance = -1;
    EXPECT_EQ(RyLodSelect(&last, world, &steps, &distance), &last);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(distance, 0.0f);
    ryFrameState.currentCamera = saved;
}

TEST(DisplayModeChoose, NearestSizeThenRateLaterModesWinTies)
{
    RyDisplayMode modes[] = {{800, 600, 60, D3DFMT_UNKNOWN}, {1024, 768, 60, D3DFMT_UNKNOWN}, {1024, 768, 75, D3DFMT_UNKNOWN}};
    RyDisplayModeList list{3, modes, 0, 0, -1};
    // Width 1024 is 24 away from 1000 and 800 is 200 away. Modes 1 and 2 then tie on size, and
    // with no rate asked the later one wins.
    RyDisplayModeChoose(&list, 1000, 700, 0);
    EXPECT_EQ(list.chosenIndex, 2);
    // Asking for 60 breaks the tie in favour of mode 1.
    RyDisplayModeChoose(&list, 1000, 700, 60);
    EXPECT_EQ(list.chosenIndex, 1);
    RyDisplayModeChoose(&list, 640, 480, 0);
    EXPECT_EQ(list.chosenIndex, 0);
    // With exactSize set, the chosen entry itself is rewritten, which the checks on modes[2] show.
    list.exactSize = 1;
    RyDisplayModeChoose(&list, 1000, 700, 75);
    EXPECT_EQ(list.chosenIndex, 2);
    EXPECT_EQ(modes[2].width, 1000u);
    EXPECT_EQ(modes[2].height, 700u);

    // An empty list has no nearest mode, so the default index 4 must come through.
    RyDisplayModeList empty{0, nullptr, 4, 0, -1};
    RyDisplayModeChoose(&empty, 1024, 768, 60);
    EXPECT_EQ(empty.chosenIndex, 4);
}

TEST(PadRememberConfig, AKnownDeviceMovesToTheFront)
{
    std::memset(&ryPadSystem, 0, sizeof ryPadSystem);
    // Distinct device words let each entry be followed as it moves; 7 is planted at index 5 as the
    // known device.
    for (int i = 0; i < RY_PAD_CONFIGS; ++i) {
        ryPadSystem.configs[i].deviceWord = 100 + i;
        ryPadSystem.configs[i].deviceSubWord = 1;
    }
    ryPadSystem.configs[5].deviceWord = 7;
    RyPadConfig* front = RyPadRememberConfig(7, 0, 0);
    EXPECT_EQ(front, &ryPadSystem.configs[0]);
    EXPECT_EQ(front->deviceWord, 7u);
    EXPECT_EQ(front->modes[0], 0xEE);
    for (int i = 1; i < RY_PAD_CONFIGS; ++i) {
        // Entries once at 0-4 move back by one to fill the gap at 5, and those beyond 5 keep their
        // places.
        const uint32_t expected = i <= 5 ? 100 + (i - 1) : 100 + i;
        EXPECT_EQ(ryPadSystem.configs[i].deviceWord, expected) << i;
    }
    // An unknown device pushes the oldest out.
    RyPadRememberConfig(9, 0, 0);
    // The new device takes the front, 7 moves to index 1, and the former last word, 163, drops
    // out, leaving 162 at index 63.
    EXPECT_EQ(ryPadSystem.configs[0].deviceWord, 9u);
    EXPECT_EQ(ryPadSystem.configs[1].deviceWord, 7u);
    EXPECT_EQ(ryPadSystem.configs[63].deviceWord, 100u + 62);
}

TEST(PadBindings, ReservedKeysAndSharedKeyboardBindings)
{
    std::memset(&ryPadSystem, 0, sizeof ryPadSystem);
    const uint8_t keys[] = {30, 31, 0};
    RyPadSetReservedKeys(keys);
    EXPECT_STREQ(reinterpret_cast<const char*>(ryPadSystem.reservedKeys), "\x1e\x1f");
    uint8_t longList[100];
    std::memset(longList, 5, sizeof longList);
    longList[99] = 0;
    RyPadSetReservedKeys(longList);
    // The final place must hold the terminator however long the given list is.
    EXPECT_EQ(ryPadSystem.reservedKeys[RY_PAD_RESERVED_KEYS - 1], 0);
    RyPadSetReservedKeys(nullptr);
    EXPECT_EQ(ryPadSystem.reservedKeys[0], 0);

    ryPadSystem.portPad[0] = 10;
    ryPadSystem.portPad[1] = 11;
    ryPadSystem.portPad[2] = 2; // a game pad
    // All three ports get the same binding at index 4, so only the kind of port decides which
    // copies are cleared.
    for (int p = 0; p < 3; ++p) ryPadSystem.bindings[p][4] = {7, 0, 57};
    // Port 0 has a different binding at index 5, so this one must survive.
    ryPadSystem.bindings[1][5] = {7, 0, 58};
    RyPadClearSharedKeyBindings(0, 3);
    EXPECT_EQ(ryPadSystem.bindings[0][4].code, 57); // the given port keeps its own
    EXPECT_EQ(ryPadSystem.bindings[1][4].kind, 0);
    EXPECT_EQ(ryPadSystem.bindings[1][4].code, 0);
    EXPECT_EQ(ryPadSystem.bindings[1][5].code, 58);
    EXPECT_EQ(ryPadSystem.bindings[2][4].code, 57); // not a keyboard slot
    // Puts the shared binding back so that a wrongly performed clean-up would show.
    ryPadSystem.bindings[1][4] = {7, 0, 57};
    RyPadClearSharedKeyBindings(2, 3); // the given port is no keyboard slot
    EXPECT_EQ(ryPadSystem.bindings[1][4].code, 57);
}

TEST(SmallRoutines, StackListRecordAndHandles)
{
    RyStack7 stack{};
    // Depths run from 1 to 7, matching the pushed values, so the eighth push is the first refused
    // and must leave the depth at 7.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(RyStack7Push(&stack, i, 10 * i), i);
    EXPECT_EQ(RyStack7Push(&stack, 99, 99), -1);
    EXPECT_EQ(stack.depth, 7);
    EXPECT_EQ(stack.a[7], 7u);
    EXPECT_EQ(stack.b[7], 70u);

    RyGlobalListNode n1{}, n2{};
    ryGlobalList = {};
    RyGlobalListAppend(&n1);
    RyGlobalListAppend(&n2);
    EXPECT_EQ(ryGlobalList.first, &n1);
    EXPECT_EQ(ryGlobalList.last, &n2);
    EXPECT_EQ(n1.next, &n2);
    EXPECT_EQ(n2.previous, &n1);
    EXPECT_EQ(ryGlobalList.count, 2);
    EXPECT_EQ(n1.arena, &RyMemHeapArena);

    alignas(16) uint8_t block[RY_R_RECORD_BYTES + 32];
    uint32_t size = 0;
    // Starting 3 bytes past an aligned address, the cursor rounds up to offset 16.
    uint8_t* r = RyWriteRRecord(block + 3, &size);
    EXPECT_EQ(size, 1060u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 16, 0u);
    EXPECT_EQ(r, block + 16);
    EXPECT_EQ(r[0], 'R');
    float entry[8];
    // Reads the last of the 32 entries, past the 32-byte header, to show the fill reaches the end.
    std::memcpy(entry, r + 32 + 31 * 32, sizeof entry);
    EXPECT_EQ(entry[3], -1.0f);
    EXPECT_EQ(entry[7], 128.0f);

    RyParamRecord record{};
    RyParamHandle handle{&record};
    EXPECT_EQ(RyHandleSetWordsAB(&handle, 3, 4), &record);
    EXPECT_EQ(record.b, 4u);
    RyParamHandle none{nullptr};
    EXPECT_EQ(RyHandleSetWordsAB(&none, 3, 4), nullptr);
    EXPECT_EQ(RyHandleSetWordsAB(nullptr, 3, 4), nullptr);

    RySoundInterfaceState state;
    // A non-zero fill proves that the zeros come from the initialiser.
    std::memset(&state, 0x55, sizeof state);
    RySoundStateInit(&state);
    EXPECT_EQ(state.cleared[2], 0u);
    EXPECT_EQ(state.scale, 1.0f);
    EXPECT_EQ(state.factors[5], 1.0f);
    EXPECT_EQ(state.tail[3], 0u);
}

TEST(SmallRoutines, EffectInstanceParameters)
{
    // An invented address is enough, because the setter stores the pointer without following it.
    RYMTL* material = reinterpret_cast<RYMTL*>(uintptr_t(0x1000));
    // These fractions are exact in binary, so plain equality holds.
    RyEffectInstanceSetParams(material, 0, 0.50390625f, 0.25f, 0.5625f);
    EXPECT_EQ(ryRenderQueues.effectMaterial, material);
    EXPECT_EQ(ryRenderQueues.effectParam1, 0u);
    EXPECT_EQ(ryRenderQueues.effectParam2, 0.50390625f);
    EXPECT_EQ(ryRenderQueues.effectParam4, 0.5625f);
    ryRenderQueues.effectMaterial = nullptr;
}

TEST(SmallRoutines, PlaySlotsOfKind16)
{
    RyPlayEntry kind16{16}, other{3};
    RyPlaySlotPair pair{};
    // Slot 0 is in state 3, but its current entry is of kind 3, so it must be passed over and slot
    // 1 in state 7 decides.
    pair.slots[0] = {{&other, nullptr, nullptr, nullptr}, 0, 3};
    pair.slots[1] = {{nullptr, &kind16, nullptr, nullptr}, 1, 7};
    EXPECT_EQ(RySlotPairTestKind16(&pair), 1u);
    pair.slots[1].state = 2;
    EXPECT_EQ(RySlotPairTestKind16(&pair), 0u);
    pair.slots[1].current = 9; // out of range: no entry
    EXPECT_EQ(RySlotPairTestKind16(&pair), 0u);
}

TEST(SpecialAccessors, LinkLengthAndRadius)
{
    RyGScene scene;
    RySpecial special{};
    RyHSpecial handle{&scene, &special};
    // Tried before any real locator, since following -1 as a pointer would crash.
    special.linkPtr = reinterpret_cast<void*>(intptr_t(-1));
    EXPECT_EQ(RySpecialGetLinkLength(&handle), 0.0f);
    special.linkPtr = nullptr;
    EXPECT_EQ(RySpecialGetLinkLength(&handle), 0.0f);
    RyAnimLocator locator{};
    locator.world.m[0][0] = 1.0f; // the locator's matrices come first, not its length
    locator.frameCount = 42;
    special.linkPtr = &locator;
    EXPECT_EQ(RySpecialGetLinkLength(&handle), 42.0f);
    RyHSpecial noScene{nullptr, &special};
    EXPECT_EQ(RySpecialGetLinkLength(&noScene), 0.0f);

    // The centre lies 5 from the origin, and the radius adds 2.
    special.sphereCentre[0] = 3;
    special.sphereCentre[1] = 4;
    special.sphereRadius = 2;
    EXPECT_FLOAT_EQ(RySpecialGetRadius(&handle), 7.0f);
}

} // namespace

#include "Pellum/CHSyncObject.h"
#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/rythread_gen.h"

namespace {

bool Presented(const rytest::RecordingDevice& device)
{
    for (const rytest::Call& c : device.calls)
        if (c.name == "Present") return true;
    return false;
}

TEST(RenderThreadCloseEvent, TheThreadLeavesItsWaitBeforeTheEventCloses)
{
    RyThreadInitMain();
    rytest::RecordingDevice device;
    // The device must be in place before the render thread starts.
    ryDeviceRecord.device = &device;
    ryThreadedRender = 1;
    RyRenderThreadStart();
    ASSERT_NE(ryRenderThreadId, 0u);
    RyThreadRecord* record = RyThreadGetRecord(ryRenderThreadId);
    ASSERT_NE(record, nullptr);
    // The handle is taken now because closing resets ryRenderThreadId, which is the key to the
    // record.
    HANDLE thread = record->thread;
    ASSERT_NE(ryRenderThreadWakeup, nullptr);

    EXPECT_EQ(RyRenderThreadCloseEvent(), 1u);
    EXPECT_EQ(ryRenderThreadWakeup, nullptr);
    EXPECT_EQ(ryRenderThreadId, 0u);
    // A zero timeout does not wait, so success means the thread had already ended when the close
    // returned.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // the thread has ended
    EXPECT_FALSE(Presented(device));

    // With no render thread left the kick draws on the calling thread.
    RyRenderKick();
    EXPECT_TRUE(Presented(device));
    EXPECT_EQ(RyRenderThreadCloseEvent(), 0u); // nothing left to close
    // The recording device is local to this test, so the global must not keep its address.
    ryDeviceRecord.device = nullptr;
}

} // namespace
