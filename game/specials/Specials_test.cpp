// Specials over real scene and rigid objects with real physics bodies: look-
// ups and numbering, instances and clone names, body switching, restores,
// the progress records and their saved bytes, and brick piece sets.
#include "game/specials/BrickSet.h"
#include "game/specials/FloatingBricks.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/CharacterPool.h"
#include "game/specials/SpecialProgress.h"
#include "game/specials/SpecialHookup.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/basics/GameMaths.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/PhysicsEffects.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/Water.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Collects what a progress record writes, and reads it back.
class ByteStream : public EdStream {
public:
    // The direction goes to the base class for Serialise to act on. Write and Read below do not
    // check it, so a test may also fill an input stream with Write.
    explicit ByteStream(int32_t direction) : EdStream(direction) {}
    int32_t Write(const void* data, int32_t size, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size * count);
        return size * count;
    }
    int32_t Read(void* data, int32_t size, int32_t count) override
    {
        const size_t n = size_t(size) * size_t(count);
        // A read that runs past the end takes nothing: the stream is marked failed, the target is
        // zeroed and the cursor stays put. With 30 bytes held and the cursor at 28, a 4-byte read
        // returns 0 and does not hand over the last two bytes.
        if (cursor + n > bytes.size()) {
            MarkFailed();
            std::memset(data, 0, n);
            return 0;
        }
        std::memcpy(data, bytes.data() + cursor, n);
        cursor += n;
        return int32_t(n);
    }
    std::vector<uint8_t> bytes;
    size_t cursor = 0;
};

// Gives each test an empty special system and three made-up class numbers: 1 for rigid, 2 for
// water and 3 for scene objects. The numbers passed by Scene and Rigid have to agree with these,
// because they decide which classes count as special.
class Specials : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gSpecialHooks;
        // With no hook set, showing a part set calls nothing outside the test. The kept hooks
        // return in TearDown.
        gSpecialHooks.showPartSet = nullptr;
        gSpecialRigidClass = 1;
        gSpecialWaterClass = 2;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system);
    }
    void TearDown() override
    {
        // The specials go first, while the rigid objects they point to still exist. Only then are
        // the originals deleted here. Deleting them in the other order would leave the specials
        // with dangling object pointers.
        SpecialSystem_DeleteAll(&system);
        // Original rigid objects belong to their physics file, not to their special.
        for (SceneObject* object : rigidOriginals)
            delete object;
        rigidOriginals.clear();
        gSpecialHooks = saved;
        gSpecialRigidClass = gSpecialWaterClass = gSpecialSceneClass = -1;
    }

    // Makes a special over a visible scene object. The animation is complete before the special is
    // created, because creation records the start state: Restore later returns to time 5 and speed
    // 2, the values set here.
    KuboSpecial* Scene(const char* name, bool animated = false)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        if (animated) {
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = 30;
            object->anim->flags = kAnimPlaying | kAnimLoop;
            object->anim->time = 5.0f;
            object->anim->speed = 2.0f;
        }
        return SpecialSystem_CreateSpecial(&system, object, 3);
    }
    // Makes a special over a rigid box placed at x. The matrix is set before the special is
    // created, so x is also the position that Restore returns to. The object is remembered in
    // rigidOriginals for TearDown to free.
    KuboSpecial* Rigid(const char* name, float x = 0.0f)
    {
        RigidObject* object = specialtest::NewRigidObject(name);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        object->SetMatrix(m);
        rigidOriginals.push_back(object);
        return SpecialSystem_CreateSpecial(&system, object, 1);
    }

    SpecialSystem system;
    SpecialHooks saved;
    std::vector<SceneObject*> rigidOriginals;
};

// A lookup ignores letter case, takes the first match in list order and gives that special a use
// number if it has none yet. The number later selects the special's progress record, so a repeated
// lookup must not change it.
TEST_F(Specials, FindNumbersTheFirstOfEqualNamesOnce)
{
    Scene("Crate");
    KuboSpecial* first = Scene("crate");
    Scene("other");
    // The list's first "Crate" is the one found, whatever the letter case.
    KuboSpecial* found = SpecialSystem_FindSpecial(&system, "CRATE", 0);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, first);
    EXPECT_EQ(found, system.specials.First());
    // Numbers start at 1 and the counter holds the next one to give. After the first lookup the
    // special has 1 and the counter stands at 2; the second lookup leaves both alone.
    EXPECT_EQ(found->useNumber, 1);
    EXPECT_EQ(SpecialSystem_FindSpecial(&system, "crate", 0), found);
    EXPECT_EQ(found->useNumber, 1);
    EXPECT_EQ(system.useCounter, 2);
    EXPECT_EQ(SpecialSystem_FindSpecial(&system, "missing", 0), nullptr);
    EXPECT_EQ(SpecialSystem_CreateSpecial(&system, nullptr, 3), nullptr);
    // The fixture registered classes 1, 2 and 3, so 7 belongs to none of them.
    EXPECT_EQ(SpecialSystem_IsSpecialClass(7), 0);
}

// Both argument arrays name the same system in their last word and differ only in the first: 2
// makes a special, 1 does not. The refused call comes first, so the same object can be used again
// for the accepted one.
TEST_F(Specials, CreateEventsMakeSpecialsOnlyFromLevelCreationData)
{
    auto* a = new SceneObject(nullptr, RyHSpecial{}, 3);
    const uintptr_t level[4] = {2, 0, 0, reinterpret_cast<uintptr_t>(&system)};
    const uintptr_t clone[4] = {1, 0, 0, reinterpret_cast<uintptr_t>(&system)};
    EXPECT_EQ(SpecialSystem_OnObjectCreated(a, 3, clone, 4), nullptr);
    KuboSpecial* s = SpecialSystem_OnObjectCreated(a, 3, level, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->system, &system);
    EXPECT_EQ(KuboSpecial_OfObject(a), s);
    EXPECT_EQ(SpecialSystem_FindByObject(&system, a), s);
}

// The last argument of GetInstance is an owner key. Calls with the same nonzero key share one
// counted instance of the template, while key 0 makes a new instance on each call.
TEST_F(Specials, InstancesShareByOwnerAndClonesStartAtIdentity)
{
    KuboSpecial* pipe = Rigid("pipe12", 7.0f);
    // Read before the first instance is made, since the clone's name is built from the counter's
    // value at that moment. The trailing digits of the template's name are replaced: with the
    // counter at 40, "pipe12" gives "pipe40".
    const uint32_t counter = gSpecialRenameCounter;
    KuboSpecial* a = SpecialSystem_GetInstance(&system, pipe, nullptr, 0x1234);
    KuboSpecial* b = SpecialSystem_GetInstance(&system, pipe, nullptr, 0x1234);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->useCount, 2);
    EXPECT_EQ(a->templateSpecial, pipe);
    EXPECT_EQ(std::string(a->Name()), "pipe" + std::to_string(counter));
    EXPECT_TRUE(a->IsInstanceObject());
    EXPECT_TRUE(a->IsRigid());
    EXPECT_NE(a->Body(), pipe->Body()); // the copy has its own body
    // The template stands at x = 7, yet its clone starts at the identity matrix. Whoever asks for
    // an instance has to place it.
    const float* m = a->GetMatrix();
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[0], 1.0f);
    // The instance received a use number without any lookup by name. The template was not looked
    // up before this either, so the first number was still free.
    EXPECT_EQ(a->useNumber, 1);

    KuboSpecial* c = SpecialSystem_GetInstance(&system, pipe, nullptr, 0);
    KuboSpecial* d = SpecialSystem_GetInstance(&system, pipe, nullptr, 0);
    EXPECT_NE(c, d);
    EXPECT_NE(c, a);
    // The search goes by the template's name and the owner key, not by the clone's own generated
    // name.
    EXPECT_EQ(SpecialSystem_FindInstanceByName(&system, "PIPE12", 0x1234), a);
    // Releasing counts down; the last owner's release destroys the instance.
    a->ReleaseInstance();
    // Two requests made the use count 2, so the first release brings it to 1 and the instance can
    // still be found. After the second release the pointer a is dangling and is not used again.
    EXPECT_EQ(SpecialSystem_FindInstance(&system, pipe, 0x1234), a);
    a->ReleaseInstance();
    EXPECT_EQ(SpecialSystem_FindInstance(&system, pipe, 0x1234), nullptr);
    pipe->ReleaseInstance(); // a template is never released
    EXPECT_EQ(SpecialSystem_FindSpecial(&system, "pipe12", 1), pipe);
}

// A special that goes destroys its own object: a level's scene object through the
// level's scene-object manager, which lets go of it; a scene object that no
// manager holds (a copy made outside a level) by itself. The manager's other
// objects stay.
TEST_F(Specials, AGoneSpecialDestroysItsObjectThroughTheManagerThatHoldsItOrByItself)
{
    // Reports its own destruction through a flag that lives in the test, so the check can be made
    // after the object's memory is gone.
    struct Watched : SceneObject {
        explicit Watched(bool* flag) : SceneObject(nullptr, RyHSpecial{}, 3), gone(flag) {}
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    LevelContainer level{"Level", nullptr};
    SceneObjectManager manager(&level);
    // Puts the manager in the slot where the scene-object helper looks it up, so that deleting a
    // special can find the manager holding its object.
    level.managers[SceneObjectHelper_Get()->managedSlot] = static_cast<EdClassManager*>(&manager);
    LevelContainer* const keptLevel = gCurrentLevelContainer;
    gCurrentLevelContainer = &level; // the level of objects made for no scene slot
    auto* stays = new SceneObject(nullptr, RyHSpecial{}, 3);
    manager.Append(stays);
    bool heldGone = false, copyGone = false;
    auto* held = new Watched(&heldGone);
    manager.Append(held);

    // The manager held two objects. Deleting the special takes its object out of the manager as
    // well as freeing it, which leaves a count of 1 with the other object first.
    delete SpecialSystem_CreateSpecial(&system, held, 3);
    EXPECT_TRUE(heldGone);
    EXPECT_EQ(manager.count, 1) << "its manager let go of it";
    EXPECT_EQ(manager.first, stays);

    // This object was not appended to the manager, so the special has to free it directly and the
    // manager's count must stay at 1.
    delete SpecialSystem_CreateSpecial(&system, new Watched(&copyGone), 3);
    EXPECT_TRUE(copyGone) << "freed though no manager holds it";
    EXPECT_EQ(manager.count, 1);
    // A clone of a plain scene object stands on its own and goes with its special.
    KuboSpecial* original = Scene("vase");
    KuboSpecial* copy = KuboSpecial_Clone(original, &system, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    delete copy;
    EXPECT_EQ(manager.count, 1);

    // The remaining object has no special to destroy it, so the manager does so while the level is
    // still the current one.
    manager.DestroyObject(static_cast<Placeable*>(stays), 0, 0, nullptr);
    EXPECT_EQ(manager.count, 0);
    // The manager was declared after the level and is therefore destroyed before it. Clearing the
    // slot keeps the container from holding a pointer to a manager that is already gone.
    level.managers[SceneObjectHelper_Get()->managedSlot] = nullptr;
    gCurrentLevelContainer = keptLevel;
}

// EnableObject returns the state from before the call, not whether it succeeded: 1 when the body
// was already on, 1 when it is switched off, and 0 when it is switched on again. A special without
// a body gives 0.
TEST_F(Specials, EnableObjectSwitchesTheBodyOnce)
{
    KuboSpecial* crate = Rigid("crate");
    KuboSpecial* scenery = Scene("wall");
    RigidBody* body = crate->Body();
    ASSERT_NE(body, nullptr);
    // The velocity serves as a marker. Enabling a body that is already enabled must leave it at 1,
    // whereas a real switch-off clears it.
    body->state->velocity = KineVec4{1, 2, 3, 0};
    EXPECT_EQ(crate->EnableObject(1), 1);
    EXPECT_EQ(body->state->velocity.x, 1.0f); // nothing changed
    EXPECT_EQ(scenery->EnableObject(1), 0);
    // A special without a body answers with the pointer value -1 here, not null, so a plain null
    // check on the result would not catch this case.
    EXPECT_EQ(scenery->GetEngineObject(), reinterpret_cast<RigidBody*>(intptr_t(-1)));

    EXPECT_EQ(crate->EnableObject(0), 1);
    EXPECT_FALSE(crate->BodyEnabled());
    // Switching off also stops the body and puts it to sleep. Switching on wakes it, but the old
    // velocity was cleared and does not come back.
    EXPECT_EQ(body->state->velocity.x, 0.0f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(crate->EnableObject(1), 0);
    EXPECT_FALSE(body->IsSleeping());

    // Filled with nines so that the zeros checked below must have been written by the call. A
    // special with no body still fills in the output.
    float v[4] = {9, 9, 9, 9};
    scenery->GetLinearVelocity(v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
    // A tiny velocity leaves a sleeping body asleep; a real one wakes it.
    body->Sleep();
    // The two speeds lie on either side of the wake limit: 0.01 leaves the body asleep and 0.1
    // wakes it.
    const float small[4] = {0.01f, 0, 0, 0};
    crate->SetLinearVelocity(small);
    EXPECT_TRUE(body->IsSleeping());
    const float big[4] = {0.1f, 0, 0, 0};
    crate->SetLinearVelocity(big);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_EQ(SpecialSystem_FindByBody(&system, body), crate);
}

// Restore with no record means back to the start state. In builder mode it still makes the object
// visible but leaves the body's on or off state alone; outside that mode it switches the body on
// again too.
TEST_F(Specials, RestoreInBuilderPlayKeepsTheBodyState)
{
    const int32_t keptMode = gBuilderMode;
    KuboSpecial* crate = Rigid("crate");
    crate->EnableObject(0);
    crate->object->SetVisible(0);
    gBuilderMode = 1; // a builder level being played
    crate->Restore(nullptr);
    EXPECT_TRUE(crate->object->IsVisible());
    EXPECT_FALSE(crate->BodyEnabled());
    gBuilderMode = 0;
    crate->Restore(nullptr);
    EXPECT_TRUE(crate->BodyEnabled());
    gBuilderMode = keptMode;
}

// Changes the flag, time, speed and position of an animated special, then checks that Restore
// without a record brings back what held when the special was created: time 5, speed 2, the flag
// set and the position at the origin.
TEST_F(Specials, AnimationControlAndRestoreToStart)
{
    KuboSpecial* door = Scene("door", true);
    EXPECT_TRUE(door->IsAnimated());
    EXPECT_EQ(door->GetAnimFrameCount(), 30.0f);
    EXPECT_EQ(door->GetAnimBaseSpeed(), 2.0f);
    // The direction has three answers: 0 for a positive speed, 1 for a negative one, and -1 when
    // the special has no animation, as the plain one shows further down.
    EXPECT_EQ(door->GetAnimDirection(), 0);
    door->SetAnimFlag24(0);
    door->SetAnimTime(12.0f);
    door->SetAnimSpeed(-1.0f);
    EXPECT_EQ(door->GetAnimDirection(), 1);
    const float at[3] = {1, 2, 3};
    door->SetPosition(at);
    EXPECT_EQ(door->GetPosition()[1], 2.0f);
    door->Restore(nullptr);
    EXPECT_EQ(door->GetAnimTime(), 5.0f);
    EXPECT_EQ(door->GetAnimSpeed(), 2.0f);
    EXPECT_EQ(door->IsAnimFlag24(), 1);
    EXPECT_EQ(door->GetPosition()[1], 0.0f);
    KuboSpecial* plain = Scene("plain");
    EXPECT_EQ(plain->GetAnimFrameCount(), -1.0f);
    EXPECT_EQ(plain->GetAnimDirection(), -1);
    EXPECT_EQ(door->QueryState(0), 1u);
    EXPECT_EQ(door->QueryState(2), 0u);
}

// There are two different empty results. A system without specials gives null, while one whose
// specials have no use numbers gives an object with count 0 and no record array. Callers need to
// handle both.
TEST_F(Specials, ProgressObjectsFollowTheNumbering)
{
    EXPECT_EQ(SpecialSystem_CreateProgress(&system), nullptr);
    Scene("a");
    SpecialSystemProgress* none = SpecialSystem_CreateProgress(&system);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->recordCount, 0);
    EXPECT_EQ(none->records, nullptr);
    delete none;
}

// For each of the four kinds, captures a special, writes the record, reads it into a second record
// and compares the fields. The kind follows from the animated state and the save-matrix flag,
// which is why that flag is set before KindOf is asked.
TEST_F(Specials, RecordKindsAndTheirSavedBytes)
{
    KuboSpecial* kinds[4] = {Scene("n"), Scene("m"), Scene("an", true), Scene("am", true)};
    kinds[1]->flags |= kSpecialSaveMatrix;
    kinds[3]->flags |= kSpecialSaveMatrix;
    const KuboSpecialProgressKind expect[4] = {kSpecialProgressNoAnimNoMatrix, kSpecialProgressNoAnimMatrix,
                                               kSpecialProgressAnimNoMatrix, kSpecialProgressAnimMatrix};
    // The smallest record is the state byte and a 2-byte alpha, 3 in all. A matrix adds 12 floats,
    // or 48 bytes, and an animation adds a 2-byte time and a 2-byte speed: 3 + 48 = 51, 3 + 4 = 7
    // and 3 + 4 + 48 = 55.
    const size_t sizes[4] = {3, 51, 7, 55};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(KuboSpecialProgress_KindOf(kinds[i]), expect[i]);
        KuboSpecialProgress record(expect[i]);
        record.Capture(kinds[i]);
        ByteStream out(ED_STREAM_OUTPUT);
        record.Serialise(&out);
        EXPECT_EQ(out.bytes.size(), sizes[i]);
        ByteStream in(ED_STREAM_INPUT);
        in.bytes = out.bytes;
        // The bytes do not include the kind, so the reading record has to be made with the same
        // kind as the written one. Otherwise it would expect another length and put the following
        // records out of step.
        KuboSpecialProgress back(expect[i]);
        back.Serialise(&in);
        EXPECT_EQ(std::memcmp(back.bits, record.bits, sizeof back.bits), 0);
        EXPECT_EQ(back.alpha, record.alpha);
        EXPECT_EQ(back.animTime, record.animTime);
    }
    KuboSpecialProgress noAnim(kSpecialProgressNoAnimNoMatrix);
    noAnim.bits[0] = noAnim.bits[2] = 1;
    // Flags 0 and 2 give 8 + 2 here, not the 1 + 4 = 5 of a plain one-bit-per-index layout. The
    // state byte is packed differently with and without an animation, so it can only be unpacked
    // by a record of the same kind.
    EXPECT_EQ(noAnim.PackedState(), 10);
    KuboSpecialProgress anim(kSpecialProgressAnimNoMatrix);
    anim.bits[0] = anim.bits[7] = 1;
    // With an animation all eight flags have a place in the byte. The first and the last give 1 +
    // 128 = 129.
    EXPECT_EQ(anim.PackedState(), 129);
    // Half floats are the engine's.
    KuboSpecialProgress timed(kSpecialProgressAnimNoMatrix);
    timed.Capture(kinds[2]);
    float five = 5.0f;
    uint32_t bits;
    // The conversion takes the float's bit pattern as an integer, so the bits are copied over;
    // passing the float itself would convert its value. The 5 is the start time that Scene gives
    // an animated object.
    std::memcpy(&bits, &five, 4);
    EXPECT_EQ(timed.animTime, uint16_t(RyFloatToHalf(bits)));
}

// Takes two numbered specials and one unnumbered special through save, write, read and restore.
// The crate gets its save-matrix flag before the progress object exists, because a record without
// a matrix could not bring back its moved position.
TEST_F(Specials, RestoreAllPutsNumberedSpecialsBackAndOthersToStart)
{
    KuboSpecial* crate = Rigid("crate", 1.0f);
    crate->flags |= kSpecialSaveMatrix;
    KuboSpecial* lamp = Scene("lamp");
    KuboSpecial* unnumbered = Scene("loose");
    SpecialSystem_FindSpecial(&system, "crate", 0);
    SpecialSystem_FindSpecial(&system, "lamp", 0);
    SpecialSystemProgress* progress = SpecialSystem_CreateProgress(&system);
    ASSERT_NE(progress, nullptr);
    // The crate has number 1 and the lamp number 2. Records are indexed by use number, so there
    // are three slots and slot 0 stays null.
    EXPECT_EQ(progress->recordCount, 3);
    EXPECT_EQ(progress->records[0], nullptr);

    // Play: the crate moves and sleeps off, the lamp goes dark.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    crate->object->SetMatrix(moved);
    crate->EnableObject(0);
    lamp->object->SetVisible(0);
    unnumbered->object->SetVisible(0);
    SpecialSystem_SaveProgress(&system, progress);

    // Through the save stream and back.
    ByteStream out(ED_STREAM_OUTPUT);
    ASSERT_TRUE(progress->Serialise(&out));
    SpecialSystemProgress* read = SpecialSystem_CreateProgress(&system);
    ByteStream in(ED_STREAM_INPUT);
    in.bytes = out.bytes;
    ASSERT_TRUE(read->Serialise(&in));

    // Everything is first put back to its start, with the crate at x = 1. What the next restore
    // shows therefore comes from the record and is not left over from play.
    SpecialSystem_RestoreAll(&system, nullptr);
    EXPECT_TRUE(crate->BodyEnabled());
    EXPECT_TRUE(lamp->object->IsVisible());
    EXPECT_EQ(crate->GetPosition()[0], 1.0f);

    SpecialSystem_RestoreAll(&system, read);
    EXPECT_FALSE(crate->BodyEnabled());
    EXPECT_EQ(crate->GetPosition()[0], 4.0f);
    EXPECT_EQ(crate->GetPosition()[2], 6.0f);
    EXPECT_FALSE(lamp->object->IsVisible());
    EXPECT_TRUE(unnumbered->object->IsVisible()); // no record: start state

    // A record count that differs from the level's applies nothing.
    ByteStream wrong(ED_STREAM_INPUT);
    // Three records are expected, so a count of 9 is refused. Write fills this input stream
    // directly, and the cursor still stands at the beginning for the read.
    const int32_t other = 9;
    wrong.Write(&other, 4, 1);
    EXPECT_FALSE(read->Serialise(&wrong));
    delete read;
    delete progress;
}

// Cuts one saved stream at three places. A record that was read whole is applied, and those from
// the cut onwards restore to the start state, even though Serialise reports failure for the
// stream.
TEST_F(Specials, ShortSaveStreamLeavesUnreadRecordsAtTheirStartState)
{
    KuboSpecial* crate = Rigid("crate", 1.0f);
    crate->flags |= kSpecialSaveMatrix;
    KuboSpecial* lamp = Scene("lamp");
    SpecialSystem_FindSpecial(&system, "crate", 0);
    SpecialSystem_FindSpecial(&system, "lamp", 0);
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    crate->object->SetMatrix(moved);
    crate->EnableObject(0);
    lamp->object->SetVisible(0);
    // SaveProgress is not called here: creating a progress object already captures the current
    // state. That is why the crate and the lamp are changed before this line.
    SpecialSystemProgress* saved = SpecialSystem_CreateProgress(&system);
    ASSERT_NE(saved, nullptr);
    ByteStream out(ED_STREAM_OUTPUT);
    ASSERT_TRUE(saved->Serialise(&out));
    // The record count takes 4 bytes, followed by the crate with its matrix at 51 and the lamp at
    // 3. They are written in use-number order, so a cut can lose the lamp and keep the crate but
    // not the reverse.
    ASSERT_EQ(out.bytes.size(), 4u + 51u + 3u);

    // Cut inside the lamp's record, inside the crate's, and right after the count.
    const struct {
        size_t keep;
        bool crateAsSaved;
    } cuts[] = {{4 + 51 + 1, true}, {30, false}, {4, false}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.keep);
        // A new object for each cut, because the capture at the end of a round clears the
        // start-state marks of the one used there.
        SpecialSystemProgress* read = SpecialSystem_CreateProgress(&system);
        ByteStream in(ED_STREAM_INPUT);
        in.bytes.assign(out.bytes.begin(), out.bytes.begin() + long(cut.keep));
        EXPECT_FALSE(read->Serialise(&in));
        SpecialSystem_RestoreAll(&system, read);
        // The saved crate was switched off at x = 4, while its start state is switched on at x =
        // 1. The lamp was saved hidden, so being visible in all three rounds shows that its cut
        // record was not applied.
        EXPECT_EQ(crate->BodyEnabled(), !cut.crateAsSaved);
        EXPECT_EQ(crate->GetPosition()[0], cut.crateAsSaved ? 4.0f : 1.0f);
        EXPECT_TRUE(lamp->object->IsVisible());
        // A later capture makes the record whole again.
        SpecialSystem_SaveProgress(&system, read);
        lamp->object->SetVisible(0);
        SpecialSystem_RestoreAll(&system, read);
        EXPECT_TRUE(lamp->object->IsVisible());
        // Returns the crate and the lamp to their changed state. If the next round began with them
        // at their start, its checks for a return to the start state would prove nothing.
        crate->object->SetMatrix(moved);
        crate->EnableObject(0);
        lamp->object->SetVisible(0);
        delete read;
    }
    delete saved;
}

// A record captured with the body enabled turns the animation inactive when it is restored, even
// if something made the animation active in between.
TEST_F(Specials, AnimatedBodyComesBackWithItsAnimationInactive)
{
    KuboSpecial* lift = Rigid("lift");
    lift->object->anim = new SceneObjectAnim;
    lift->object->anim->owner = lift->object;
    lift->object->anim->frameCount = 10;
    // The animation was added after the special was created, so the animated flag is set by hand.
    // The record's kind below names both the animation and the matrix to match.
    lift->flags |= kSpecialAnimated | kSpecialSaveMatrix;
    KuboSpecialProgress record(kSpecialProgressAnimMatrix);
    record.Capture(lift);
    EXPECT_EQ(record.bits[2], 1);
    SceneObjectAnim_SetActive(lift->object->anim, 1);
    record.Restore(lift);
    EXPECT_EQ(lift->object->anim->active, 0);
}

// Brick piece sets over rigid pieces.
class BrickSets : public Specials {
protected:
    // Adds nine pieces, each switched off and hidden, which is how unspawned pieces wait. A test
    // can then recognise a spawned piece by its being visible and enabled.
    void SetUp() override
    {
        Specials::SetUp();
        BrickSet_Init(&set, 9);
        for (int i = 0; i < 9; ++i) {
            KuboSpecial* piece = Rigid(("brick" + std::to_string(i)).c_str());
            piece->EnableObject(0);
            piece->object->SetVisible(0);
            pieces.push_back(piece);
            BrickSet_Add(&set, piece);
        }
    }
    void TearDown() override
    {
        // The set and its links let go of the pieces before the base fixture deletes the specials
        // they point to.
        BrickSet_DetachAll(&set);
        BrickSet_Free(&set);
        Specials::TearDown();
    }
    // An entry's piece pointer is set only while the piece is spawned, so counting the non-null
    // ones gives the number that are out.
    int Spawned() const
    {
        int n = 0;
        for (uint32_t i = 0; i < set.count; ++i)
            n += set.entries[i].piece ? 1 : 0;
        return n;
    }
    BrickSet set;
    std::vector<KuboSpecial*> pieces;
    // Members, so that they outlive the set's user list.
    BrickSetLink link, a, b;
};

// The fraction picks the last index to spawn and does not act as a plain count. For nine entries
// 0.5 reaches index 4, so entries 0 to 4 make five pieces. A fraction of 0 still spawns one, as
// the random-push test below relies on.
TEST_F(BrickSets, HalfFractionSpawnsTheFirstFiveOnce)
{
    BrickSet_Attach(&link, &set);
    EXPECT_EQ(BrickSet_SpawnForOwner(&link, &system, 0.5f), 5);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.entries[i].piece != nullptr, i <= 4);
        EXPECT_EQ(pieces[size_t(i)]->object->IsVisible() != 0, i <= 4);
        EXPECT_EQ(pieces[size_t(i)]->BodyEnabled(), i <= 4);
    }
    EXPECT_EQ(set.unspawned, 4u);
    // The same fraction again covers entries that are already out, so nothing new is spawned.
    // After a reset the same call gives five once more.
    EXPECT_EQ(BrickSet_SpawnForOwner(&link, &system, 0.5f), 0);
    BrickSet_Reset(&set, nullptr);
    EXPECT_EQ(set.unspawned, 9u);
    EXPECT_EQ(BrickSet_SpawnForOwner(&link, &system, 0.5f), 5);
    // Four pieces are still waiting and the fraction asks for all of them, but without a special
    // system nothing is spawned.
    EXPECT_EQ(BrickSet_Spawn(&set, nullptr, &link, 1.0f), 0);
}

// Attaching a user puts back pieces that were spawned before it came, here all nine spawned
// without a link. Attaching the same link again does not count it as a second user.
TEST_F(BrickSets, AttachingResetsEverySpawnedPiece)
{
    EXPECT_EQ(BrickSet_Spawn(&set, &system, nullptr, 1.0f), 9);
    BrickSet_Attach(&link, &set);
    EXPECT_EQ(Spawned(), 0);
    EXPECT_EQ(set.unspawned, 9u);
    BrickSet_Attach(&link, &set);
    EXPECT_EQ(set.userCount, 1u);
}

// The first draw goes to z, the second to y and the third to x, with y doubled before the half is
// taken off. Draws of 0.2, 0.6 and 0.9 would push by (0.4, 0.7, -0.3).
TEST_F(BrickSets, RandomPushTakesThreeDrawsInReverse)
{
    link.flags = kBrickLinkRandomPush | kBrickLinkPlace;
    link.position[0] = 3.0f;
    BrickSet_Attach(&link, &set);
    RyRandSeed(77);
    // Declarators in one declaration are initialised from left to right, so r1 is surely the first
    // draw. Reseeding afterwards makes the spawn repeat the same three numbers, and exact
    // comparison works only if nothing else draws in between.
    const float r1 = RyRandFloat(), r2 = RyRandFloat(), r3 = RyRandFloat();
    RyRandSeed(77);
    // Fraction 0 spawns just the first piece, so the three draws belong to it alone.
    ASSERT_EQ(BrickSet_Spawn(&set, &system, &link, 0.0f), 1);
    float v[4];
    pieces[0]->GetLinearVelocity(v);
    EXPECT_EQ(v[0], r3 - 0.5f);
    EXPECT_EQ(v[1], 2.0f * r2 - 0.5f);
    EXPECT_EQ(v[2], r1 - 0.5f);
    float m[16];
    pieces[0]->object->GetMatrix(m);
    EXPECT_EQ(m[12], 3.0f);
}

// Nine entries over two users come to four each, with one left over. The first user gets 0 to 3
// and the last gets 4 to 8.
TEST_F(BrickSets, UsersShareTheEntriesInAttachOrder)
{
    BrickSet_Attach(&a, &set);
    BrickSet_Attach(&b, &set);
    uint32_t first = 0, last = 0;
    ASSERT_TRUE(BrickSet_Share(&set, &a, &first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 3u);
    ASSERT_TRUE(BrickSet_Share(&set, &b, &first, &last));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(last, 8u); // the last user takes the remainder
    EXPECT_EQ(BrickSet_SpawnForOwner(&b, &system, 1.0f), 5);
    // A reset on behalf of one user touches that user's share only. The five spawned pieces belong
    // to b, so resetting a leaves them out.
    BrickSet_Reset(&set, &a);
    EXPECT_EQ(Spawned(), 5);
    BrickSet_Reset(&set, &b);
    EXPECT_EQ(Spawned(), 0);
}

// Floating bricks and the physics callbacks.
class Floating : public Specials {
protected:
    // The global points at the fixture's own manager, so code that goes through gFloatingBricks
    // and code given the manager directly work on the same bricks.
    void SetUp() override
    {
        Specials::SetUp();
        FloatingBricks_Init(&manager);
        gFloatingBricks = &manager;
    }
    void TearDown() override
    {
        // Floating bricks refer to specials, so they are cleared before the base fixture deletes
        // those. The global is reset because the manager dies with the fixture.
        FloatingBricks_Clear(&manager);
        gFloatingBricks = nullptr;
        Specials::TearDown();
    }
    FloatingBrickManager manager;
};

// The last argument of FloatingBrick_Float lengthens the float and raises the target. At 0 a brick
// floats for 3 seconds and rises by 0.3; at 1 it floats for 3.4 seconds and rises by 0.6.
TEST_F(Floating, CentreAndRimBricksFloatForTheirTimes)
{
    KuboSpecial* centre = Rigid("centre", 0.0f);
    KuboSpecial* rim = Rigid("rim", 2.0f);
    // The target height is taken from the body's matrix, so only the body is raised here: 1.0 plus
    // 0.3 gives the 1.3 expected below. The rim brick starts at 0 and gets 0.6.
    centre->Body()->matrix.row[3].y = 1.0f;
    EXPECT_EQ(FloatingBrick_Float(&manager, centre, 0.0f), 1);
    EXPECT_EQ(FloatingBrick_Float(&manager, rim, 1.0f), 1);
    FloatingBrick* c = FloatingBrick_Find(&manager, centre);
    FloatingBrick* r = FloatingBrick_Find(&manager, rim);
    ASSERT_TRUE(c && r);
    EXPECT_FLOAT_EQ(c->duration, 3.0f);
    EXPECT_FLOAT_EQ(c->target[1], 1.3f);
    EXPECT_NEAR(r->duration, 3.4f, 1e-5f);
    EXPECT_FLOAT_EQ(r->target[1], 0.6f);
    EXPECT_FLOAT_EQ(r->target[0], 2.0f);

    // Floating again refreshes the duration but keeps the brick and its timer.
    FloatingBricks_Update(&manager, 0.5f);
    // The result is 1 for a newly floating brick and 0 for one already in the manager. The pointer
    // c therefore stays good, now with a duration of 3.4 and its timer still at 0.5.
    EXPECT_EQ(FloatingBrick_Float(&manager, centre, 1.0f), 0);
    EXPECT_EQ(manager.count, 2u);
    EXPECT_EQ(c->timer, 0.5f);
    EXPECT_NEAR(c->duration, 3.4f, 1e-5f);
    // The hover drive pushes the body up towards its target.
    EXPECT_GT(centre->Body()->state->force.y, 0.0f);
    // Eight more half seconds bring both timers to 4.5, past the 3.4 second duration, so both
    // bricks are removed. The pointers c and r must not be used after this.
    for (int i = 0; i < 8; ++i)
        FloatingBricks_Update(&manager, 0.5f);
    EXPECT_EQ(manager.count, 0u);
}

// Only one brick qualifies: "near" is 0.5 away from the point and enabled. "off" is closer but
// disabled, and "far" is outside the radius of 1. Both calls return the number of bricks they
// affected.
TEST_F(Floating, SpellAreaFloatsAndPushesEnabledBricksOnly)
{
    KuboSpecial* near = Rigid("near", 0.5f);
    KuboSpecial* off = Rigid("off", 0.2f);
    Rigid("far", 5.0f);
    off->EnableObject(0);
    const float point[3] = {0, 0, 0};
    EXPECT_EQ(SpecialSystem_FloatBricks(&system, point, 1.0f), 1);
    EXPECT_EQ(manager.count, 1u);
    ASSERT_NE(FloatingBrick_Find(&manager, near), nullptr);
    // Halfway out to the radius the duration lies halfway between 3.0 and 3.4.
    EXPECT_NEAR(FloatingBrick_Find(&manager, near)->duration, 3.2f, 1e-5f);

    const float force[3] = {10, 0, 0};
    // A radius of 0 reaches no brick. With radius 1 the brick at 0.5 receives the full force of
    // 10, not a share reduced by distance.
    EXPECT_EQ(SpecialSystem_PushBricks(&system, force, point, 0.0f), 0);
    EXPECT_EQ(near->Body()->state->force.x, 0.0f);
    EXPECT_EQ(SpecialSystem_PushBricks(&system, force, point, 1.0f), 1);
    EXPECT_EQ(near->Body()->state->force.x, 10.0f);
}

// The speed test compares the squared speed with 9 and needs more than that: 3.1 gives 9.61 and
// counts as fast. A null body counts as not fast.
TEST_F(Floating, CallbacksDropBumpedBricksAndReportFastBodies)
{
    KuboSpecial* quick = Rigid("quick");
    KuboSpecial* slow = Rigid("slow");
    quick->Body()->state->velocity = KineVec4{3.1f, 0, 0, 0};
    slow->Body()->state->velocity = KineVec4{3.0f, 0, 0, 0}; // exactly 9.0: not above
    EXPECT_TRUE(FloatingBricks_MovesFast(quick->Body()));
    EXPECT_FALSE(FloatingBricks_MovesFast(slow->Body()));
    EXPECT_FALSE(FloatingBricks_MovesFast(nullptr));
    // Neither belongs to a moving-piece gizmo: the report changes nothing.
    BodyPair pair(quick->Body(), slow->Body());
    gCollisionCallBack.OnContacts(&pair, nullptr);
    EXPECT_TRUE(gCollisionCallBack.AllowPair(quick->Body(), slow->Body()));
    EXPECT_TRUE(gCollisionCallBack.AllowContact(quick->Body(), slow->Body()));

    // Being hit by a character ends the floating at once, without waiting for the duration to run
    // out.
    FloatingBrick_Float(&manager, slow, 0.0f);
    gCollisionCallBack.OnCharacterHit(nullptr, slow->Body(), nullptr);
    EXPECT_EQ(FloatingBrick_Find(&manager, slow), nullptr);
    EXPECT_EQ(manager.count, 0u);
}

// Level start and end act on globals, so the test keeps the callbacks and the manager pointer that
// were in force and puts both back itself.
TEST_F(Floating, LevelStartInstallsTheCallbacksAndTheStepRunsTheBricks)
{
    KineCallBacks* before = KineGetCallBacks();
    FloatingBrickManager* mine = gFloatingBricks;
    FloatingBricks_LevelStart();
    EXPECT_EQ(KineGetCallBacks(), &gCollisionCallBack);
    KuboSpecial* brick = Rigid("brick");
    FloatingBrick_Float(gFloatingBricks, brick, 0.0f);
    const float savedTime = Game_FrameTime;
    // SpecialSystem_Step takes its time from the global frame time, so one step must move the
    // brick's timer from 0 to exactly 0.25.
    Game_FrameTime = 0.25f;
    SpecialSystem_Step();
    EXPECT_EQ(FloatingBrick_Find(gFloatingBricks, brick)->timer, 0.25f);
    Game_FrameTime = savedTime;
    // Clears the brick while its special still exists. TearDown clears only the fixture's own
    // manager, and gFloatingBricks may point to another one after the level start.
    FloatingBricks_LevelEnd();
    EXPECT_EQ(gFloatingBricks->count, 0u);
    // Level end leaves no callbacks installed and does not bring back the earlier ones, so the
    // test has to do that on the next line.
    EXPECT_EQ(KineGetCallBacks(), nullptr);
    KineSetCallBacks(before);
    gFloatingBricks = mine;
}

// Creating a special marks a light body as debris: mass 0.5 gets the flag and the usual mass of 2
// does not. The light object is built by hand because the shared helper gives a fixed mass, and
// its body must be in place before the special is created.
TEST_F(Specials, LightBodiesAreMarked)
{
    KuboSpecial* heavy = Rigid("heavy");
    auto* object = new RigidObject(nullptr, RyHSpecial{}, 1);
    auto* body = new RigidBody(int32_t(MOTION_DYNAMIC));
    body->state->SetBoxMass(0.5f, KineVec(0.1f, 0.1f, 0.1f, 0.0f));
    object->body = body;
    rigidOriginals.push_back(object);
    KuboSpecial* light = SpecialSystem_CreateSpecial(&system, object, 1);
    EXPECT_NE(light->Body()->flags & BODY_DEBRIS, 0);
    EXPECT_EQ(heavy->Body()->flags & BODY_DEBRIS, 0);
}

// Every class's objects are announced when they are made; an object of a
// class that is not placeable (a character-system project, say) is not one
// and makes no special.
TEST_F(Specials, CreateEventsOfClassesThatAreNotPlaceableAreLeftAlone)
{
    ed::test::RegistryScope registry;
    EdClassInterface plain;
    EdClassRecord* record = EdClassRegistry_AddClass(registry.get(), "Plain", &plain, 0, nullptr, "test", 1.0f);
    ASSERT_NE(record, nullptr);
    // A negative placeable number is what marks a class as not placeable, so the rest of the test
    // depends on this.
    ASSERT_LT(plain.placeableNumber, 0);
    // Every word has all its bits set. Code that took this for a placeable and followed a pointer
    // in it would be likely to crash instead of quietly passing.
    struct NotAPlaceable {
        uint64_t words[8] = {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
    } object;
    // The load information is the kind that would make a special, so the object's class is the
    // only reason left for making none.
    specialtest::LoadingLevel loading(&system);
    FrameworkEventCreateData created;
    created.classNumber = EdClassRegistry_IndexOf(registry.get(), record);
    created.object = &object;
    created.context = &loading.load;
    Specials_OnObjectCreated(&created);
    EXPECT_EQ(system.specials.count, 0u);
}

// Only a level's own objects become specials: the create event's load
// information is of kind 2 for a scene slot of the level's container. The
// special system's own copies (kind 1), objects of a slot no level holds
// and objects made with no load information make none.
TEST_F(Specials, ACreatedObjectBecomesASpecialOnlyUnderALevelsLoadInformation)
{
    specialtest::LoadingLevel loading(&system);
    // Each of these differs from the level's own load information in one value: the first has kind
    // 1 instead of 2, the second has slot 1, where the test level is not installed.
    EdCreationContext copy{1, 0, 0}, otherSlot{2, 1, 0};
    const struct {
        const char* what;
        EdCreationContext* load;
        bool special;
    } cases[] = {{"level", &loading.load, true}, {"copy", &copy, false}, {"other slot", &otherSlot, false},
                 {"none", nullptr, false}};
    for (const auto& k : cases) {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(k.what);
        FrameworkEventCreateData created;
        created.classNumber = 3;
        created.object = static_cast<Placeable*>(object);
        created.context = k.load;
        Specials_OnObjectCreated(&created);
        KuboSpecial* special = KuboSpecial_OfObject(object);
        EXPECT_EQ(special != nullptr, k.special) << k.what;
        if (special) {
            EXPECT_EQ(special->system, &system) << k.what;
            // The link is cut on both sides. The special must not free the object that the test
            // deletes below, and the object must not reach back to its special when it goes.
            special->object = nullptr; // the fixture deletes the special, the test its object
        }
        object->special = nullptr;
        delete object;
    }
    EXPECT_EQ(system.specials.count, 1u);
}

// Follows one object through its life by the outer entry points: the create event, a lookup by the
// gizmo code, an instance made and released, and at last the destroy event.
TEST_F(Specials, FrameworkEventsAndGizmoTablesReachTheLevelsSpecials)
{
    ry::test::KeptGlobals kept;
    kept(gEdClassRegistry, EdClassRegistry{}); // no class table: the events' objects are taken as they come

    auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
    object->SetName("Gate");
    specialtest::LoadingLevel loading(&system);
    FrameworkEventCreateData created;
    created.classNumber = 3;
    created.object = static_cast<Placeable*>(object);
    created.context = &loading.load;
    Specials_OnObjectCreated(&created);
    KuboSpecial* gate = KuboSpecial_OfObject(object);
    ASSERT_NE(gate, nullptr);

    WorldInfo level;
    level.specialSystem = &system;
    // The lookup through the world ignores letter case and numbers the special on first use, just
    // like a direct lookup in the system.
    EXPECT_EQ(GizmoWorld_FindLevelSpecial(&level, "gate"), gate);
    EXPECT_EQ(gate->useNumber, 1);
    EXPECT_TRUE(GizmoWorld_HasSpecialSystem(&level));
    gate->SetVisible(0);
    EXPECT_FALSE(gate->object->IsVisible());
    // Sets the save-matrix flag, so that a progress record made for this special from now on also
    // keeps its position.
    GizmoWorld_SpecialFlag(gate);
    EXPECT_NE(gate->flags & kSpecialSaveMatrix, 0u);
    KuboSpecial* copy = SpecialSystem_GetInstance(&system, gate, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->templateSpecial, gate);
    copy->ReleaseInstance();
    EXPECT_EQ(SpecialSystem_FindInstance(&system, gate, 0), nullptr);

    // An object destroyed from outside leaves its special without it.
    FrameworkEventDestroyData destroyed;
    destroyed.object = static_cast<Placeable*>(object);
    // The event must come before the delete. It clears the special's object pointer, so the system
    // does not touch or free the object again in TearDown.
    Specials_OnObjectDestroyed(&destroyed);
    EXPECT_EQ(gate->object, nullptr);
    delete object;

}

} // namespace

// Contact sounds: two bodies stepped in a real physics scene with the game's
// collision callback reach the framework's contact sounds.
class ContactSounds : public ::testing::Test {
protected:
    // Three different materials, so that the sound in a recorded slot tells which body's material
    // supplied it.
    static constexpr int8_t kFloor = 5, kCrate = 6, kPond = 7;

    // The collision agents and the solver are set up before any scene is stepped, and level start
    // installs the game's contact callback that the sounds arrive through. The sound listener is
    // shared with the framework, so its slots, activity and time are copied before they are
    // changed.
    void SetUp() override
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        keptCallBacks = KineGetCallBacks();
        keptBricks = gFloatingBricks;
        FloatingBricks_LevelStart();
        effects = static_cast<PhysicsEffects*>(PhysicsContactSound_Create());
        ASSERT_NE(effects, nullptr);
        std::memcpy(keptSlots, effects->slots, sizeof keptSlots);
        keptActive = effects->active;
        keptTime = effects->time;
        for (int8_t m : {kFloor, kCrate, kPond})
            keptMaterials.push_back(*PhysicsMaterialEffects_Of(m));
        // A running level, past its quiet start and fade-in.
        effects->HandleEvent(kEventLevelStarted, nullptr);
        // Set after the event, straight to the end of the quiet and fade-in times. Otherwise the
        // landings, which come within the first steps, would be silenced or weakened.
        effects->time = effects->quietTime + effects->fadeInLength;
        // The framework's physics manager steps the scene in play.
        physics.reset(static_cast<KineManager*>(KineManager_Create(&container, 0)));
        ASSERT_NE(physics, nullptr);
        scene = physics->scene;
        scene->SetGravity(-9.8f);
    }
    void TearDown() override
    {
        // Bodies leave the scene and are freed while the scene still exists. The reset that
        // follows ends the manager, after which the scene pointer must not be used.
        for (Entity* e : owned) {
            scene->RemoveEntity(e);
            delete e;
        }
        physics.reset();
        FloatingBricks_LevelEnd();
        // Comes after the level end, which removes the installed callbacks; the other way round
        // the kept ones would be lost.
        KineSetCallBacks(keptCallBacks);
        gFloatingBricks = keptBricks;
        int i = 0;
        for (int8_t m : {kFloor, kCrate, kPond})
            *PhysicsMaterialEffects_Of(m) = keptMaterials[i++];
        // The framework's listener keeps its place; only its values go back.
        std::memcpy(effects->slots, keptSlots, sizeof keptSlots);
        effects->active = keptActive;
        effects->time = keptTime;
    }
    // Adds a box to the scene and to the list that TearDown frees. The floors are given mass 0 and
    // stay where they are. A floor of half-size 5 centred at y = -5 has its top at y = 0.
    RigidBody* Box(float half, float x, float y, float mass, int8_t material)
    {
        KineMatrix at = KineIdentity();
        at.row[3] = KineVec(x, y, 0.0f);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(half, half, half, 0), at, mass);
        b->geom->material = material;
        owned.push_back(b);
        scene->AddEntity(b);
        return b;
    }
    // Steps the scene alone at 60 steps a second, leaving out the rest of the manager's frame. The
    // test that needs a sound really playing steps the manager instead.
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            KineLocalList<Entity, 64> moved;
            scene->Step(1.0f / 60.0f, moved);
        }
    }
    // The pointers lead into the live slot array, so what they show can change with the next step
    // or when a slot is cleared.
    std::vector<const PhysicsEffectSlot*> Recorded(int32_t sound) const
    {
        std::vector<const PhysicsEffectSlot*> found;
        for (const PhysicsEffectSlot& s : effects->slots)
            if (s.sound == sound)
                found.push_back(&s);
        return found;
    }

    KineCallBacks* keptCallBacks = nullptr;
    FloatingBrickManager* keptBricks = nullptr;
    PhysicsEffects* effects = nullptr;
    PhysicsEffectSlot keptSlots[PhysicsEffects::kSlotCount];
    uint8_t keptActive = 0;
    float keptTime = 0.0f;
    std::vector<PhysicsMaterialEffects> keptMaterials;
    // Declared before the manager that is made with its address, so that it is destroyed after it.
    LevelContainer container{"level", nullptr};
    std::unique_ptr<KineManager> physics;
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
};

// Unlike the recording tests, this one steps the physics manager, whose frame also hands recorded
// contacts to the sound system. Hard and soft sound are the same, so the landing speed does not
// decide the result.
TEST_F(ContactSounds, ThePhysicsFramePlaysTheLandingThroughTheSoundSystem)
{
    ry::test::SoundScope sound({"thud"});
    ASSERT_TRUE(sound.ok());
    PhysicsMaterialEffects* crate = PhysicsMaterialEffects_Of(kCrate);
    crate->hardSound = crate->softSound = sound.Index("thud");
    Box(5.0f, 0.0f, -5.0f, 0.0f, kFloor);
    // The crate's underside is 0.02 above the floor. At 4 units a second it arrives within the
    // first step, far inside the limit of 30.
    RigidBody* falling = Box(0.5f, 0.0f, 0.52f, 2.0f, kCrate);
    falling->state->velocity = KineVec(0.0f, -4.0f, 0.0f, 0.0f);
    for (int i = 0; i < 30 && sound.Voices("thud") == 0; ++i)
        physics->Step(1.0f / 60.0f, 0);
    EXPECT_EQ(sound.Voices("thud"), 1);
    EXPECT_EQ(Recorded(sound.Index("thud")).size(), 1u) << "one playing slot holds it";
}

// The hard and soft sounds get different numbers, so the slot shows which one was chosen. The loop
// stops at the first recorded impact, before later contacts could add to it.
TEST_F(ContactSounds, AFallingCrateRecordsAnImpactOfItsMaterial)
{
    PhysicsMaterialEffects* crate = PhysicsMaterialEffects_Of(kCrate);
    crate->hardSound = 41;
    crate->softSound = 42;
    crate->hardSpeedThreshold = 1.0f;
    Box(5.0f, 0.0f, -5.0f, 0.0f, kFloor);
    RigidBody* falling = Box(0.5f, 0.0f, 0.52f, 2.0f, kCrate);
    falling->state->velocity = KineVec(0.0f, -4.0f, 0.0f, 0.0f);
    for (int i = 0; i < 30 && Recorded(41).empty() && Recorded(42).empty(); ++i)
        Step(1);
    const std::vector<const PhysicsEffectSlot*> hard = Recorded(41);
    ASSERT_EQ(hard.size(), 1u) << "a 4 m/s landing is above the threshold: the hard sound";
    EXPECT_TRUE(Recorded(42).empty());
    EXPECT_GT(hard[0]->intensity, 0.05f);
    EXPECT_EQ(hard[0]->continuous, 0);
    EXPECT_NEAR(hard[0]->position[1], 0.0f, 0.1f) << "at the contact, on the floor's top";
}

// The same landing as in the test above, but with no sounds given to the materials. All 30 steps
// are run, and -1 is the sound number of an empty slot.
TEST_F(ContactSounds, MaterialsWithoutSoundsRecordNothing)
{
    Box(5.0f, 0.0f, -5.0f, 0.0f, kFloor);
    RigidBody* falling = Box(0.5f, 0.0f, 0.52f, 2.0f, kCrate);
    falling->state->velocity = KineVec(0.0f, -4.0f, 0.0f, 0.0f);
    Step(30);
    for (const PhysicsEffectSlot& s : effects->slots)
        EXPECT_EQ(s.sound, -1);
}

TEST_F(ContactSounds, ACrateSlidingOnTheFloorRecordsItsSlide)
{
    // The moving body's material gives the sound.
    PhysicsMaterialEffects* crateMaterial = PhysicsMaterialEffects_Of(kCrate);
    crateMaterial->slideSound = 43;
    crateMaterial->slideScale = 1.0f;
    // The floor gets a slide sound too, so the check below can tell that the moving body's
    // material was chosen.
    PhysicsMaterialEffects_Of(kFloor)->slideSound = 45;
    Box(20.0f, 0.0f, -20.0f, 0.0f, kFloor);
    RigidBody* crate = Box(0.5f, 0.0f, 0.5f, 2.0f, kCrate);
    Step(20); // settled
    crate->state->velocity = KineVec(3.0f, 0.0f, 0.0f, 0.0f);
    // A crate that has settled may be asleep, and setting the velocity field directly does not
    // wake it.
    crate->Wake();
    for (int i = 0; i < 10 && Recorded(43).empty(); ++i)
        Step(1);
    const std::vector<const PhysicsEffectSlot*> slides = Recorded(43);
    ASSERT_EQ(slides.size(), 1u);
    EXPECT_TRUE(Recorded(45).empty()) << "the resting floor's sound is not the one";
    EXPECT_EQ(slides[0]->continuous, 1);
    // The same pair keeps one contact from step to step: a playing slide goes on.
    const uintptr_t contact = slides[0]->contact;
    // The found pointers are const, so the slot's index is worked out to reach the writable one.
    // Once it is cleared, a slot for sound 43 after the next step must be a new recording, and it
    // must carry the same contact value.
    effects->slots[slides[0] - effects->slots].Clear();
    Step(1);
    ASSERT_EQ(Recorded(43).size(), 1u);
    EXPECT_EQ(Recorded(43)[0]->contact, contact);
}

// The water's material supplies the splash, and the position comes from the crate. The test checks
// for one recording on entry and for none while the crate is in the water.
TEST_F(ContactSounds, ACrateDroppedIntoWaterRecordsOneSplashAtTheCrate)
{
    PhysicsMaterialEffects* pond = PhysicsMaterialEffects_Of(kPond);
    pond->hardSound = 44;
    pond->hardScale = 1.0f;
    Water* water = new Water;
    water->SetGeom(new BoxGeom(KineVec(10, 5, 10, 0)));
    // The material is stored in the geometry, so the geometry has to be set first.
    water->geom->material = kPond;
    KineMatrix at = KineIdentity();
    at.row[3] = KineVec(0.0f, -5.0f, 0.0f); // surface at y = 0
    water->SetMatrix(at);
    owned.push_back(water);
    scene->AddEntity(water);
    // A wooden crate: the water's lift does not throw it back up at once.
    RigidBody* crate = Box(0.5f, 0.0f, 0.6f, 600.0f, kCrate);
    // The crate's underside starts 0.1 above the surface and comes down at 3 units a second, so it
    // touches the water after two or three steps.
    crate->state->velocity = KineVec(0.0f, -3.0f, 0.0f, 0.0f);
    for (int i = 0; i < 30 && Recorded(44).empty(); ++i)
        Step(1);
    const std::vector<const PhysicsEffectSlot*> splash = Recorded(44);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_GT(splash[0]->intensity, 0.05f);
    // At the crate where it touched the surface.
    EXPECT_FLOAT_EQ(splash[0]->position[1], crate->matrix.row[3].y);
    EXPECT_LT(splash[0]->position[1], 0.6f);
    // Under water the crate enters no more.
    effects->slots[splash[0] - effects->slots].Clear();
    // The slot was cleared, so a second entry during these ten steps would show up as a new
    // recording.
    Step(10);
    EXPECT_TRUE(Recorded(44).empty());
}

namespace {

// With no current world there is no special system to step. The call returning without a crash is
// the whole check.
TEST(SpecialsStep, WithoutAWorldTheSpecialsStepDoesNothing)
{
    WorldInfo* saved = gCurrentWorld;
    gCurrentWorld = nullptr;
    Specials_Step();
    gCurrentWorld = saved;
    SUCCEED();
}

} // namespace
