/*
 * Keeps a list of records that each draw a pickup's model at a scene object or a gizmo. Reading
 * builds the list and finds the objects at once, but stores pickups and gizmos only as names.
 * Resolving has to follow, because drawing skips a record whose pickup is still null. Each draw
 * then tests the record's condition and builds a matrix for the model. The records lie in the
 * level's load buffer and are not freed one by one, so the list must be forgotten before that
 * memory goes.
 */
#include "game/pickups/PickupSpecials.h"

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupHooks.h"
#include "game/app/GameDrawing.h"
#include "game/pickups/PickupKinds.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelSets.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"

#include <cmath>
#include <cstring>
#include <new>

PickupSpecialSet gPickupSpecials;

namespace {

constexpr int32_t kWordBytes = 256;

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Names longer than 31 characters are ignored (the field keeps its value).
void StoreName(char* field, const char* word)
{
    // With its terminator a name of 31 characters just fills the 32-byte field. An empty word
    // leaves the field alone too.
    const size_t n = std::strlen(word);
    if (n > 0 && n <= 31)
        std::memcpy(field, word, n + 1);
}

// The level's set list is searched before its special system, so a name present in both gives the
// set list's object.
KuboSpecial* FindObject(WorldInfo* level, const char* name)
{
    if (!level || !name[0])
        return nullptr;
    if (KuboSpecial* s = KuboSpecial_FindByName(level->setList, level, name))
        return s;
    return level->specialSystem ? SpecialSystem_FindSpecial(level->specialSystem, name, 0) : nullptr;
}

} // namespace

int32_t Pickups_ReadSpecialDoravavu(WorldInfo* level, RyParser* parser)
{
    // Cleared before the parser is checked, so a call without a parser still drops the earlier
    // list.
    gPickupSpecials = PickupSpecialSet{};
    if (!parser)
        return 0;
    // Points at the link to fill next, which keeps the records in file order and needs no special
    // case for the first.
    PickupSpecialRecord** tail = &gPickupSpecials.first;
    char word[kWordBytes];
    while (RyParNextLine(parser)) {
        // A line that yields no word ends the block just as a closing brace does.
        if (!RyParReadWord(parser, word, sizeof word) || Is(word, "}"))
            break;
        if (!Is(word, "specialzorezir"))
            continue;
        PickupSpecialRecord r;
        bool objectMissing = false;
        // Unknown words are skipped one at a time, so whatever follows one is again read as a
        // keyword.
        while (RyParReadWord(parser, word, sizeof word)) {
            if (Is(word, "pickup")) {
                if (RyParReadWord(parser, word, sizeof word))
                    StoreName(r.pickupName, word);
            } else if (Is(word, "at_object")) {
                r.flags &= ~kSpecialOnGizmo;
                r.object = RyParReadWord(parser, word, sizeof word) ? FindObject(level, word) : nullptr;
                objectMissing = r.object == nullptr;
            } else if (Is(word, "at_gizmo")) {
                // The last of at_object and at_gizmo wins; clearing objectMissing lets a gizmo
                // make up for an object that was not found.
                r.flags |= kSpecialOnGizmo;
                r.object = nullptr;
                objectMissing = false;
                if (RyParReadWord(parser, word, sizeof word))
                    StoreName(r.gizmoName, word);
            } else if (Is(word, "draw_at_start")) {
                r.flags |= kSpecialDrawAtStart;
            } else if (Is(word, "draw_while_animating")) {
                r.flags |= kSpecialDrawAnimating;
            } else if (Is(word, "draw_at_end")) {
                r.flags |= kSpecialDrawAtEnd;
            } else if (Is(word, "orientate")) {
                r.flags |= kSpecialOrientate;
            }
        }
        // Orientate alone is no drawing condition, so such a record is drawn always.
        if (!(r.flags & (kSpecialDrawAtStart | kSpecialDrawAnimating | kSpecialDrawAtEnd)))
            r.flags |= kSpecialDrawAlways;
        // A gizmo needs only a name here, since it is looked up later; an object must have been
        // found already.
        const bool placed = (r.flags & kSpecialOnGizmo) ? r.gizmoName[0] != 0 : r.object && !objectMissing;
        if (!r.pickupName[0] || !placed || !level)
            continue;
        // Allocated only after the checks, so dropped lines take no buffer space. When the buffer
        // is full, reading stops and the records kept so far remain.
        void* at = Game_BumpAlloc(&level->bufferCursor, &level->bufferEnd, sizeof(PickupSpecialRecord));
        if (!at)
            break;
        auto* kept = new (at) PickupSpecialRecord(r);
        *tail = kept;
        tail = &kept->next;
        ++gPickupSpecials.count;
    }
    return gPickupSpecials.count;
}

void Pickups_ForgetSpecialDoravavu(WorldInfo* level)
{
    const auto* at = reinterpret_cast<const uint8_t*>(gPickupSpecials.first);
    // Records outside this level's buffer belong elsewhere and stay.
    if (level && at && at >= level->bufferStart && at < level->bufferEnd)
        gPickupSpecials = PickupSpecialSet{};
}

void Pickups_ResolveSpecialDoravavu(WorldInfo* level)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    for (PickupSpecialRecord* r = gPickupSpecials.first; r; r = r->next) {
        r->pickup = Pickups_FindByName(level, r->pickupName);
        r->gizmo = nullptr;
        if (!(r->flags & kSpecialOnGizmo) || !sys)
            continue;
        // Tries the gizmo types in order until one has a gizmo of that name or the type table
        // ends; the first match is kept.
        for (int32_t t = 0; GizmoTypes_Record(t) && !r->gizmo; ++t)
            r->gizmo = GizmoSys_FindManagedGizmo(sys, t, r->gizmoName);
    }
}

bool Pickups_SpecialDrawn(const PickupSpecialRecord* r)
{
    if (!r)
        return false;
    // The draw_ words have no effect on a gizmo record: being resolved is enough.
    if (r->flags & kSpecialOnGizmo)
        return r->gizmo != nullptr;
    KuboSpecial* o = r->object;
    if (!o)
        return false;
    if (r->flags & kSpecialDrawAlways)
        return true;
    const float frames = o->GetAnimFrameCount();
    if (frames <= 0.0f)
        return true; // an object without animation
    const float time = o->GetAnimTime();
    // With 30 frames, a time up to 1 meets the start condition and one from 30 on the end
    // condition, both only while flag 27 is clear. The animating condition looks at flag 24 alone.
    if ((r->flags & kSpecialDrawAtStart) && !o->IsAnimFlag27() && time <= 1.0f)
        return true;
    if ((r->flags & kSpecialDrawAtEnd) && !o->IsAnimFlag27() && time >= frames)
        return true;
    return (r->flags & kSpecialDrawAnimating) && o->IsAnimFlag24();
}

void Pickups_DrawSpecialDoravavu(WorldInfo* level)
{
    if (!level)
        return;
    // One full turn takes 4 units of game time; at time 1 the angle is a quarter turn.
    const float t = std::fmod(Pickups_GameTime(), 4.0f) / 4.0f * 6.28318530718f;
    // 1820 of 65536 steps is about 10 degrees, the largest tilt either way; the doubled angle
    // gives two swings in each turn.
    const float tilt = 1820.0f * std::sin(2.0f * t) * (6.28318530718f / 65536.0f);
    for (PickupSpecialRecord* r = gPickupSpecials.first; r; r = r->next) {
        if (!r->pickup || !Pickups_SpecialDrawn(r))
            continue;
        const PickupKind* k = Pickups_Kind(Pickups_SubstituteKind(r->pickup));
        if (!k || k->disabled || !Pickups_ModelLoaded(k->modelId))
            continue;
        float position[3] = {};
        float m[16] = {};
        if (r->flags & kSpecialOnGizmo) {
            r->gizmo->GetPosition(position);
        } else {
            const float* w = r->object->GetMatrix();
            for (int i = 0; i < 3; ++i)
                position[i] = w[12 + i];
            if (r->flags & kSpecialOrientate) {
                for (int row = 0; row < 3; ++row) {
                    // Dividing by the row's length removes the object's own scale, so the pickup
                    // keeps gPickupScale. A row of length zero becomes zeros instead of being
                    // divided by zero.
                    const float len = std::sqrt(w[row * 4] * w[row * 4] + w[row * 4 + 1] * w[row * 4 + 1] +
                                                w[row * 4 + 2] * w[row * 4 + 2]);
                    for (int c = 0; c < 3; ++c)
                        m[row * 4 + c] = len > 0.0f ? w[row * 4 + c] / len * gPickupScale : 0.0f;
                }
            }
        }
        // Only an object supplies a rotation, so a gizmo record spins even with orientate set;
        // without this its matrix would stay zero.
        if (!(r->flags & kSpecialOrientate) || (r->flags & kSpecialOnGizmo)) {
            const float c = std::cos(t), s = std::sin(t), ct = std::cos(tilt), st = std::sin(tilt);
            // The spin about Y, then the tilt about X, scaled.
            const float rot[9] = {c, st * s, -ct * s, 0.0f, ct, st, s, -st * c, ct * c};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    m[row * 4 + col] = rot[row * 3 + col] * gPickupScale;
        }
        m[12] = position[0], m[13] = position[1], m[14] = position[2], m[15] = 1.0f;
        Pickups_DrawModel(k->modelId, m, 1.0f);
    }
}
