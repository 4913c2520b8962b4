#include "game/spells/SpellCharacters.h"

#include "game/support/GameRandom.h"

#include <cmath>

SpellCharacterHooks gSpellCharacters;
ForcePoint gForcePoints[kForcePoints];

namespace {
const SpellCharacterHooks& K() { return gSpellCharacters; }
int32_t gNextForcePoint = 0;

bool Has(SpellCharacter* c, const char* anim) { return K().hasAnim && K().hasAnim(c, anim); }
bool In(SpellCharacter* c, const char* action) { return K().inAction && K().inAction(c, action); }

float Distance2(const float* a, const float* b, bool horizontal)
{
    const float dx = a[0] - b[0], dy = horizontal ? 0.0f : a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool InFront(const SpellCharacter* c, const float* point)
{
    const float a = static_cast<float>(c->facing) * (3.14159265f / 32768.0f);
    return std::sin(a) * (point[0] - c->centre[0]) + std::cos(a) * (point[2] - c->centre[2]) >= 0.0f;
}

constexpr const char* kNotLiftedIn[] = {"Eaten",    "GetIn",    "BeenTakenOver", "Deactivated", "Activate",
                                        "Teleport", "ZipUp",    "Grapple",       "GrappleCatch"};
} // namespace

bool Character_CanBeLifted(SpellCharacter* c, SpellCharacter* caster)
{
    if (!c || c == caster || !c->activeShown || !c->visible || c->player || (c->moveFlags & 0x20))
        return false;
    if (!Has(c, "deactivated"))
        return false;
    for (const char* action : kNotLiftedIn)
        if (In(c, action))
            return false;
    if ((c->definitionFlags & 0x10) || (c->liftFlags & 0x80) || (c->definitionFlags & (1u << 21)))
        return false;
    return true;
}

SpellCharacter* Character_PickLiftMode(SpellCharacter* c, bool a, bool b, int32_t* deactivated, int32_t* keepA,
                                       int32_t* keepB)
{
    int32_t dummy;
    deactivated = deactivated ? deactivated : &dummy;
    keepA = keepA ? keepA : &dummy;
    keepB = keepB ? keepB : &dummy;
    *deactivated = 0;
    if (a && b) {
        const uint32_t r = Game_Random() & 0xFFFF;
        a = r >= 21844 && r < 43690;
        b = r >= 43690;
    }
    *keepA = a ? 1 : 0;
    *keepB = b ? 1 : 0;
    if (!c)
        return nullptr;
    const bool fightless = (c->definitionFlags & 0x10) != 0;
    if (!fightless && (c->liftFlags & 0x40) && Has(c, "deactivated")) {
        *deactivated = 1;
        return c;
    }
    if (a || b) {
        if ((b && Has(c, "fall")) || (a && Has(c, "attacked10")))
            return c;
        if (fightless) {
            *deactivated = *keepA = *keepB = 0;
            return c;
        }
        return nullptr;
    }
    if (!fightless && Has(c, "deactivated")) {
        *deactivated = 1;
        return c;
    }
    return Has(c, "fall") || Has(c, "levitated_idle") ? c : nullptr;
}

SpellCharacter* Character_FindLiftTarget(SpellCharacter* caster, SpellCharacter* const* list, int32_t count)
{
    SpellCharacter* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; caster && i < count; ++i) {
        SpellCharacter* c = list[i];
        if (!Character_CanBeLifted(c, caster) || c->teamSide != caster->teamSide)
            continue;
        if (In(c, "MagicPushed") || In(c, "ForcedBack") || In(c, "PullChain"))
            continue;
        const float d = Distance2(c->centre, caster->centre, false);
        if (d >= kLiftRadius * kLiftRadius || !InFront(caster, c->centre))
            continue;
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

int32_t ForcePoints_Add(SpellCharacter* source, const float* position, uint32_t kind, uintptr_t caller, float radius,
                        uint32_t flags)
{
    const int32_t slot = gNextForcePoint;
    gNextForcePoint = (gNextForcePoint + 1) % kForcePoints;
    ForcePoint& p = gForcePoints[slot];
    p = ForcePoint{};
    p.active = 1;
    p.source = source;
    p.position = position;
    p.kind = kind;
    p.caller = caller;
    p.reach = 1.5f * radius;
    p.reach2 = p.reach * p.reach;
    p.flags = flags;
    return slot + 1;
}

void ForcePoints_Clear()
{
    for (ForcePoint& p : gForcePoints)
        p = ForcePoint{};
    gNextForcePoint = 0;
}

void Character_UpdateForcePoints(SpellCharacter* c, float dt)
{
    if (!c)
        return;
    const bool inAction = In(c, "ForcedBack");
    for (int32_t i = 0; i < kForcePoints; ++i) {
        ForcePoint& p = gForcePoints[i];
        const bool horizontal = p.kind == 7;
        const float d2 = p.position && !c->ignoresForcePoints ? Distance2(c->centre, p.position, horizontal) : 1e6f;
        const float r = (horizontal ? 0.75f : 0.5f) * p.reach;
        if (inAction) {
            if (i == 0) {
                c->actionAnimTimer += dt;
                c->actionTime = c->actionTime - dt > 0.0f ? c->actionTime - dt : 0.0f;
            }
            if (p.active && d2 <= r * r && p.kind == 4 && c->actionTime < 0.2f)
                c->actionTime = 0.2f;
            continue;
        }
        if (!p.active || !p.position || p.source == c)
            continue;
        if (p.kind == 2 && !(c->definitionFlags & 0x10))
            return;
        if (p.kind == 5 && p.source && p.source->teamSide == c->teamSide)
            return;
        if (d2 > r * r || (p.flags & 0x2))
            continue;
        ++p.caught;
        c->forceSlot = static_cast<uint8_t>(i + 1);
        if (K().setAction)
            K().setAction(c, "ForcedBack", p.kind == 7 ? nullptr : "takehit_knockback");
        c->actionTime = 0.5f;
        c->actionAnimTimer = 0.0f;
        if (p.source && !p.source->partner)
            p.source->partner = c;
        else
            for (int32_t k = 0; k < 3; ++k)
                c->holdPoint[k] = p.position[k];
        if (K().playGameSound)
            K().playGameSound(226, c->centre);
        return;
    }
    // Out of every reach once the action time has run out: the action ends.
    if (inAction && c->actionTime <= 0.0f) {
        bool held = c->actionAnimTimer <= c->actionLength;
        if (!held && c->forceSlot >= 1 && c->forceSlot <= kForcePoints) {
            ForcePoint& p = gForcePoints[c->forceSlot - 1];
            const float r = (p.kind == 7 ? 0.75f : 0.5f) * p.reach;
            held = p.active && p.position && Distance2(c->centre, p.position, p.kind == 7) <= r * r;
        }
        if (!held) {
            if (c->forceSlot >= 1 && c->forceSlot <= kForcePoints && gForcePoints[c->forceSlot - 1].caught)
                --gForcePoints[c->forceSlot - 1].caught;
            c->forceSlot = 0;
            if (K().setAction)
                K().setAction(c, nullptr, nullptr);
        }
    }
}

SpellCharacter* MindControl_FindCandidate(SpellCharacter* c, SpellCharacter* const* list, int32_t count)
{
    SpellCharacter* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; c && i < count; ++i) {
        SpellCharacter* o = list[i];
        if (!o || o == c || !o->activeShown || !o->canBeMindControlled || o->mindControlled || o->player ||
            In(o, "MindControl"))
            continue;
        const float d = Distance2(o->centre, c->centre, false);
        if (d >= kMindControlRadius * kMindControlRadius)
            continue;
        if (!best || d < bestD) {
            best = o;
            bestD = d;
        }
    }
    return best;
}

void MindControl_Begin(SpellCharacter* controller, SpellCharacter* controlled, int32_t mode, float time)
{
    if (!controller || !controlled)
        return;
    controller->linkPartner = controlled;
    controlled->linkPartner = controller;
    controlled->mindControlled = true;
    controlled->linkMode = static_cast<uint8_t>(mode);
    controlled->linkTimer = mode == 1 && time > 0.0f ? time : 0.0f;
    if (K().setAction)
        K().setAction(controller, "MindControl", "mindcontrol");
}

void MindControl_End(SpellCharacter* c)
{
    if (!c)
        return;
    SpellCharacter* other = c->linkPartner;
    SpellCharacter* controller = c->mindControlled ? other : c;
    SpellCharacter* controlled = c->mindControlled ? c : other;
    if (controlled) {
        controlled->mindControlled = false;
        controlled->linkPartner = nullptr;
    }
    if (controller) {
        controller->linkPartner = nullptr;
        if (K().setAction)
            K().setAction(controller, nullptr, nullptr);
    }
}

bool MindControl_Update(SpellCharacter* c, float dt)
{
    if (!c || !c->linkPartner)
        return false;
    SpellCharacter* controller = c->mindControlled ? c->linkPartner : c;
    SpellCharacter* controlled = c->mindControlled ? c : c->linkPartner;
    const bool timed = controlled->linkMode == 1;
    if (c == controller) {
        const float dx = controlled->centre[0] - controller->centre[0];
        const float dz = controlled->centre[2] - controller->centre[2];
        controller->facing = static_cast<uint16_t>(
            static_cast<int32_t>(std::lround(std::atan2(dx, dz) * (32768.0f / 3.14159265f))));
        if (Distance2(controller->centre, controlled->centre, false) > kMindControlBreak * kMindControlBreak) {
            if (K().releaseTakeOver)
                K().releaseTakeOver(controller);
            MindControl_End(controller);
            if (K().playGameSound)
                K().playGameSound(194, controller->centre);
            return false;
        }
        return true;
    }
    if (!timed && (!controller->activeShown || !In(controller, "MindControl"))) {
        if (K().releaseTakeOver)
            K().releaseTakeOver(controller);
        MindControl_End(controlled);
        return false;
    }
    if (timed) {
        controlled->linkTimer -= dt;
        if (controlled->linkTimer <= 0.0f) {
            controlled->linkTimer = 0.0f;
            if (K().releaseTakeOver)
                K().releaseTakeOver(controller);
            MindControl_End(controlled);
            return false;
        }
    }
    return true;
}
