/*
 * Runs animation triggers in a small test world and checks when they fire and what the firing
 * leaves behind. A typical test puts an entry with triggers in the world, plays its action on an
 * instance, advances and fires, then compares what was recorded. Two recorders catch the results:
 * a trigger type that appends to gFired, and an effect service table that works on the
 * EffectSystem behind gFx. Both go through globals because plain function pointers carry no state,
 * so the fixture resets them around each test.
 */
#include "gameapi/charsys/CharAnimTriggers.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using charsys::test::CharWorld;
using charsys::test::EntryFields;

namespace {

// ---- a recording trigger type -------------------------------------------------

struct Fired {
    float frame;
    // The address tells which of a trigger's ranges fired; the range lives until TearDown.
    const CharTriggerRange* range;
    uint32_t flags;
};
std::vector<Fired> gFired;

// The frame is copied out at the call, because the state moves on with the next advance.
void Record(const CharAnimTriggerCBData* c) { gFired.push_back({c->state->frame, c->range, c->flags}); }
// Reads the mode from the trigger's data at each query, so a test can switch modes by changing a
// local variable.
uint32_t ModeOf(const void* data, const CharInst*) { return *static_cast<const uint32_t*>(data); }

// ---- a recording effect system ------------------------------------------------

struct EffectInstance {
    int32_t effect;
    uint32_t flags = 0;
    float matrix[16];
};
// Lookups hand out pointers into live. They stay valid while other effects come and go, because
// map nodes do not move; releasing the effect ends them.
struct EffectSystem {
    std::map<int32_t, EffectInstance> live;
    std::vector<int32_t> released;
    std::vector<int32_t> detached;
    std::vector<std::vector<float>> once;      // matrices of effects started once
    std::vector<std::pair<int32_t, float>> particles; // untracked particles: type, rate
    // Shared by effects and particle emitters, so no two handles are equal, and none equals -1,
    // the answer for a failed start.
    int32_t nextId = 10;
    int32_t capacity = 1000;
    int set = 0;
} * gFx = nullptr;

// Entries are filled by position, so their order must match the service struct. The lambdas
// capture nothing, as they must convert to function pointers, and reach the current test's data
// through gFx, which has to be set first.
const CharSysEffectServices kRecordingFx = {
    [](void*) -> void* { return &gFx->set; },
    [](void*, int32_t effect, const float* m) -> int32_t {
        // Tested before the map is touched, since operator[] would insert the effect. With
        // capacity 0 the first start already fails, as 0 >= 0.
        if (int32_t(gFx->live.size()) >= gFx->capacity)
            return -1;
        EffectInstance& e = gFx->live[gFx->nextId];
        e.effect = effect;
        e.flags = 0x10;
        std::memcpy(e.matrix, m, sizeof e.matrix);
        return gFx->nextId++;
    },
    [](void*, int32_t, const float* m, uint32_t) { gFx->once.emplace_back(m, m + 16); },
    [](void*, int32_t id) -> uint32_t* {
        auto it = gFx->live.find(id);
        return it == gFx->live.end() ? nullptr : &it->second.flags;
    },
    [](void*, int32_t id) -> float* {
        // Hands out the stored matrix itself, so a caller that moves the effect writes where the
        // tests later read.
        auto it = gFx->live.find(id);
        return it == gFx->live.end() ? nullptr : it->second.matrix;
    },
    [](void*, int32_t id) {
        gFx->released.push_back(id);
        gFx->live.erase(id);
    },
    [](int32_t, const float*) -> int32_t { return gFx->nextId++; },
    nullptr,
    nullptr,
    [](int32_t emitter) { gFx->detached.push_back(emitter); },
    [](int32_t type, const float*, uint32_t, float rate) { gFx->particles.push_back({type, rate}); },
};

// Owns the world, the triggers with their ranges, and the effect recorder. Tests lend it their
// trigger data, and TearDown undoes SetUp roughly in reverse.
class Triggers : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFired.clear();
        type = CharAnimTriggerType_Register("Recorder", Record, nullptr, nullptr);
        type->rangeMode = ModeOf;
        CharAnimTriggers_RegisterBuiltIn(nullptr, nullptr);
        // Set before the table is installed, because its functions dereference gFx.
        gFx = &fx;
        previousFx = CharSys_SetEffectServices(&kRecordingFx);
    }
    void TearDown() override
    {
        // Instances go first, while the recording services still answer for any effect ended on
        // release, and while the triggers, ranges and types their states may refer to still exist.
        for (CharInst* i : world.instances)
            CharInst_Release(i);
        world.instances.clear();
        for (auto& t : triggers)
            while (CharTriggerRange* r = t->ranges.first) {
                // Unlinked before it is deleted, so the loop's next read of first does not touch
                // freed memory.
                t->ranges.Remove(r);
                delete r;
            }
        CharSys_SetEffectServices(previousFx);
        gFx = nullptr;
        CharAnimTriggers_DestroyAll();
    }
    // A trigger of the type on the entry, with the ranges and the data.
    CharAnimTrigger* AddTrigger(CharAnimEntry* e, CharAnimTriggerType* t, std::vector<std::pair<int, int>> ranges,
                                void* data)
    {
        // Held by unique_ptr so that its address survives the vector's growth; the entry's list
        // links to the object itself.
        triggers.push_back(std::make_unique<CharAnimTrigger>());
        CharAnimTrigger* trigger = triggers.back().get();
        trigger->type = t;
        trigger->owner = e;
        // Borrowed, not copied: tests pass the address of a local, which must live through the
        // last firing.
        trigger->triggerData.object = data;
        for (auto [from, to] : ranges) {
            auto* r = new CharTriggerRange;
            r->startFrame = int16_t(from);
            r->endFrame = int16_t(to);
            trigger->ranges.Append(r);
        }
        e->triggers.Append(trigger);
        return trigger;
    }
    // One frame of the game's order: advance, then fire.
    void Step(CharInst* inst, float dt)
    {
        // The advance moves the frames that the firing then tests. It also ages tracked effects,
        // so a step without a firing brings them nearer their end.
        CharInst_Advance(inst, dt, 1.0f);
        CharInst_FireTriggers(inst);
    }

    CharWorld world;
    CharAnimTriggerType* type = nullptr;
    std::vector<std::unique_ptr<CharAnimTrigger>> triggers;
    EffectSystem fx;
    const CharSysEffectServices* previousFx = nullptr;
};

TEST_F(Triggers, OncePerWholeFrameInModeOneAndOncePerLoopInModeTwo)
{
    // At one frame per second a time step in seconds is the same number of frames.
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 30, .fps = 1});
    uint32_t mode = 1;
    AddTrigger(e, type, {{10, 20}}, &mode);
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    for (int i = 0; i < 58; ++i) // half a frame per advance, to frame 29
        Step(inst, 0.5f);
    std::vector<float> frames;
    for (const Fired& f : gFired)
        frames.push_back(f.frame);
    // Step 20 lands exactly on frame 10 and is not recorded; 10.5 is the first firing and counts
    // for whole frame 10. From then on 11 fires and 11.5 does not, and so on up to 19; frame 20
    // adds nothing.
    EXPECT_EQ(frames, (std::vector<float>{10.5f, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(gFired[0].flags, uint32_t(CHAR_TRIGGER_NEWEST));

    gFired.clear();
    // The trigger's data points at this variable, so its mode changes without a new trigger.
    mode = 2;
    CharInst_PlayAction(inst, 1, CHARINST_PLAY_RESTART | CHARINST_PLAY_FORCE, 0);
    // 120 steps of 0.5 make 60 frames, twice the 30 of the entry, and mode 2 allows one firing in
    // each pass.
    for (int i = 0; i < 120; ++i) // two loops
        Step(inst, 0.5f);
    EXPECT_EQ(gFired.size(), 2u);
    EXPECT_EQ(inst->stateHead->loopCount, 2);
}

TEST_F(Triggers, AWrapFiresOnlyTheFirstCandidate)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 30});
    uint32_t mode = 0;
    // The wrapped step touches both ranges: 29 to 30 before the wrap and 0 to 2 after it.
    AddTrigger(e, type, {{0, 1}, {28, 30}}, &mode);
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    CharAnimState* s = inst->stateHead;
    s->prevFrame = 29.0f;
    s->frame = 2.0f;
    s->looped = 1;
    CharInst_FireTriggers(inst);
    ASSERT_EQ(gFired.size(), 1u);
    // The late range is the one that fires although it was appended second, so list order does not
    // decide.
    EXPECT_EQ(gFired[0].range->startFrame, 28);
}

TEST_F(Triggers, BlendingSwitchesFrozenStatesAndSharedBits)
{
    CharAnimEntry* a = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
    CharAnimEntry* b = world.Add({.action = 2, .entryFrame = 0, .exitFrame = 100, .blendIn = 0.5f, .blendOut = 0.5f});
    uint32_t mode = 0;
    CharAnimTrigger* outTrigger = AddTrigger(a, type, {{0, 100}}, &mode);
    // With the switch cleared the trigger stays silent while its state fades out; inTrigger does
    // the same for fading in.
    outTrigger->blendingOut = 0;
    CharAnimTrigger* inTrigger = AddTrigger(b, type, {{0, 100}}, &mode);
    inTrigger->blendingIn = 0;
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    ASSERT_EQ(gFired.size(), 1u); // a, alone in the queue
    gFired.clear();
    a->blendOut = charsys::test::Half(0.5f);
    CharInst_PlayAction(inst, 2, 0, 0);
    Step(inst, 0.1f);
    EXPECT_TRUE(gFired.empty()); // a is older now, b still blends in
    // With the step above this makes 0.6 seconds, past the blend of 0.5, so b is fully in and a
    // has left the queue.
    for (int i = 0; i < 5; ++i)
        Step(inst, 0.1f);
    EXPECT_FALSE(gFired.empty()); // b has blended in
    EXPECT_EQ(inst->stateCount, 1);

    // A frozen state fires nothing.
    gFired.clear();
    inst->stateHead->fps = 0.0f;
    Step(inst, 0.1f);
    EXPECT_TRUE(gFired.empty());
}

TEST_F(Triggers, TheThirtyThirdTriggerSharesTheFirstOnesBit)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
    uint32_t mode = 2;
    // The active mask has 32 bits, so the trigger at index 32 uses bit 0 again. The first trigger
    // has already set that bit in the same firing, and in mode 2 a set bit means the pass is done.
    for (int i = 0; i < 33; ++i)
        AddTrigger(e, type, {{0, 100}}, &mode);
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    EXPECT_EQ(gFired.size(), 32u);
    EXPECT_EQ(inst->stateHead->triggerActive, 0xFFFFFFFFu);
}

TEST_F(Triggers, UnregisteredAndDisabledTypesNeverFire)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
    uint32_t mode = 0;
    // A null type is what resolving leaves for a name that is not registered.
    AddTrigger(e, nullptr, {{0, 100}}, &mode);
    AddTrigger(e, type, {{0, 100}}, &mode);
    type->enabled = 0;
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    EXPECT_TRUE(gFired.empty());
}

TEST_F(Triggers, LayerTriggersTurnLayersOnThenOff)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
    CharTriggerLayersData data;
    data.layersOn = 0x6;
    data.layersOff = 0x2 | 0x80;
    AddTrigger(e, gCharTriggerLayers, {{0, 100}}, &data);
    CharInst* inst = world.NewInstance();
    inst->layerMask = 0x81;
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    // On is applied before off: 0x81 | 0x6 = 0x87, and taking out 0x82 leaves 0x5. The other order
    // would give 0x7, because bit 1 is in both masks.
    EXPECT_EQ(inst->layerMask, 0x5u);
}

TEST_F(Triggers, ResolvingFindsTypesByExactNameAndTheAttachmentPoints)
{
    gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Jump") == 0 ? 7 : -1; };
    CharAnimEntry* e = world.Add({.action = -1});
    char action[] = "Jump", layers[] = "Trigger Layers", lower[] = "trigger layers", hat[] = "hat";
    e->action = action;
    CharAnimTrigger* good = AddTrigger(e, nullptr, {}, nullptr);
    good->triggerType = layers;
    CharTriggerLayersData orphan;
    // Starts with a type and data, so the test sees both cleared when the lower-case name finds
    // nothing.
    CharAnimTrigger* bad = AddTrigger(e, type, {}, &orphan);
    bad->triggerType = lower;
    CharAttachmentAnim anim;
    anim.attachmentName = hat;
    e->attachmentAnims.Append(&anim);
    CharAnimEntry_Resolve(e);
    EXPECT_EQ(e->actionNumber, 7);
    EXPECT_EQ(good->type, gCharTriggerLayers);
    EXPECT_EQ(bad->type, nullptr);
    EXPECT_EQ(bad->triggerData.object, nullptr); // saved without data
    EXPECT_STREQ(bad->triggerType, "trigger layers");
    ASSERT_EQ(e->attachmentAnimTable.size(), 9u);
    EXPECT_EQ(e->attachmentAnimTable[0], &anim);
    // The names and anim are locals, while the triggers belong to the fixture and outlive them, so
    // the links are cut before the body returns.
    e->attachmentAnims.Remove(&anim);
    anim.attachmentName = nullptr;
    good->triggerType = bad->triggerType = nullptr;
    e->action = nullptr;
}

// With the reverse look-up installed the resolved name is freed and the
// "Action" property reads the number's name, so a save keeps it.
TEST_F(Triggers, AResolvedActionNameIsFreedAndReadBackFromItsNumber)
{
    gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Jump") == 0 ? 7 : -1; };
    gCharSysGlobals->actionName = [](int32_t action) -> const char* { return action == 7 ? "Jump" : nullptr; };
    ed::test::RegistryScope registry;
    CharSys_DefineClasses(registry.get());
    EdRef* property =
        ed::test::FindProperty(EdClassRegistry_FindClass(registry.get(), "Character Anim Entry"), "Action");
    ASSERT_NE(property, nullptr);
    struct Case {
        const char* name;
        uint16_t number;
        bool freed;
    };
    // Jump becomes 7 and its text can go. For Fly the lookup's -1 is stored as 0xFFFF in the
    // 16-bit number, and the text is kept because the number can no longer give the name.
    for (const Case c : {Case{"Jump", 7, true}, Case{"Fly", 0xFFFF, false}}) {
        CharAnimEntry* e = world.Add({.action = -1});
        // Allocated by the memory manager because a successful resolve frees it; a literal could
        // not be freed.
        e->action = RyStrDup(0, c.name, "test");
        CharAnimEntry_Resolve(e);
        EXPECT_EQ(e->actionNumber, c.number) << c.name;
        EXPECT_EQ(e->action == nullptr, c.freed) << c.name;
        char text[64] = {};
        property->GetValue(e, ED_TYPE_STRING, text, sizeof text);
        EXPECT_STREQ(text, c.name);
        if (e->action)
            RyMemFree(0, e->action);
        e->action = nullptr;
    }
    // With the reverse look-up left in place resolving would free known names, and the test above
    // passes a local array as one.
    gCharSysGlobals->actionName = nullptr;
    for (int32_t i = 0; i < registry.get()->classCount; ++i)
        ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
}

TEST_F(Triggers, ATrackedEffectFollowsWhileItsRangePlaysAndEndsTwoAdvancesLater)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 10, .exitFrame = 40, .fps = 1});
    CharTriggerVfxData data;
    data.effect = 5;
    data.flags = CHAR_FX_FOLLOW;
    data.base.locators = 0;
    data.base.atRoot = 1;
    AddTrigger(e, gCharTriggerVFX, {{10, 20}}, &data);
    CharInst* inst = world.NewInstance();
    int container = 0;
    inst->levelContainer = &container;
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 1.0f); // 10 -> 11
    ASSERT_EQ(fx.live.size(), 1u);
    const int32_t id = fx.live.begin()->first;
    EXPECT_EQ(fx.live[id].flags, 0x8u); // bit 4 cleared, bit 3 set
    for (int frame = 12; frame <= 20; ++frame) {
        // Moving the instance before each step shows that the effect is placed anew each time.
        inst->world[12] = float(frame);
        Step(inst, 1.0f);
        ASSERT_EQ(fx.live.count(id), 1u) << frame;
        EXPECT_EQ(fx.live[id].matrix[12], float(frame));
    }
    EXPECT_EQ(fx.live[id].flags & 0x6u, 0x6u);
    Step(inst, 1.0f); // 20 -> 21: no firing, aged once
    EXPECT_TRUE(fx.released.empty());
    // The second advance without a firing in between releases the effect and drops its record.
    Step(inst, 1.0f);
    EXPECT_EQ(fx.released, (std::vector<int32_t>{id}));
    EXPECT_EQ(inst->trackedVfx.count, 0);
}

TEST_F(Triggers, TrackedKeysAreLimitedAndClearingEndsThemAll)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 40});
    CharTriggerVfxData vfx;
    vfx.effect = 1;
    vfx.flags = CHAR_FX_FOLLOW_POSITION;
    vfx.base.locators = ~0ull;
    vfx.base.atRoot = 1; // 65 keys
    AddTrigger(e, gCharTriggerVFX, {{0, 40}}, &vfx);
    CharTriggerPtlData ptl;
    ptl.particleType = 3;
    ptl.flags = CHAR_FX_FOLLOW;
    ptl.base.locators = 0x3;
    AddTrigger(e, gCharTriggerParticle, {{0, 40}}, &ptl);
    CharInst* inst = world.NewInstance();
    int container = 0;
    inst->levelContainer = &container;
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    EXPECT_EQ(inst->trackedVfx.count, kCharTrackedVfxLimit);
    EXPECT_EQ(fx.live.size(), size_t(kCharTrackedVfxLimit));
    // Particles have a list of their own, so locator bits 0 and 1 still give two records when the
    // effect list is full.
    EXPECT_EQ(inst->trackedPtl.count, 2);
    CharInst_Clear(inst);
    EXPECT_EQ(inst->trackedVfx.count, 0);
    EXPECT_EQ(inst->trackedPtl.count, 0);
    EXPECT_EQ(fx.released.size(), size_t(kCharTrackedVfxLimit));
    EXPECT_EQ(fx.detached.size(), 2u);
}

TEST_F(Triggers, UntrackedEffectsStartOnceWithoutRotationAndAtTheFloorWhenAsked)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 40});
    CharTriggerVfxData vfx;
    vfx.effect = 2;
    // Without a follow flag the effect is started once and no record is kept.
    vfx.flags = CHAR_FX_NO_ROTATION | CHAR_FX_AT_FLOOR;
    vfx.base.locators = 0;
    vfx.base.atRoot = 1;
    AddTrigger(e, gCharTriggerVFX, {{0, 40}}, &vfx);
    CharTriggerPtlData ptl;
    ptl.particleType = 4;
    ptl.flags = 0;
    ptl.rate = 12;
    ptl.base.locators = 0x5; // two locators
    AddTrigger(e, gCharTriggerParticle, {{0, 40}}, &ptl);
    CharInst* inst = world.NewInstance();
    int container = 0;
    inst->levelContainer = &container;
    // A world turned a quarter about y, placed at (1, 2, 3); the floor at -5.
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    std::memcpy(inst->world, world, sizeof world);
    inst->terrainHeight = -5.0f;
    CharInst_PlayAction(inst, 1, 0, 0);
    CharInst_Advance(inst, 0.1f, 1.0f);
    CharInst_FireTriggers(inst);
    ASSERT_EQ(fx.once.size(), 1u);
    // The rotation is back to identity, x and z are the world's 1 and 3, and y is the terrain
    // height -5 instead of 2.
    EXPECT_EQ(fx.once[0], (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -5, 3, 1}));
    EXPECT_EQ(inst->trackedVfx.count, 0);
    EXPECT_EQ(fx.particles, (std::vector<std::pair<int32_t, float>>{{4, 12.0f}, {4, 12.0f}}));
    EXPECT_EQ(inst->trackedPtl.count, 0);
}

TEST_F(Triggers, AnEffectWithoutAFreeInstanceIsTriedAgainAtTheNextFiring)
{
    CharAnimEntry* e = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 40});
    CharTriggerVfxData vfx;
    vfx.effect = 1;
    vfx.flags = CHAR_FX_FOLLOW;
    vfx.base.locators = 0x1;
    AddTrigger(e, gCharTriggerVFX, {{0, 40}}, &vfx);
    CharInst* inst = world.NewInstance();
    int container = 0;
    inst->levelContainer = &container;
    fx.capacity = 0;
    CharInst_PlayAction(inst, 1, 0, 0);
    Step(inst, 0.1f);
    // The failed start keeps its record with handle -1, and the next firing uses it to try again.
    ASSERT_EQ(inst->trackedVfx.count, 1);
    EXPECT_EQ(inst->trackedVfx.first->handle, -1);
    fx.capacity = 10;
    Step(inst, 0.1f);
    EXPECT_NE(inst->trackedVfx.first->handle, -1);
}

} // namespace
