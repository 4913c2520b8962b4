/*
 * Keeps a fixed table of spell points and tests whether a caster's magic is aimed at a given
 * gizmo. Adding a point picks a slot, fills it and moves the shared cursor past it, so the next
 * search starts there. Resetting clears the points but leaves the cursor alone.
 */
#include "game/spells/SpellPoints.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/spells/MagicCasting.h"

SpellPointTable gSpellPoints;

int32_t SpellPoints_Add(CharacterInstance* character, const float* position, float radius, uint32_t kind,
                        uint32_t parameter, uint32_t firstOption, uint32_t secondOption)
{
    // A character's own position wins over the argument. The pointer itself is stored, so the
    // array must outlive the point.
    const float* at = character ? character->position : position;
    if (!at)
        return -1;
    // The same character's point is replaced; otherwise the cursor passes
    // over every held entry, so a full table overwrites the oldest turn.
    int32_t n = gSpellPoints.cursor % kSpellPoints;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kSpellPoints && chosen < 0; i++) {
        const SpellPoint& p = gSpellPoints.points[i];
        if (!p.active)
            continue;
        // Characters match by index, not by address.
        if (character && p.character && p.character->index == character->index)
            chosen = i;
        else
            n = (n + 1) % kSpellPoints;
    }
    if (chosen < 0)
        chosen = n;
    SpellPoint& p = gSpellPoints.points[chosen];
    p.character = character;
    p.position = at;
    p.kind = kind;
    // A radius of 2 is stored as 3, and its square as 9.
    p.radius = 1.5f * radius;
    p.radiusSquared = p.radius * p.radius;
    p.parameter = parameter;
    p.active = 1;
    p.flags &= ~(kSpellPointReused | kSpellPointFirstOption | kSpellPointSecondOption);
    // Only the low bit counts here, so 2 leaves the flag clear, while any nonzero secondOption
    // sets its flag.
    if (firstOption & 1)
        p.flags |= kSpellPointFirstOption;
    if (secondOption)
        p.flags |= kSpellPointSecondOption;
    gSpellPoints.cursor = static_cast<uint16_t>((chosen + 1) % kSpellPoints);
    return chosen;
}

void SpellPoints_Reset()
{
    // The word and the remaining flags survive the wipe.
    for (SpellPoint& p : gSpellPoints.points) {
        const uint32_t word = p.word;
        const uint32_t flags = p.flags & ~(kSpellPointFirstOption | kSpellPointSecondOption);
        p = SpellPoint{};
        p.word = word;
        p.flags = flags;
    }
}

int32_t Character_IsCastingMagicAt(const MagicCaster* caster, const GizmoMagic* gizmo)
{
    // Without the -1 test, an unset magic action would match a caster whose actionId is -1.
    return caster && gizmo && gMagicCast.magicAction != -1 && caster->actionId == gMagicCast.magicAction &&
                   caster->magicTarget == gizmo
               ? 1
               : 0;
}
