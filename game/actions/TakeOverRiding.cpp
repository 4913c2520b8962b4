// The rider on its mount: the riding animation, the buck that throws the
// rider off, the chain test of mounts coupled to a host, and the start of
// the alter-ego action.

#include "game/actions/TakeOver.h"

#include "game/actions/ActionIds.h"
#include "game/characters/AlterEgo.h"
#include "game/actions/CharFacing.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/ActionRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/GameRules.h"

#include <cmath>

namespace {

constexpr uint32_t kTypeDecoyShooter = 1u << 15;     // flag word E
constexpr uint32_t kTypeSyncRiderAnims = 1u << 10;   // flag word E
constexpr uint32_t kTypeAutoReleaseCoupled = 1u << 14; // flag word E
constexpr uint32_t kTypeMatchRiderAnims = 1u << 23;  // flag word F
constexpr uint32_t kTypeBuckRider = 1u << 29;        // flag word B
constexpr uint8_t kBuckReleased = 0x40;              // of the mount's action option bits
constexpr float kBuckRumble = 0.6f;

TakeOverChainHook gChainHook = TakeOver_DefaultChainTest;

const CharacterParams* Params(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }
uint32_t TypeWord(const CharacterInstance* c, int32_t word)
{
    const CharacterParams* p = Params(c);
    return p ? p->flagWords[word] : 0;
}

float AnimLength(const CharacterInstance* c, int32_t anim)
{
    return CharDef_GetAnimTime(c->typeId, anim, 0.0f, 0.0f, 0);
}
float HitFrame(const CharacterInstance* c, int32_t anim)
{
    return CharDef_GetAnimKeyFrame(c->record, anim, 0);
}
void Play(CharacterInstance* c, int32_t anim)
{
    c->typeBlock.action.animation = int16_t(anim);
    CharAnim_SetNow(&c->animation, anim);
}

void Rumble(CharacterInstance* c, float strength)
{
    if (c && c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
}

bool BuckDefined() { return kActionBuck >= 0; }
int32_t BuckAnim() { return CharAnim_FindActionByName("buck"); }
bool CanBuck(const CharacterInstance* m)
{
    return BuckDefined() && (TypeWord(m, kFlagWordB) & kTypeBuckRider) && TakeOver_HasAnim(m, BuckAnim());
}

// The buck has thrown the rider: the release, and a rider in mid-jump keeps
// its forward speed along its facing.
void BuckRelease(CharacterInstance* m)
{
    m->typeBlock.action.byte1486 |= kBuckReleased;
    const int8_t slot = m->playerIndex;
    TakeOver_Release(m, nullptr);
    CharacterInstance* rider = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    if (!rider || rider == m || rider->typeBlock.action.id != kActionJump)
        return;
    const CharacterParams* p = Params(rider);
    const float speed = p ? p->jumpSpeed : 0.0f;
    const float angle = float(rider->targetYaw) * (6.28318530718f / 65536.0f);
    rider->velocity[0] = std::sin(angle) * speed;
    rider->velocity[2] = std::cos(angle) * speed;
    rider->horizontalSpeed = speed;
}

} // namespace

void TakeOver_SetChainHook(TakeOverChainHook hook) { gChainHook = hook ? hook : TakeOver_DefaultChainTest; }

int32_t TakeOver_IsChained(const CharacterInstance* p) { return p && gChainHook ? gChainHook(p) : 0; }

int32_t TakeOver_DefaultChainTest(const CharacterInstance* p)
{
    if (!p || !p->attachment.partner)
        return 0;
    const CharacterInstance* owner = p->attachment.mode == 1 ? p : p->attachment.partner;
    return (TypeWord(owner, kFlagWordE) & kTypeAutoReleaseCoupled) ? 1 : 0;
}

void TakeOver_ChooseRideAnim(CharacterInstance* r, CharacterInstance* m)
{
    if (!r || !m)
        return;
    const uint32_t wordE = TypeWord(m, kFlagWordE);
    if ((wordE & kTypeDecoyShooter) && TakeOver_Partner(r))
        return;
    const int32_t mounts = m->animation.current;
    if (wordE & kTypeSyncRiderAnims) {
        if (TakeOver_HasAnim(r, mounts)) {
            // The rider moves with the mount frame for frame; its own model stays.
            CharInst* own = r->animation.instance;
            r->animation = m->animation;
            r->animation.instance = own;
            r->typeBlock.action.animation = int16_t(mounts);
        }
        return;
    }
    if ((TypeWord(m, kFlagWordF) & kTypeMatchRiderAnims) && TakeOver_HasAnim(r, mounts)) {
        Play(r, mounts);
        return;
    }
    const CharacterParams* p = Params(m);
    int32_t choice = p ? p->riderAction : -1;
    Ride_ChooseAnimation(&choice, nullptr, m);
    if (!TakeOver_HasAnim(r, choice))
        choice = CharAnim_FindActionByName("ride");
    r->typeBlock.action.animation = int16_t(choice);
}

int32_t TakeOver_StartBuck(CharacterInstance* m, CharacterInstance* r)
{
    if (!m || !CanBuck(m))
        return 0;
    Rumble(r, kBuckRumble);
    const int32_t anim = BuckAnim();
    CharActionBlock& a = m->typeBlock.action;
    Character_SetAction(&a, kActionBuck);
    Play(m, anim);
    a.value = AnimLength(m, anim);
    a.timer = 0.0f;
    a.byte1486 &= uint8_t(~kBuckReleased);
    return 1;
}

void TakeOver_UpdateBuck(CharacterInstance* m, int32_t request)
{
    if (!m)
        return;
    CharActionBlock& a = m->typeBlock.action;
    if (a.id == kActionBuck) {
        const bool released = (a.byte1486 & kBuckReleased) != 0;
        // The rider flies off at the buck's hit frame; the buck itself plays on.
        const float hit = HitFrame(m, a.animation);
        if (!released && hit > 0.0f && m->animation.frame >= hit) {
            BuckRelease(m);
            return;
        }
        a.timer += Game_FrameTime;
        if (a.timer >= a.value) {
            Character_SetAction(&a, -1);
            if (!released) {
                a.byte1486 |= kBuckReleased;
                BuckRelease(m);
            }
        }
        return;
    }
    if (a.id < 0 && request)
        TakeOver_StartBuck(m, TakeOver_Partner(m));
}

int32_t Action_AlterEgoStart(CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    if (!c || !p || p->alterEgo < 0 || p->alterEgo == 255 || CharAnim_FindActionByName("Alter_Ego_Out") < 0)
        return 0;
    const int32_t anim = c->animation.current;
    const float speed = anim >= 0 ? CharDef_GetAnimZSpeed(c->record, anim) : 0.0f;
    c->horizontalSpeed = speed;
    const float angle = float(c->yaw) * (6.28318530718f / 65536.0f);
    c->velocity[0] = std::sin(angle) * speed;
    c->velocity[2] = std::cos(angle) * speed;
    return 1;
}
