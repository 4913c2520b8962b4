// Special objects' accessors and the animation holders that drive them.
#include "gameapi/scene/SpecialObject.h"

#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Keeps the real matrix behaviour and counts calls, so a test can tell a call that stored a matrix
// from one that was skipped.
class RecordingObject : public SpecialObject {
public:
    void SetMatrixSlot(const float* m) override
    {
        // The base call has to stay, because later checks read the stored matrix back through
        // ClassObject_GetMatrix as well as the count.
        SpecialObject::SetMatrixSlot(m);
        ++sets;
    }
    // Records the flag word and does not call the base, so refreshes holds exactly what was
    // passed, in call order.
    void RefreshSlot(uint32_t f) override { refreshes.push_back(f); }
    int sets = 0;
    std::vector<uint32_t> refreshes;
};

TEST(SpecialObjects, AlphaFlagsAndBytes)
{
    SpecialObject o;
    ClassObject_SetAlpha(&o, 0.5f);
    // 0.5 * 255 is 127.5 and the fraction is dropped. The float read back is therefore 127/255,
    // about 0.498, and not the 0.5 that went in.
    EXPECT_EQ(o.alpha, 127);
    EXPECT_FLOAT_EQ(ClassObject_GetAlpha(&o), 127.0f / 255.0f);
    const struct {
        float value;
        uint8_t want;
    } alphas[] = {{1.0f, 255}, {2.0f, 255}, {0.0f, 0}, {-1.0f, 0}, {0.999f, 254}};
    // Values outside 0 to 1 are clamped before the conversion, and 0.999 * 255 = 254.745 gives
    // 254, so only a full 1.0 reaches 255.
    for (const auto& a : alphas) {
        ClassObject_SetAlpha(&o, a.value);
        EXPECT_EQ(o.alpha, a.want) << a.value;
    }
    ClassObject_SetDisplayByte(&o, 9);
    EXPECT_EQ(ClassObject_GetDisplayByte(&o), 9);
    EXPECT_EQ(ClassObject_TestFlag12(&o), 0);
    o.flags |= SPECIAL_FLAG_12;
    // A set flag reads as -1, not 1, so callers must test for nonzero.
    EXPECT_EQ(ClassObject_TestFlag12(&o), -1);
    ClassObject_SetFlag2(&o, 1);
    EXPECT_TRUE(o.flags & SPECIAL_FLAG_2);
    ClassObject_SetFlag2(&o, 0);
    EXPECT_FALSE(o.flags & SPECIAL_FLAG_2);

    SpecialObject a, b;
    // mb is declared before ma because ma links to it; the group then starts at ma and reaches a
    // first, then b.
    ObjectGroupMember mb{nullptr, &b}, ma{&mb, &a};
    ObjectGroup group{0, &ma};
    ObjectGroup_SetFlag22(&group, 1);
    EXPECT_EQ(group.flag22, 1);
    EXPECT_EQ(ClassObject_GetFlag22(&a), 1);
    EXPECT_EQ(ClassObject_GetFlag22(&b), 1);
    // The group call writes the flag into each member, so one member can still be changed alone
    // afterwards.
    ClassObject_SetFlag22(&b, 0);
    EXPECT_EQ(ClassObject_GetFlag22(&b), 0);
}

TEST(SpecialObjects, MatrixCentreAndRefresh)
{
    SpecialObject o;
    // A null matrix is taken as identity, which is why element 15 is 1 while SPECIAL_OWN_MATRIX
    // stays clear.
    ClassObject_SetMatrix(&o, nullptr); // no model: the origin
    EXPECT_FALSE(o.flags & SPECIAL_OWN_MATRIX);
    EXPECT_EQ(o.matrix[15], 1.0f);
    EXPECT_EQ(o.worldCentre[0], 0.0f);
    // The box middle is (1, 2, 3). Moving it by 10 along x gives a world centre of (11, 2, 3).
    SpecialModel model{{0, 0, 0}, {2, 4, 6}};
    o.model = &model;
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[12] = 10.0f;
    ClassObject_SetMatrix(&o, m);
    EXPECT_TRUE(o.flags & SPECIAL_OWN_MATRIX);
    EXPECT_FLOAT_EQ(o.worldCentre[0], 11.0f);
    EXPECT_FLOAT_EQ(o.worldCentre[2], 3.0f);

    RecordingObject r;
    // A nonzero word causes no refresh. Going from 5 back to 0 causes one, and of the two flags
    // set here only SPECIAL_FLAG_17 is passed on.
    r.flags = SPECIAL_FLAG_17 | SPECIAL_FLAG_2;
    ClassObject_SetRefreshWord(&r, 5);
    EXPECT_TRUE(r.refreshes.empty());
    ClassObject_SetRefreshWord(&r, 0);
    EXPECT_EQ(r.refreshes, (std::vector<uint32_t>{SPECIAL_FLAG_17}));

    // Without a holder the world matrix goes through the set-matrix slot.
    ClassObject_SetWorldMatrix(&r, m);
    EXPECT_EQ(r.sets, 1);
    float out[16];
    ClassObject_GetMatrix(&r, out);
    EXPECT_EQ(out[12], 10.0f);
}

TEST(AnimHolders, ActivationTimesAndMatrices)
{
    AnimHolderOwner owner{};
    RyListInit(&owner.holders);
    AnimState states[2]{};
    AnimHolder holders[2]{};
    RecordingObject objects[2];
    for (int i = 0; i < 2; ++i) {
        std::memcpy(states[i].baseMatrix, RyMtxIdentity, sizeof states[i].baseMatrix);
        // Differs from the start time of 0.5, so the first jump to the start counts as a change
        // and is not skipped.
        states[i].currentTime = -1.0f;
        states[i].startTime = 0.5f;
        states[i].clipIndex = 0xFFFF;
        states[i].frameCount = 30;
        holders[i] = {{nullptr, nullptr}, &owner, &states[i], nullptr, 0, &objects[i], 0};
        objects[i].holder = &holders[i];
        // The holders must be linked into the owner's list before AnimHolder_SetActive is called,
        // since that moves them within it.
        RyListInsertAfter(&owner.holders, &holders[i].link, nullptr);
    }
    // Activating moves a holder to the front and deactivating moves it to the back. The count of 2
    // afterwards shows that the link is moved and not inserted twice.
    AnimHolder_SetActive(&holders[1], 1);
    EXPECT_EQ(owner.holders.first, &holders[1].link);
    AnimHolder_SetActive(&holders[1], 1); // no change: stays
    AnimHolder_SetActive(&holders[1], 0);
    EXPECT_EQ(owner.holders.last, &holders[1].link);
    EXPECT_EQ(RyListCount(&owner.holders), 2);

    AnimHolder_GotoTime(&holders[0], -1.0f); // the start time
    EXPECT_EQ(states[0].currentTime, 0.5f);
    EXPECT_TRUE(states[0].flags & ANIM_TIME_SET);
    EXPECT_EQ(objects[0].sets, 1);
    AnimHolder_GotoTime(&holders[0], 0.5f); // the current time: nothing
    // -1 is resolved to the start time before the comparison. It becomes 0.5, which is already
    // current, so the matrix is not set again.
    AnimHolder_GotoTime(&holders[0], -1.0f);
    EXPECT_EQ(objects[0].sets, 1);
    AnimHolder_GotoTime(&holders[0], 0.75f);
    EXPECT_EQ(objects[0].sets, 2);

    // A world matrix with a holder becomes its base and restarts it.
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[13] = 4.0f;
    // The time had been moved to 0.75, so finding 0.5 afterwards shows the restart, and the
    // object's world matrix is already up to date without a further call.
    ClassObject_SetWorldMatrix(&objects[0], m);
    EXPECT_EQ(states[0].baseMatrix[13], 4.0f);
    EXPECT_EQ(holders[0].active, 1);
    EXPECT_EQ(states[0].currentTime, 0.5f);
    EXPECT_EQ(objects[0].worldMatrix[13], 4.0f);
    float got[16];
    ClassObject_GetMatrix(&objects[0], got);
    EXPECT_EQ(got[13], 4.0f);

    // Offsets: rotation then translation, or translation alone.
    float offset[16];
    std::memcpy(offset, RyMtxIdentity, sizeof offset);
    offset[0] = 0; offset[2] = -1; offset[8] = 1; offset[10] = 0; // a quarter turn about y
    offset[12] = 1.0f;
    states[0].baseMatrix[12] = 2.0f; // base at (2, 4, 0)
    AnimHolder_GetMatrixAtTime(&holders[0], 0.0f, got, offset, 1, 0);
    EXPECT_FLOAT_EQ(got[12], 1.0f);   // (2, 4, 0) turned to (0, 4, -2), then + 1
    EXPECT_FLOAT_EQ(got[14], -2.0f);
    // With the last argument 1 the offset's rotation is ignored: (2, 4, 0) + (1, 0, 0) = (3, 4,
    // 0).
    AnimHolder_GetMatrixAtTime(&holders[0], 0.0f, got, offset, 1, 1);
    EXPECT_FLOAT_EQ(got[12], 3.0f);
    EXPECT_FLOAT_EQ(got[14], 0.0f);
    AnimHolder holderless{};
    holderless.object = &objects[1];
    // A value that identity does not have, so the two fallbacks of a holder without a state can be
    // told apart.
    objects[1].worldMatrix[5] = 7.0f;
    AnimHolder_GetMatrixAtTime(&holderless, 0.0f, got, nullptr, 0, 0);
    EXPECT_EQ(got[5], 1.0f); // identity
    AnimHolder_GetMatrixAtTime(&holderless, 0.0f, got, offset, 1, 0);
    EXPECT_EQ(got[5], 7.0f); // the object's own matrix
    EXPECT_EQ(AnimHolder_GetFrameCount(&holders[0]), 30);
    // -1 marks a holder without an animation state, which keeps it distinct from a real count of
    // zero.
    EXPECT_EQ(AnimHolder_GetFrameCount(&holderless), -1);
}

} // namespace

namespace {

TEST(SpecialObjects, BoundsComeFromTheEngineSpecial)
{
    RySpecial special{};
    special.sphereCentre[0] = 3.0f;
    special.sphereCentre[1] = 4.0f;
    special.sphereRadius = 2.0f;
    special.extentA[2] = -1.0f;
    special.extentB[2] = 5.0f;
    RyGScene scene;
    SpecialObject o;
    o.special = {&scene, &special};
    float centre[3] = {}, radius = 0.0f, lo[3] = {}, hi[3] = {};
    PlaceableInstance_GetBoundingSphere(&o, centre, &radius);
    EXPECT_EQ(centre[1], 4.0f);
    EXPECT_EQ(radius, 2.0f);
    PlaceableInstance_GetBoundingBox(&o, lo, hi);
    EXPECT_EQ(lo[2], -1.0f);
    EXPECT_EQ(hi[2], 5.0f);
    // The radius is measured from the object's own origin, so the distance to the sphere's centre
    // is added to the sphere's radius.
    EXPECT_FLOAT_EQ(PlaceableInstance_GetRadius(&o), 7.0f); // |(3, 4, 0)| + 2
    EXPECT_EQ(PlaceableInstance_GetSpecial(&o), &special);

    SpecialObject none;
    // A marker value: without an engine special the bounding sphere call leaves its outputs alone,
    // whereas PlaceableInstance_GetRadius returns 0.
    radius = -1.0f;
    PlaceableInstance_GetBoundingSphere(&none, centre, &radius);
    EXPECT_EQ(radius, -1.0f);
    EXPECT_EQ(PlaceableInstance_GetRadius(&none), 0.0f);
    EXPECT_EQ(PlaceableInstance_GetSpecial(&none), nullptr);
}

} // namespace


namespace {

TEST(ThingModelInstance, TheModelOrTheChosenSubInstance)
{
    ResourceSlot slot{};
    SubPakFileResourceInfo info(RES_CHARACTER, "chars\\hero.chr", "", 0);
    CharacterResource model(&slot, &info);
    RyGScene first, second;
    // The chain is first, then second. Index 0 is the head, 1 follows one link, and 2 runs off the
    // end and falls back to the head.
    first.nextSkeleton = &second;
    model.character = &first;
    slot.resource = &model;
    ModelThing thing;
    thing.model.resource = &slot;
    const struct {
        int32_t sub;
        void* want;
    } cases[] = {{-1, &first}, {0, &first}, {1, &second}, {2, &first}}; // past the chain: the model
    for (const auto& c : cases) {
        thing.subInstance = c.sub;
        EXPECT_EQ(Thing_GetModelInstance(&thing), c.want) << c.sub;
    }
    ModelThing other; // a handle without a resource
    EXPECT_EQ(Thing_GetModelInstance(&other), nullptr);
    EXPECT_EQ(Thing_GetModelInstance(nullptr), nullptr);
    // Empties the handle before thing is destroyed, so its destructor does not see the slot on
    // this stack frame.
    thing.model.resource = nullptr;
}

} // namespace
