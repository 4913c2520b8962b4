#include "gameapi/effects/objects/SpecialAnimators.h"

#include "gameapi/effects/objects/ObjectEffects.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A locator's visibility track with the locator that keeps its cursor.
struct LocatorTrack {
    const RyVisibilityTrack* track = nullptr;
    RyAnimLocator* locator = nullptr;
};

// The scene object an animator moves: the locator's world matrix (what the
// special is drawn and its effects placed at), and the special's shown and
// opacity flags.
class LocatorObject : public SpecialAnimObject {
public:
    LocatorObject(RyAnimLocator* locator, RySpecial* special) : locator_(locator), special_(special) {}
    void GetMatrix(float* out) override { std::memcpy(out, &locator_->world.m[0][0], sizeof(float) * 16); }
    void PlaceAt(const float* matrix, float, int32_t) override
    {
        // A locator that follows its special is drawn at the special's own matrix.
        const float* at = special_ && (locator_->flags & RY_LOCATOR_FOLLOW) ? &special_->matrix.m[0][0] : matrix;
        std::memmove(&locator_->world.m[0][0], at, sizeof(float) * 16);
    }
    bool IsPresent() override
    {
        return special_ && (special_->flags & (RY_SPECIAL_VISIBLE | RY_SPECIAL_KEEP_UPDATING));
    }
    void SetStateByte(uint8_t state) override
    {
        if (!special_)
            return;
        if (state)
            special_->flags |= RY_SPECIAL_VISIBLE;
        else
            special_->flags &= ~RY_SPECIAL_VISIBLE;
    }
    void SetAlpha(uint8_t alpha) override
    {
        if (!special_)
            return;
        if (alpha == 255)
            special_->flags &= ~RY_SPECIAL_OPACITY;
        else
            special_->flags = (special_->flags & ~(0xFFu << 17)) | RY_SPECIAL_OPACITY | (uint32_t(alpha) << 17);
    }

private:
    RyAnimLocator* locator_;
    RySpecial* special_;
};

} // namespace

struct SceneSpecialAnimators {
    RyGScene* scene = nullptr;
    // The locator array the animators were made over: a scene read again in
    // place gets new ones.
    const RyAnimLocator* locators = nullptr;
    uint32_t locatorCount = 0;
    SpecialAnimatorList list;
    std::vector<SpecialAnimator> animators;
    std::vector<std::unique_ptr<LocatorObject>> objects;
    std::vector<LocatorTrack> tracks;
};

SceneSpecialAnimators* SpecialAnimators_Create(RyGScene* scene)
{
    RyLocatorAnimSet* set = scene ? scene->locatorAnims : nullptr;
    if (!set || !set->locators.count || !set->locators.data)
        return nullptr;
    uint32_t animated = 0;
    for (uint32_t i = 0; i < set->locators.count; ++i)
        if (set->locators.data[i].frameCount != 0)
            ++animated;
    if (!animated)
        return nullptr;

    auto* out = new SceneSpecialAnimators;
    out->scene = scene;
    out->locators = set->locators.data;
    out->locatorCount = set->locators.count;
    // Reserved whole first: the list and the event tracks point into them.
    out->animators.reserve(animated);
    out->tracks.reserve(animated);
    const RySceneDisplay* display = scene->displayRecord;
    for (uint32_t i = 0; i < set->locators.count; ++i) {
        RyAnimLocator& l = set->locators.data[i];
        if (l.frameCount == 0)
            continue;
        RySpecial* special = display && display->specials && l.specialIndex != 0xFFFF &&
                                     l.specialIndex < display->specialCount
                                 ? &display->specials[l.specialIndex]
                                 : nullptr;
        out->objects.push_back(std::make_unique<LocatorObject>(&l, special));
        SpecialAnimator& a = out->animators.emplace_back();
        a.active = 1;
        a.scene = scene;
        a.special = special;
        a.state = &l;
        if (special)
            std::memcpy(a.baseMatrix, &special->matrix.m[0][0], sizeof a.baseMatrix);
        a.previousTime = l.time;
        a.animIndex = l.playerIndex != 0xFFFF && l.playerIndex < scene->curveSetCount ? l.playerIndex : 0xFFFF;
        if (l.visibilityTrack && set->tracks.data && l.visibilityTrack <= set->tracks.count) {
            out->tracks.push_back({&set->tracks.data[l.visibilityTrack - 1], &l});
            a.eventTrack = &out->tracks.back();
        }
        a.object = out->objects.back().get();
        a.owner = &out->list;
        // The world update runs the level's effect links at the special's
        // matrix every frame; running them here too would emit twice.
        a.linkIndex = -1;
    }
    for (SpecialAnimator& a : out->animators)
        SpecialAnimatorList_Append(&out->list, &a);
    return out;
}

void SpecialAnimators_Destroy(SceneSpecialAnimators* animators) { delete animators; }

RyGScene* SpecialAnimators_Scene(const SceneSpecialAnimators* animators)
{
    return animators ? animators->scene : nullptr;
}

int32_t SpecialAnimators_Count(const SceneSpecialAnimators* animators)
{
    return animators ? int32_t(animators->animators.size()) : 0;
}

void SpecialAnimators_Update(SceneSpecialAnimators* animators, float dt)
{
    if (!animators)
        return;
    gSpecialAnim.globalRate = RyGetTimeScale();
    // In the locators' order; an animator that goes still moves in the owner's
    // list, so the list is not the walk.
    for (SpecialAnimator& a : animators->animators) {
        // A special neither shown nor kept updating plays only for its
        // visibility track, as the scene's own stepping has it.
        if (a.special && !a.eventTrack && !(a.special->flags & (RY_SPECIAL_VISIBLE | RY_SPECIAL_KEEP_UPDATING)))
            continue;
        // The special may have been moved since the last frame: the pose is
        // laid on where it stands now.
        if (a.special)
            std::memcpy(a.baseMatrix, &a.special->matrix.m[0][0], sizeof a.baseMatrix);
        SpecialAnim_Update(&a, dt);
    }
}

void SpecialAnimators_UpdateScene(SceneSpecialAnimators** held, RyGScene* scene, float dt)
{
    if (!scene)
        return;
    if (!held) {
        RySceneUpdate(scene, dt);
        return;
    }
    // The switch is the engine's; the frame's updates run on the main thread.
    const int locators = RySetLocatorAnimation(0);
    RySceneUpdate(scene, dt);
    RySetLocatorAnimation(locators);
    if (!locators)
        return;
    const RyLocatorAnimSet* set = scene->locatorAnims;
    SceneSpecialAnimators* a = *held;
    if (a && (a->scene != scene || !set || a->locators != set->locators.data || a->locatorCount != set->locators.count)) {
        SpecialAnimators_Destroy(a);
        a = *held = nullptr;
    }
    if (!a)
        a = *held = SpecialAnimators_Create(scene);
    SpecialAnimators_Update(a, dt);
}

float SpecialAnimators_SceneRate(RyGScene* scene) { return RySceneGetRate(scene); }

const RyAnimData* SpecialAnimators_Animation(RyGScene* scene, uint16_t index)
{
    if (!scene || !scene->curveSetViews || index >= scene->curveSetCount || !scene->curveSetViews[index])
        return nullptr;
    return &scene->curveSetViews[index]->data;
}

bool SpecialAnimators_RunEventTrack(void* track, float time, uint8_t* state)
{
    auto* t = static_cast<LocatorTrack*>(track);
    if (!t || !t->track || !t->locator || !state)
        return false;
    RyAnimLocator& l = *t->locator;
    uint8_t cursor = uint8_t(l.flags >> 16), value = 0;
    const int changed = RyAnimTrackStep(t->track, &cursor, &value, time);
    l.flags = (l.flags & ~0xFF0000u) | (uint32_t(cursor) << 16);
    if (!changed)
        return false;
    *state = value;
    return true;
}
