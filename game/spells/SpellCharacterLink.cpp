/*
 * Joins the game's characters to the spell rules through one SpellCharacter record per character.
 * SpellCharacter_For makes the record on first use and copies the character's current state into
 * it on each call; the step functions then pass these records to the rules. Velocities travel the
 * other way in the two action handlers, which run a rule and write its result into the character's
 * wanted velocity. Records are keyed by the character's address and last until
 * SpellCharacter_ForgetAll, after which pointers to them are invalid.
 */
#include "game/spells/SpellCharacterLink.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoUse.h"
#include "game/controls/GamePads.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Each record has its own allocation, so its address stays the same while the map grows. Records
// refer to each other by pointer and depend on that.
std::unordered_map<const CharacterInstance*, std::unique_ptr<SpellCharacter>> gRecords;

CharacterInstance* Of(SpellCharacter* s) { return s ? s->character : nullptr; }

// Gives -1 for a null or unknown name and also when this character lacks the animation, so callers
// need only one test.
int32_t AnimId(SpellCharacter* s, const char* name)
{
    CharacterInstance* c = Of(s);
    const int32_t id = name ? CharAnim_FindActionByName(name) : -1;
    if (!c || id < 0 || !ActionAsk_HasAnim(c, id))
        return -1;
    return id;
}

// The record's velocity becomes the character's wanted velocity.
uint32_t Hand(CharacterInstance* c, const SpellCharacter* s, bool allAxes)
{
    c->desiredVelocity[0] = s->moveVelocity[0];
    c->desiredVelocity[2] = s->moveVelocity[2];
    if (allAxes)
        c->desiredVelocity[1] = s->moveVelocity[1];
    return kActionHandled | (allAxes ? kActionAllAxes : 0u);
}

// These bits belong to three different words: the two class bits to the list entry's kindFlags,
// the keyword to flag word C of its parameters, and the last to the character's mindControlFlags.
constexpr uint32_t kClassMagic = 1u << 3;
constexpr uint32_t kClassNoMagic = 1u << 27;
constexpr uint32_t kMindControlKeyword = 1u << 26;
constexpr uint32_t kCanBeMindControlled = 1u << 18;

// A player lifts when its list entry is of the magic class ("magic") and not
// barred from it ("no_magic").
bool LiftAbility(const CharacterInstance* c)
{
    if (!c || !(c->stateFlags & kCharPlayerControlled) || !c->entry)
        return false;
    return (c->entry->kindFlags & kClassMagic) && !(c->entry->kindFlags & kClassNoMagic);
}

// A player mind controls when its type has "mind_control" (flag word C bit 26).
bool MindControlAbility(const CharacterInstance* c)
{
    if (!c || !(c->stateFlags & kCharPlayerControlled) || !c->entry || !c->entry->params)
        return false;
    return (c->entry->params->flagWords[kFlagWordC] & kMindControlKeyword) != 0;
}

// A character may be taken over while its mind-control word has bit 18 (the
// scripts' "SetCanBeMindControlled").
bool CanBeMindControlled(const CharacterInstance* c) { return c && (c->mindControlFlags & kCanBeMindControlled); }

// The level's other characters in use, their records refreshed with whether
// each may be mind controlled now.
std::vector<SpellCharacter*> Around(CharacterInstance* c)
{
    std::vector<SpellCharacter*> around;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* other = &gCharacterInstances[i];
        if (other == c || !(other->stateFlags & kCharInUse))
            continue;
        // This creates a record for any character that had none, and from then on
        // SpellCharacter_Step no longer skips that character.
        SpellCharacter* s = SpellCharacter_For(other);
        s->canBeMindControlled = CanBeMindControlled(other);
        around.push_back(s);
    }
    return around;
}

} // namespace

bool SpellCharacter_HasAnim(SpellCharacter* s, const char* name) { return AnimId(s, name) >= 0; }

bool SpellCharacter_InAction(SpellCharacter* s, const char* name)
{
    CharacterInstance* c = Of(s);
    const int32_t id = ActionType_FindByName(name);
    // Without the test on id, an unknown name (-1) would match a character whose action was
    // cleared to -1.
    return c && id >= 0 && c->typeBlock.action.id == id;
}

void SpellCharacter_SetAction(SpellCharacter* s, const char* action, const char* anim)
{
    CharacterInstance* c = Of(s);
    if (!c)
        return;
    // A null or unknown action name gives -1, which is still passed on and so clears the current
    // action.
    const int32_t id = action ? ActionType_FindByName(action) : -1;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, static_cast<int16_t>(id));
    // Written after the action is set, so the named animation stands. If the character lacks it,
    // the field stays as Character_SetAction left it.
    const int32_t animation = AnimId(s, anim);
    if (animation >= 0)
        a.animation = static_cast<int16_t>(animation);
    // The record's copy is updated at once, so rules that read it before the next refresh see the
    // new action.
    s->actionId = id;
}

SpellCharacter* SpellCharacter_For(CharacterInstance* c)
{
    if (!c)
        return nullptr;
    // Indexing inserts an empty slot for a new character, which is why the pointer is tested next.
    std::unique_ptr<SpellCharacter>& slot = gRecords[c];
    if (!slot)
        slot = std::make_unique<SpellCharacter>();
    SpellCharacter& s = *slot;
    // Only the fields below are refreshed. Others, such as the partners and moveVelocity, are the
    // spell's own state and survive from call to call.
    s.character = c;
    std::memcpy(s.position, c->position, sizeof s.position);
    std::memcpy(s.centre, c->centre, sizeof s.centre);
    s.facing = c->facingYaw;
    s.player = (c->stateFlags & kCharPlayerControlled) != 0;
    s.visible = c->visible != 0;
    s.actionId = c->typeBlock.action.id;
    s.actionSubState = c->typeBlock.action.subState;
    s.verticalSpeed = c->velocity[1];
    return &s;
}

SpellCharacter* SpellCharacter_Find(CharacterInstance* c)
{
    // Counting first avoids the insertion that indexing would make; a record that is found is
    // refreshed as well.
    return c && gRecords.count(c) ? SpellCharacter_For(c) : nullptr;
}

void SpellCharacter_ForgetAll() { gRecords.clear(); }

void SpellCharacter_Step(CharacterInstance* c, float dt)
{
    if (!c)
        return;
    bool points = false;
    for (const ForcePoint& p : gForcePoints)
        points = points || p.active;
    // With no active force point, a character that has no record is left without one. An active
    // point gives a record to each character stepped.
    if (!points && gRecords.find(c) == gRecords.end())
        return;
    SpellCharacter* s = SpellCharacter_For(c);
    Character_UpdateForcePoints(s, dt);
    if (s->linkPartner)
        MindControl_Update(s, dt);
}

// True means that a target is within reach, whether or not the button is pressed; the press only
// decides if the control begins.
bool SpellCharacter_MindControlStep(CharacterInstance* c, bool pressed)
{
    if (!c || !(c->stateFlags & kCharPlayerControlled) || !gCharacterInstances)
        return false;
    SpellCharacter* self = SpellCharacter_For(c);
    if (self->linkPartner || self->mindControlled || !MindControlAbility(c) || Character_HasRequestedUse(c))
        return false;
    const std::vector<SpellCharacter*> around = Around(c);
    SpellCharacter* target = MindControl_FindCandidate(self, around.data(), int32_t(around.size()));
    if (!target || !Character_CheckUseReach(c, GLOW_MAGIC_GAMEOBJECT, target->character, 0, -1))
        return false;
    if (pressed)
        MindControl_Begin(self, target, 0, 0.0f);
    return true;
}

// A character already pushing is updated and reports true, one being pushed reports false, and any
// other looks for something to lift, where true means a target is in reach.
bool SpellCharacter_MagicPushStep(CharacterInstance* c, bool pressed, bool held, float dt)
{
    if (!c)
        return false;
    const int32_t push = ActionType_FindByName("MagicPush");
    if (push >= 0 && c->typeBlock.action.id == push) {
        SpellCharacter* s = SpellCharacter_For(c);
        // The partner's record is a copy that may be old, so it is refreshed before the push reads
        // it. The address does not change, so the result can be ignored.
        if (s->partner && s->partner->character)
            SpellCharacter_For(s->partner->character);
        SpellPushInput in;
        in.held = held;
        if (const GamePadState* pad = c->typeBlock.control)
            if (const EnginePadSticks* sticks = pad->enginePad) {
                // The stick's bytes centre on 128; up is forward.
                in.stickX = std::fmax(-1.0f, std::fmin(1.0f, (float(sticks->stickX) - 128.0f) / 127.0f));
                // The byte range is uneven around 128: 0 gives 128 / 127, just over 1, and is cut
                // to 1, while 255 gives exactly -1.
                in.stickY = std::fmax(-1.0f, std::fmin(1.0f, (128.0f - float(sticks->stickY)) / 127.0f));
            }
        Character_UpdateMagicPush(s, in, dt);
        return true;
    }
    const int32_t pushed = ActionType_FindByName("MagicPushed");
    if (pushed >= 0 && c->typeBlock.action.id == pushed)
        return false;
    SpellCharacter* caster = SpellCharacter_For(c);
    if (!LiftAbility(c) || !gCharacterInstances || Character_HasRequestedUse(c))
        return false;
    const std::vector<SpellCharacter*> around = Around(c);
    SpellCharacter* target = Character_FindLiftTarget(caster, around.data(), int32_t(around.size()));
    if (!target || !Character_CheckUseReach(c, GLOW_MAGICPUSH_GAMEOBJECT, target->character, 0, -1))
        return false;
    if (pressed)
        Character_StartMagicPush(caster, target);
    return true;
}

uint32_t SpellAction_ForcedBackMove(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    SpellCharacter* s = SpellCharacter_For(c);
    if (!s)
        return 0;
    // The record keeps its eased velocity between frames; it starts from the character's.
    Character_ForcedBackMove(s);
    // The vertical axis is left out, so the character keeps its own wanted vertical velocity.
    return Hand(c, s, false);
}

uint32_t SpellAction_MagicPushedMove(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    SpellCharacter* s = SpellCharacter_For(c);
    if (!s)
        return 0;
    // 0 leaves the move unhandled, 3 hands over all three axes, and other results hand over only
    // the horizontal ones.
    const int32_t r = Character_MagicPushedMove(s);
    if (r == 0)
        return 0;
    return Hand(c, s, r == 3);
}

void SpellCharacter_InstallHooks()
{
    // Action ids count from the table's second entry, hence the step of one. The cast is there
    // because the handlers are written into the table itself.
    ActionType* table = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
    const struct {
        const char* name;
        ActionHandler handler;
    } rows[] = {{"ForcedBack", SpellAction_ForcedBackMove}, {"MagicPushed", SpellAction_MagicPushedMove}};
    for (const auto& r : rows) {
        const int32_t id = ActionType_FindByName(r.name);
        // Unknown names are skipped and a handler already present is kept, so calling this twice
        // changes nothing.
        if (id >= 0 && !table[id].handler)
            table[id].handler = r.handler;
    }
}
