/*
 * Breakable level objects: each takes hits until its count runs out, then goes inactive, plays its
 * effects, spills studs and an item, leaves a mark on the ground and may come back after a delay.
 * A template owns the record of settings and its clones share it by pointer, while hit counts,
 * timers and state bits belong to the single object. Hits reach TakeHit directly from the body and
 * sweep tests, or as a pending bit that BlowUp_MarkTouched sets and PostUpdate carries out. Update
 * runs the timers, emitters and respawn; PostUpdate also keeps the list of touch targets that
 * BlowUp_MarkTouched walks. Bits of saved progress and the AI's visit slots go by an object's
 * place in the manager's list, so list order matters to both.
 */
#include "game/gizmos/GizmoBlowUp.h"

#include "game/actions/Bolts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"

#include "game/characters/CharacterPool.h"
#include "game/combat/AreaHits.h"
#include "game/gizmos/BlowUpHookup.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "gameapi/scene/SceneObject.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PathGeometry.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// Callbacks supplied by the game. Each use here tests the pointer first, and an absent decalsOn
// counts as marks being switched off.
BlowUpHooks gBlowUpHooks;
// Stays -1 until Blowup_Register stores the type's index; LoadData and BlowUp_ManagerOf find the
// manager through it.
int32_t gBlowUpTypeId = -1;

namespace {

// The two sounds TakeHit falls back on when the record has no sample of its own.
constexpr int32_t kSoundShiny = 218;
constexpr int32_t kSoundBreak = 137;
constexpr int32_t kSlotGlint = 62;

// Narrows a look-up result to the 16 bits a record keeps. A failed look-up (negative) and an index
// that would reach the none value both become kBlowUpNone, so a stored index cannot be mistaken
// for none.
uint16_t Index16(int32_t index) { return index >= 0 && index < kBlowUpNone ? uint16_t(index) : kBlowUpNone; }

// The level's tables by name, and the names the writer gives back (null: none).
uint16_t ParticleTypeNamed(const char* name) { return name[0] ? Index16(Particles_FindType(name)) : kBlowUpNone; }

uint16_t TimedEffectNamed(const char* name) { return name[0] ? Index16(TimedFx_FindByName(name)) : kBlowUpNone; }

// An index past the table is answered with null instead of being read, so a stale index or
// kBlowUpNone is saved as no name.
const char* TimedEffectName(uint16_t effect)
{
    return effect < timedFx.defCount && timedFx.defs[effect].name[0] ? timedFx.defs[effect].name : nullptr;
}

// A one-shot burst; the emitter start wants a handle to fill, a free one.
void StartBurst(uint16_t type, const float* at)
{
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, at, 1);
}

// False without a record, so code that got true here may read b->data without testing it again.
bool Has(const BlowUp* b, uint32_t typeBit) { return b->data && (b->data->typeFlags & typeBit) != 0; }

// True also promises a record: the searches below read b->data right after this test.
bool Breakable(const BlowUp* b)
{
    return (b->flags & kGizmoVisible) && (b->flags & kGizmoActive) && !(b->state & kBlowUpBroken) && b->data;
}

void PlayBreakEffects(BlowUp* b, bool particlesOnly) { BlowUp_PlayEffectsAt(b->data, b->centre, particlesOnly); }

// Needs a record; TakeHit has tested for one before it calls.
void SpillStuds(BlowUp* b)
{
    const BlowUpData* d = b->data;
    if (d->studValue == 0)
        return;
    int32_t value = int32_t(d->multiplier) * d->studValue;
    // Later breaks of a respawning object give a tenth, in tens, and no heart.
    const bool reduced = (b->state & kBlowUpValueReduced) != 0;
    // Two divisions and one multiplication leave a tenth with its units cut off: 1250 becomes 125,
    // then 12, then 120. Anything below 100 becomes 0 and spills nothing.
    if (reduced)
        value = value / 10 / 10 * 10;
    // A full break may drop a heart; the studs leave the object upwards.
    if (value > 0)
        Gizmo_SpawnValueAt(b, uint64_t(value), reduced ? 0 : Pickups_RollHeartDrop(), b->centre, nullptr, 0, 0);
    // Set after the spill, so the first break pays in full. Reset does not clear this bit, so the
    // reduction outlasts every respawn.
    if (d->respawnDelay > 0.0f)
        b->state |= kBlowUpValueReduced;
}

// The item on the ground under the centre (probed from 0.2 above); without
// ground it keeps the centre's height.
void DropItem(BlowUp* b, WorldInfo* level)
{
    // An itemType of -1 means no item, and an index the level has no type for gives null; either
    // way nothing is dropped.
    ItemType* type = b->itemType >= 0 ? ItemType_GetByIndex(level, b->itemType) : nullptr;
    if (!type)
        return;
    // A copy, since the height is changed below and the object's own centre must stay where it is.
    float at[3] = {b->centre[0], b->centre[1], b->centre[2]};
    const float probe[3] = {at[0], at[1] + 0.2f, at[2]};
    const float ground = BlowUp_GroundHeight(probe);
    if (ground != kBlowUpNoGround)
        at[1] = ground;
    if (GizItem* item = GizItem_CreateFromType(level, type, 0, 1, at))
        GizItem::SetHomePosition(item, at);
}

// The centre: the middle of the special's world box (its local box corners
// through its matrix), the matrix's place for a special without a box; a
// template also keeps the centre in the special's own frame.
void CentreFromSpecial(BlowUp* b)
{
    // Without a special there is nothing to measure, so the placement itself serves as the centre.
    if (!b->special) {
        std::memcpy(b->centre, b->position, sizeof b->centre);
        return;
    }
    float m[16];
    std::memcpy(m, b->special->GetMatrix(), sizeof m);
    const RyHSpecial* engine = b->special->object ? &b->special->object->drawn.special : nullptr;
    if (!engine || !RySpecialGetRecord(engine)) {
        std::memcpy(b->centre, m + 12, sizeof b->centre);
        return;
    }
    float box[2][3];
    RySpecialGetExtents(engine, box[0], box[1]);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // All eight corners are needed, because once the box is rotated any of them may be the
    // outermost on a world axis. The bits of the number choose the side: corner 5 (101 in binary)
    // takes x and z from box[1] and y from box[0].
    for (int corner = 0; corner < 8; ++corner) {
        const float local[3] = {box[corner & 1][0], box[(corner >> 1) & 1][1], box[(corner >> 2) & 1][2]};
        float world[3];
        RyVecMtxMul(world, local, m);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], world[k]);
            hi[k] = std::fmax(hi[k], world[k]);
        }
    }
    for (int k = 0; k < 3; ++k)
        b->centre[k] = 0.5f * (lo[k] + hi[k]);
    // The offset lies in the shared record, so the owner alone writes it; a clone would overwrite
    // it for the whole family. Update multiplies it by the current matrix to let the centre follow
    // a moving body.
    if (b->data && b->ownsData) {
        float inverse[16];
        RyMtxInvertAffine(inverse, m);
        RyVecMtxMul(b->data->centreOffset, b->centre, inverse);
    }
}

// The bounding-sphere radius of a special's engine record; false without one.
bool SphereRadius(KuboSpecial* s, float* radius)
{
    // On failure the radius is left untouched, which lets Reset keep the size the record already
    // had.
    const RyHSpecial* engine = s && s->object ? &s->object->drawn.special : nullptr;
    if (!engine || !RySpecialGetRecord(engine))
        return false;
    RySpecialGetSphere(engine, nullptr, radius);
    return true;
}

// A placement's matrix: the angles scaled, at the position, or where the
// gizmo's parent link puts it when it has one.
void PlacementMatrix(BlowUp* b, uint16_t angleX, uint16_t angleY, uint16_t angleZ, const float* position, float scale,
                     float* m)
{
    Gizmo_MatrixFromAngles(m, angleX, angleY, angleZ);
    // Scales the three rotation rows and passes over every fourth element, so the w column keeps
    // its values.
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3)
            m[i] *= scale;
    m[15] = 1.0f;
    // With a link in use the position argument plays no part: the translation is cleared and
    // GetObjectMatrix receives the scaled rotation to work on.
    if (b->objectLink && (b->objectLink->linkFlags & kObjectLinkInUse)) {
        m[12] = m[13] = m[14] = 0.0f;
        GizmoBase::GetObjectMatrix(b, m, nullptr, false);
    } else {
        std::memcpy(m + 12, position, 3 * sizeof(float));
    }
}

// Visits the BlowUp objects in list order and passes over gizmos of other classes. The next link
// is read after the visit, so a visit must not delete the gizmo it was given. A return inside a
// visit moves on to the next object; it does not end the walk.
template <class Visit>
void ForEach(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g))
            visit(b);
}

} // namespace

void BlowUp_PlayEffectsAt(const BlowUpData* data, const float* at, bool particlesOnly)
{
    if (!data || !at)
        return;
    // The seven particle slots have fixed parts: 0 to 2 burst here, 3 and 4 burst when the object
    // respawns, and 5 and 6 are fed every frame by Update, for broken objects too.
    for (int i = 0; i < 3; ++i)
        if (data->particles[i] != kBlowUpNone)
            StartBurst(data->particles[i], at);
    // TakeHit asks for particles alone when a hit leaves the object standing; the timed effects
    // are kept for the break itself.
    if (particlesOnly)
        return;
    for (uint16_t effect : data->timedEffects)
        if (effect != kBlowUpNone)
            TimedFx_Start(effect, at, 1);
}

// A clone's special instance is not touched here: at the level's end the
// world's specials are deleted before its gizmos.
BlowUp::~BlowUp()
{
    BrickSet_Attach(&pieceLink, nullptr);
    // A clone merely points at its template's record, so deleting it there would free the same
    // memory twice.
    if (ownsData)
        delete data;
}

uint32_t BlowUp::GetOutput(int32_t index, int32_t)
{
    // The order is shared with the names in GetOutputName: an index must mean the same in both. An
    // index outside 0 to 3 gives 0 here and null there.
    static constexpr uint32_t kBits[4] = {kBlowUpBlownUp, kBlowUpPunched, kBlowUpPlugging, kBlowUpPickedUp};
    return index >= 0 && index < 4 && (state & kBits[index]) ? 1 : 0;
}

const char* BlowUp::GetOutputName(int32_t index)
{
    static const char* const kNames[4] = {"BlownUp", "Punched", "Plugging", "BeenPickedUp"};
    return index >= 0 && index < 4 ? kNames[index] : nullptr;
}

void BlowUp::SetActive(int32_t on)
{
    if (((flags & kGizmoActive) != 0) != (on != 0))
        SetFlag(kGizmoActive, on);
    // Runs for off as well as on, and even when the active flag did not change, so any call wipes
    // the marks of an earlier break.
    state &= ~(kBlowUpBroken | kBlowUpBlownUp);
}

void BlowUp::SetVisible(int32_t on)
{
    // The special and the flag go together here. The blinking in Update changes the special alone,
    // so the flag still says hidden while the object flashes.
    if (special)
        special->SetVisible(on);
    SetFlag(kGizmoVisible, on);
}

void BlowUp::Reset(WorldInfo*)
{
    // The owner takes its special back from the record and measures it again. The size is written
    // to the shared record, so the clones' hit tests, marks and glints use it as well.
    if (data && ownsData) {
        special = data->special;
        SphereRadius(special, &data->size);
    } else if (data && special) {
        // An instance stands at its own placement, which is also where its special starts.
        float m[16];
        PlacementMatrix(this, angleX, angleY, AngleZ(), position, 1.0f, m);
        special->SetMatrix(m);
        std::memcpy(special->startMatrix, m, sizeof m);
    }
    // This raises the flag without showing the special; that takes SetVisible, which Update calls
    // after its Reset.
    flags |= kGizmoVisible | kGizmoActive;
    // Dropping the pending bit keeps a touch from before the reset from breaking the fresh object
    // in the next PostUpdate.
    state &= ~(kBlowUpBroken | kBlowUpBlownUp | kBlowUpHitPending | kBlowUpDecalGrowing);
    respawnTimer = 0.0f;
    // Has to follow the SetMatrix above, because the centre is worked out from the special's
    // current matrix.
    CentreFromSpecial(this);
    // A gizmo without a record gets 1, although TakeHit refuses hits until it has one.
    hitsLeft = data ? int8_t(data->hitCount) : 1;
}

bool BlowUp::LoadData(WorldInfo* level, int32_t v)
{
    // A second load fills the record that is already there, so clones that point at it stay valid.
    if (!data) {
        data = new (std::nothrow) BlowUpData;
        ownsData = data != nullptr;
        if (!data)
            return false;
    }
    BlowUpData& d = *data;
    auto* manager = dynamic_cast<BlowUpManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gBlowUpTypeId));
    // The level's default scorch mark, found once.
    if (manager && !manager->defaultDecal)
        manager->defaultDecal = SpecialSystem_FindSpecial(Specials_OfLevel(level), "DefaultDecal", 1);
    d.decalSpecial = manager ? manager->defaultDecal : nullptr;
    // Until the first reset the size, and the decal's scale, are the decal's.
    float decalRadius = 0.0f;
    if (SphereRadius(d.decalSpecial, &decalRadius))
        d.size = d.decalScale = decalRadius;
    char text[32];
    // The reads must follow the order of the writes in SaveData exactly: the file has no field
    // tags, and one read too many or too few shifts everything after it.
    GizmoFile_ReadString(name);
    GizmoFile_ReadString(text);
    d.special = text[0] ? SpecialSystem_FindSpecial(Specials_OfLevel(level), text, 1) : nullptr;
    GizmoFile_ReadVec3(position);
    d.soundWord = GizmoFile_ReadU32();
    d.radius = GizmoFile_ReadFloat();
    // Each version test covers fields that older files lack. A file of version 6 ends after the
    // mark's two flag bytes, so sound, respawn delay, blast radius and hit count keep the values
    // the record already had.
    if (v > 2) {
        // The old set is detached before its owner name is overwritten. What is read here is just
        // a name; ResolveLinks ties it to a set later.
        BrickSet_Attach(&pieceLink, nullptr);
        GizmoFile_ReadString(pieceLink.ownerName);
    }
    if (v > 3) {
        // The file's order: break 1-3, respawn 1-2, continuous 1-2.
        for (uint16_t& particle : d.particles) {
            GizmoFile_ReadString(text);
            particle = ParticleTypeNamed(text);
        }
        for (uint16_t& effect : d.timedEffects) {
            GizmoFile_ReadString(text);
            effect = TimedEffectNamed(text);
        }
        d.typeFlags2 = GizmoFile_ReadU32();
        d.typeFlags = GizmoFile_ReadU32();
        d.studValue = GizmoFile_ReadS32();
        d.multiplier = GizmoFile_ReadU8();
        d.spare = GizmoFile_ReadU8();
    }
    // True from version 5 on. A name that finds no special leaves the level's default mark in
    // place.
    if (v > 3 && v != 4) {
        GizmoFile_ReadString(text);
        if (KuboSpecial* decal = text[0] ? SpecialSystem_FindSpecial(Specials_OfLevel(level), text, 0) : nullptr)
            d.decalSpecial = decal;
        // Three bits allow 0 to 7, but there are six axes; BlowUp_PlaceDecal treats 6 and 7 as
        // straight down.
        d.axis = GizmoFile_ReadU8() & 7;
        // Replaces the scale taken from the default mark's radius above.
        d.decalScale = GizmoFile_ReadFloat();
        d.decalHeightOffset = GizmoFile_ReadFloat();
    }
    if (v > 5) {
        d.decalFlags = uint8_t((GizmoFile_ReadU8() & 1) | ((GizmoFile_ReadU8() & 1) << 1));
        if (v > 7)
            d.sound = uint16_t(GizmoFile_ReadS16());
        if (v >= 9) {
            // The signed length byte reaches 127 at most, so the zeroed buffer of 129 always keeps
            // a terminating zero after the name.
            const int8_t length = GizmoFile_ReadS8();
            char sample[129] = {};
            if (length > 0)
                GizmoFile_ReadBytes(sample, length);
            // Three cases: length 0 clears the sound, a positive length replaces the number read
            // above by what the name finds in this sound table, and a negative length leaves that
            // number standing.
            if (length == 0)
                d.sound = kBlowUpNone;
            else if (length > 0)
                d.sound = Index16(GameSfx_FindSample(sample));
        }
    }
    if (v > 9)
        d.respawnDelay = GizmoFile_ReadFloat();
    if (v > 11) {
        d.blastRadius = GizmoFile_ReadFloat();
        d.hitCount = GizmoFile_ReadU8();
    }
    special = d.special;
    // A section of version 0 or 1 is reported as not loaded, even though its first fields have
    // been read into the record.
    return v > 1;
}

namespace {

const char* SpecialName(KuboSpecial* special) { return special ? special->Name() : nullptr; }

// Null for kBlowUpNone, for a type the table does not know and for one without a name; the writer
// stores all three as no name.
const char* ParticleName(uint16_t type)
{
    const ParticleType* t = type != kBlowUpNone ? Particles_TypeAt(type) : nullptr;
    return t && t->name[0] ? t->name : nullptr;
}

} // namespace

bool BlowUp::SaveData(WorldInfo*)
{
    // One made in the editor has no record yet: it is written with the
    // defaults, as the section counts every placed object and a skipped one
    // would leave the reader one record short.
    static const BlowUpData kNoRecord;
    const BlowUpData& d = data ? *data : kNoRecord;
    // Writes the newest layout without any version tests. A field added here needs its read in
    // LoadData at the same place, behind a version test.
    GizmoFile_WriteString(name);
    GizmoFile_WriteString(SpecialName(d.special));
    GizmoFile_WriteVec3(position);
    GizmoFile_WriteU32(d.soundWord);
    GizmoFile_WriteFloat(d.radius);
    GizmoFile_WriteString(pieceLink.ownerName);
    for (uint16_t particle : d.particles)
        GizmoFile_WriteString(ParticleName(particle));
    for (uint16_t effect : d.timedEffects)
        GizmoFile_WriteString(TimedEffectName(effect));
    GizmoFile_WriteU32(d.typeFlags2);
    GizmoFile_WriteU32(d.typeFlags);
    GizmoFile_WriteS32(d.studValue);
    GizmoFile_WriteU8(d.multiplier);
    GizmoFile_WriteU8(d.spare);
    GizmoFile_WriteString(SpecialName(d.decalSpecial));
    GizmoFile_WriteU8(d.axis & 7);
    GizmoFile_WriteFloat(d.decalScale);
    GizmoFile_WriteFloat(d.decalHeightOffset);
    GizmoFile_WriteU8(d.decalFlags & 1);
    GizmoFile_WriteU8((d.decalFlags >> 1) & 1);
    // The cast keeps all sixteen bits and LoadData casts back, so kBlowUpNone survives the signed
    // write.
    GizmoFile_WriteS16(int16_t(d.sound));
    // The sample once more by name, so that another table finds it; a length
    // of 0 reads back as no sample.
    const char* sample = gSoundSystem && d.sound != kBlowUpNone ? Sfx_GetSampleName(gSoundSystem, d.sound) : nullptr;
    size_t n = sample ? std::strlen(sample) : 0;
    // The length goes out as a signed byte. A length of 200 would be written as -56, which
    // LoadData takes for no name given, so longer names are cut at 127.
    if (n > 127)
        n = 127;
    GizmoFile_WriteS8(int8_t(n));
    if (n)
        GizmoFile_WriteBytes(sample, int32_t(n));
    GizmoFile_WriteFloat(d.respawnDelay);
    GizmoFile_WriteFloat(d.blastRadius);
    GizmoFile_WriteU8(d.hitCount);
    return true;
}

// The block opens with the section version the writer wrote; blocks of
// version 10 and before carry nothing of this type.
void BlowUp::LoadExtraData(WorldInfo* level, int32_t sectionVersion)
{
    if (sectionVersion <= 10)
        return;
    const uint8_t flag = GizmoFile_ReadU8();
    state = flag ? state | kBlowUpExtraFlag : state & ~kBlowUpExtraFlag;
    char item[32];
    GizmoFile_ReadString(item);
    const int32_t type = item[0] ? ItemType_GetIdByName(level, item) : -1;
    // The field has 16 bits and uses -1 for no item. An id too large for it becomes no item
    // instead of wrapping round to a different one.
    itemType = int16_t(type >= 0 && type <= INT16_MAX ? type : -1);
}

void BlowUp::SaveExtraData(WorldInfo* level)
{
    // The item goes out by name and is looked up by name on load, so its index may differ between
    // the two sessions.
    GizmoFile_WriteU8((state & kBlowUpExtraFlag) ? 1 : 0);
    const ItemType* type = itemType >= 0 ? ItemType_GetByIndex(level, itemType) : nullptr;
    GizmoFile_WriteString(type ? type->name : nullptr);
}

// Returns 1 when this hit broke the object, and 0 when it was refused or merely used up one of
// several hits.
int32_t BlowUp::TakeHit(WorldInfo* level)
{
    // Once broken the object refuses further hits, so two hits in one frame spill the studs and
    // the item just once.
    if (!data || !(flags & kGizmoActive) || (state & (kBlowUpBroken | kBlowUpBlownUp)))
        return 0;
    // With a hit count of 3 the first two hits leave 2 and 1, show particles and return; the third
    // leaves 0 and falls through to the break. A count of 0 breaks at the first hit.
    if (hitsLeft > 0 && --hitsLeft > 0) {
        PlayBreakEffects(this, true);
        return 0;
    }
    flags &= ~kGizmoActive;
    // SetActive clears the broken and blown-up bits, so it must come before they are set below;
    // the other way round the break would be forgotten at once.
    SetActive(0);
    if (!Has(this, kBlowUpTypeStaysVisible)) {
        flags &= ~kGizmoVisible;
        SetVisible(0);
    }
    state &= ~kBlowUpHitPending;
    state |= kBlowUpBroken | kBlowUpBlownUp;
    if (!Has(this, kBlowUpTypeNoDecal)) {
        if (gBlowUpHooks.decalsOn && gBlowUpHooks.decalsOn(level))
            BlowUp_PlaceDecal(this, level, false);
        if (data->decalSpecial) {
            // Counts down to 0 in Update, and DecalMatrix turns the time left into a mark that
            // grows from nothing to full size.
            decalGrowTimer = kBlowUpDecalGrowTime;
            state |= kBlowUpDecalGrowing;
        }
    }
    // Zero means the object stays broken: Update passes over an inactive object whose timer is not
    // above zero.
    respawnTimer = data->respawnDelay > 0.0f ? data->respawnDelay : 0.0f;
    // Heard by every player.
    if (data->sound != kBlowUpNone)
        GameSfx_PlaySoundDefault(data->sound, centre, 0xFFFFFFFFu);
    else
        GameSfx_Play(Has(this, kBlowUpTypeShiny) ? kSoundShiny : kSoundBreak, centre, 0xFFFFFFFFu);
    Bolts_ClearTarget(this);
    PlayBreakEffects(this, false);
    if (pieceLink.set) {
        // The bricks get the gizmo's placement, not the centre that the effects, the studs and the
        // blast use.
        std::memcpy(pieceLink.position, position, sizeof position);
        pieceLink.position[3] = 1.0f;
        pieceLink.flags |= kBrickLinkPlace;
        BrickSet_SpawnForOwner(&pieceLink, Specials_OfLevel(level), 1.0f);
    }
    SpillStuds(this);
    DropItem(this, level);
    // The blast joins the game's ring of blasts, from nobody in particular:
    // it grows for the given time with the kind as its options.
    if (data->blastRadius > 0.0f)
        AreaHit_Add(centre, data->blastRadius, 0.5f, nullptr, -1, uint32_t(kBlowUpAreaHitKind), -1);
    return 1;
}

void BlowUpManager::Update(WorldInfo* level, float frameTime)
{
    const uint32_t frame = BlowUp_FrameCounter();
    auto marked = [](BlowUp* b) { return (b->state & kBlowUpBroken) && b->data && b->data->decalSpecial; };
    // A one-time request that places a mark position for every object with a record, broken or
    // not, with fresh roll and size jitter. It runs even while the level has marks switched off.
    if (managerFlags & kBlowUpPlaceAllDecals) {
        ForEach(this, [&](BlowUp* b) { BlowUp_PlaceDecal(b, level, true); });
        managerFlags &= ~kBlowUpPlaceAllDecals;
    } else if (gBlowUpHooks.decalsOn && gBlowUpHooks.decalsOn(level)) {
        // One broken object's mark a frame, in turn, follows what moved under it.
        int32_t count = 0;
        ForEach(this, [&](BlowUp* b) { count += marked(b) ? 1 : 0; });
        if (count > 0) {
            // The count may have shrunk since the last frame. With three marked objects the cursor
            // goes 0, 1, 2, and the 3 that follows is taken back to 0.
            if (decalCursor >= count)
                decalCursor = 0;
            int32_t i = 0;
            ForEach(this, [&](BlowUp* b) {
                // The counter advances for marked objects alone, since the left test fails first
                // for the others; i is therefore an index among the marked ones, like the cursor.
                if (marked(b) && i++ == decalCursor)
                    BlowUp_PlaceDecal(b, level, false);
            });
            ++decalCursor;
        }
    }
    ForEach(this, [&](BlowUp* b) {
        if (b->decalGrowTimer > 0.0f) {
            b->decalGrowTimer -= frameTime;
            if (b->decalGrowTimer < 0.0f)
                b->decalGrowTimer = 0.0f;
        }
        // A moving body carries the centre with it.
        if ((b->flags & kGizmoActive) && b->special && b->special->IsRigid() && b->special->BodyEnabled() &&
            b->special->Body() && !b->special->Body()->IsSleeping()) {
            const float* m = b->special->GetMatrix();
            // With this bit the stored offset goes through the body's matrix, undoing the inverse
            // in CentreFromSpecial, so the box middle follows the body's turns. Otherwise the
            // matrix's own origin is good enough as the centre.
            if (b->data && (b->data->decalFlags & 2)) {
                const float* o = b->data->centreOffset;
                for (int i = 0; i < 3; ++i)
                    b->centre[i] = o[0] * m[i] + o[1] * m[4 + i] + o[2] * m[8 + i] + m[12 + i];
            } else {
                std::memcpy(b->centre, m + 12, sizeof b->centre);
            }
        }
        // The continuous emitters: sixty a second over the frame's share of a second.
        if (b->data)
            for (int i = 5; i < 7; ++i)
                if (b->data->particles[i] != kBlowUpNone)
                    Particles_EmitScaled(b->data->particles[i], b->centre, 60, frameTime, nullptr, nullptr, 1.0f);
        // Ends the visit for active objects and for broken ones that have no respawn delay; the
        // rest of this block is about coming back.
        if ((b->flags & kGizmoActive) || b->respawnTimer <= 0.0f)
            return;
        b->respawnTimer -= frameTime;
        if (b->respawnTimer <= 0.0f) {
            b->respawnTimer = 0.0f;
            // "BlownUp" stays set until the flow switches the object on again.
            const uint32_t kept = b->state & (kBlowUpBlownUp | kBlowUpValueReduced);
            // Reset clears the blown-up bit, which is why it was saved before and is put back
            // after. While it is on, TakeHit refuses hits although the object is active and
            // visible again; SetActive or another Reset clears it.
            b->Reset(level);
            b->state |= kept;
            b->SetVisible(1);
            for (int i = 3; i < 5; ++i)
                if (b->data && b->data->particles[i] != kBlowUpNone)
                    StartBurst(b->data->particles[i], b->centre);
        } else if (b->respawnTimer < kBlowUpBlinkTime && !Has(b, kBlowUpTypeStaysVisible) && b->special) {
            // Three frames on and three off as a warning before the return. This leaves the
            // gizmo's visible flag off, so PostUpdate goes on passing over the object until
            // SetVisible(1) at the respawn.
            b->special->SetVisible(frame % 6 < 3 ? 1 : 0);
        }
    });
}

GizmoProgress* BlowUpManager::CreateProgress(WorldInfo*)
{
    // An empty level section keeps no progress; SaveProgress and LoadProgress both accept the null
    // this gives.
    if (gizmos.count == 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(4);
    if (!progress)
        return nullptr;
    // Four bit sets with one bit per gizmo in the list: active, visible, broken and blown up, in
    // that order.
    for (int32_t i = 0; i < 4; ++i)
        if (progress->items[i])
            progress->items[i]->AllocBits(int32_t(gizmos.count));
    return progress;
}

void BlowUpManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 4)
        return;
    // The bit number is the object's place among the BlowUps in the list, so loading gives the
    // right state back only if the list has the same order as when it was saved.
    int32_t i = 0;
    ForEach(this, [&](BlowUp* b) {
        progress->items[0]->SetBit(i, (b->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (b->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (b->state & kBlowUpBroken) != 0);
        progress->items[3]->SetBit(i, (b->state & kBlowUpBlownUp) != 0);
        ++i;
    });
}

void BlowUpManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = progress && progress->count >= 4;
    int32_t i = 0;
    ForEach(this, [&](BlowUp* b) {
        // The reset happens even without usable progress, so a null progress puts every object
        // back to its start.
        b->Reset(level);
        if (have) {
            // The flag is set directly because SetActive has side effects on the two state bits,
            // while SetVisible is called in full so that the special follows. The respawn timer is
            // not among the saved bits: Reset leaves it at 0, and an object loaded as broken stays
            // broken.
            b->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            b->SetVisible(progress->items[1]->GetBit(i));
            b->state = progress->items[2]->GetBit(i) ? b->state | kBlowUpBroken : b->state & ~kBlowUpBroken;
            b->state = progress->items[3]->GetBit(i) ? b->state | kBlowUpBlownUp : b->state & ~kBlowUpBlownUp;
        }
        ++i;
    });
}

void BlowUpManager::ResolveLinks(WorldInfo* level)
{
    ForEach(this, [level](BlowUp* b) { BrickSetLink_Resolve(&b->pieceLink, level); });
}

GizmoBase* BlowUpManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) BlowUp(); }

GizmoBase* BlowUpManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX,
                                     uint16_t angleY, uint16_t angleZ, int32_t)
{
    auto* source = dynamic_cast<BlowUp*>(from);
    // A clone borrows its record from the source, so a source without one cannot be cloned.
    if (!level || !source || !source->data)
        return nullptr;
    auto* b = dynamic_cast<BlowUp*>(CreateGizmo(this, level, position, angleY, 0));
    if (!b)
        return nullptr;
    b->angleX = angleX;
    b->StoreAngleZ(angleZ);
    b->data = source->data; // shared with the template
    b->ownsData = false;
    float m[16];
    Gizmo_MatrixFromAngles(m, b->angleX, b->angleY, angleZ);
    std::memcpy(m + 12, b->position, sizeof b->position);
    m[15] = 1.0f;
    // The instance may be null; the clone then exists without a special and its centre is its
    // position.
    b->special = SpecialSystem_GetInstance(Specials_OfLevel(level), source->data->special, m,
                                           reinterpret_cast<uintptr_t>(b));
    if (b->special)
        b->special->SetAnimFlag29(1);
    b->flags |= kGizmoVisible | kGizmoActive;
    // The new gizmo is not in the target list yet, and the listed bit has to agree with that; the
    // next PostUpdate marks and lists it if its type asks for it.
    b->state &= ~(kBlowUpBlownUp | kBlowUpAttackTarget | kBlowUpListed);
    b->itemType = -1;
    b->hitsLeft = int8_t(source->data->hitCount);
    // Comes after ownsData was set to false and the special was fetched: the centre is read from
    // the instance's matrix, and the template's stored offset is left alone.
    CentreFromSpecial(b);
    return b;
}

// A clone deleted in play gives back its own instance of the template's special.
void BlowUpManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    auto* b = dynamic_cast<BlowUp*>(gizmo);
    // The target list holds plain pointers, so the entry must go before the gizmo does, or
    // BlowUp_MarkTouched would follow it into freed memory.
    if (b && (b->state & kBlowUpListed)) {
        targets.erase(std::remove(targets.begin(), targets.end(), b), targets.end());
        b->state &= ~kBlowUpListed;
    }
    // A template's special is the one found in the scene, not an instance made for it, so it is
    // not given back here.
    if (b && b->special && !b->ownsData) {
        b->special->ReleaseInstance();
        b->special = nullptr;
    }
}

// A template going takes every instance that shares its data with it.
void BlowUpManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    auto* removed = dynamic_cast<BlowUp*>(gizmo);
    if (!removed || !removed->ownsData || !removed->data)
        return;
    // The sharers are collected first and deleted afterwards, since deleting inside ForEach would
    // destroy the link the walk reads next. They must go because their data pointer would outlive
    // the record.
    std::vector<BlowUp*> sharing;
    ForEach(this, [&](BlowUp* b) {
        if (b != removed && !b->ownsData && b->data == removed->data)
            sharing.push_back(b);
    });
    for (BlowUp* b : sharing)
        GizmoManager::DeleteGizmo(this, b, 0);
}

// Pass null to begin and the last result to go on. That object must still be in the list, because
// its link is what leads to the next one.
BlowUp* BlowUpManager_Next(GizmoManager* manager, BlowUp* after)
{
    if (!manager)
        return nullptr;
    GizmoBase* g = after ? CSListHeader<GizmoBase>::Next(after) : manager->gizmos.First();
    for (; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g))
            return b;
    return nullptr;
}

BlowUp* BlowUp_FindByName(WorldInfo* level, const char* name, bool instances, bool templates)
{
    GizmoManager* manager = BlowUp_ManagerOf(level);
    if (!manager || !name)
        return nullptr;
    // Owning the record is what tells a template from an instance, so an object that has no record
    // yet counts as an instance. The first match in list order wins, and case is ignored.
    for (BlowUp* b = BlowUpManager_Next(manager, nullptr); b; b = BlowUpManager_Next(manager, b))
        if ((b->ownsData ? templates : instances) && RyStrICmp(b->name, name) == 0)
            return b;
    return nullptr;
}

void BlowUpManager::DeleteAll()
{
    // The list is emptied before the gizmos it points at are deleted.
    targets.clear();
    GizmoManager::DeleteAll();
}

// One glinting object in view, chosen at random, may sparkle this frame at
// a random point within its radius, dropped onto the ground under it; a
// point whose ray meets something else (it is hidden) stays dark.
void BlowUpManager::Glint(WorldInfo*, float frameTime)
{
    // The shiny objects' glints are the effect slot's particle type ("GizBlowUp_Shiny1").
    const EffectRef glint = gEffectSlots[kSlotGlint];
    // Only a plain particle type will do: an empty slot or a reference flagged kEffectRefVfx gives
    // none, and there is no glint this frame.
    const uint16_t type = glint.index != kEffectNone && !(glint.flags & kEffectRefVfx) ? glint.index : kBlowUpNone;
    if (type == kBlowUpNone)
        return;
    BlowUp* candidates[kBlowUpGlintCandidates];
    int32_t n = 0;
    ForEach(this, [&](BlowUp* b) {
        // The fixed array takes the first kBlowUpGlintCandidates fitting objects in list order;
        // any beyond that have no part in this frame's draw.
        if (n < kBlowUpGlintCandidates && (b->flags & kGizmoVisible) && !(b->state & kBlowUpBroken) &&
            Has(b, kBlowUpTypeGlints) && b->special && b->special->object && b->special->object->IsVisible())
            candidates[n++] = b;
    });
    if (n == 0)
        return;
    // Sixteen random bits over 65536 give a value from 0 up to, but not including, 1.
    auto unit = [] { return float(Game_Random() & 0xFFFF) * (1.0f / 65536.0f); };
    BlowUp* b = candidates[Game_Random() % uint32_t(n)];
    // Adding a random fraction before cutting to a whole number turns the rate into a chance: 0.3
    // expected glints reach 1 in about three frames out of ten. However large the count, one burst
    // is started.
    const int32_t count = int32_t(float(n) * kBlowUpGlintRate * frameTime + unit());
    if (count <= 0)
        return;
    const uint16_t angle = uint16_t(Game_Random());
    const float distance = unit() * b->data->radius;
    float from[3] = {b->centre[0] + Angle_Sin16(angle) * distance, b->centre[1],
                     b->centre[2] + Angle_Cos16(angle) * distance};
    // The ray goes down by twice the object's size, or by 2 units when no size is known.
    const float drop = b->data->size > 0.0f ? 2.0f * b->data->size : 2.0f;
    const float to[3] = {from[0], from[1] - drop, from[2]};
    float hit[3], normal[3];
    const void* body = nullptr;
    if (BlowUp_CastRay(from, to, hit, normal, &body)) {
        const void* own = b->special->GetEngineObject();
        // The ray has to meet the object's own body, and the sparkle then sits on its surface. If
        // it meets nothing at all, the point keeps the height of the centre.
        if (!body || body != own)
            return;
        std::memcpy(from, hit, sizeof from);
    }
    StartBurst(type, from);
}

void BlowUpManager::PostUpdate(WorldInfo* level, float frameTime)
{
    ForEach(this, [&](BlowUp* b) {
        if (!(b->flags & kGizmoVisible))
            return;
        if (b->state & kBlowUpHitPending) {
            // Cleared before the call because TakeHit can refuse and return early without touching
            // the bit; the same touch would then be tried again every frame.
            b->state &= ~kBlowUpHitPending;
            b->TakeHit(level);
        }
        // Tested after the pending hit, so an object that broke just now loses its mark in the
        // same frame.
        const bool target = !(b->state & kBlowUpBroken) && Has(b, kBlowUpTypeTarget);
        b->state = target ? b->state | kBlowUpAttackTarget : b->state & ~kBlowUpAttackTarget;
    });
    Glint(level, frameTime);
    // The list follows the marks: hidden objects keep theirs until shown again.
    ForEach(this, [&](BlowUp* b) {
        // The listed bit mirrors membership in targets: adding needs no search, and an object
        // cannot be in the list twice.
        const bool want = (b->state & kBlowUpAttackTarget) != 0, listed = (b->state & kBlowUpListed) != 0;
        if (want && !listed) {
            targets.push_back(b);
            b->state |= kBlowUpListed;
        } else if (!want && listed) {
            targets.erase(std::remove(targets.begin(), targets.end(), b), targets.end());
            b->state &= ~kBlowUpListed;
        }
    });
}

namespace {

void DecalMatrix(const BlowUp* b, float* m)
{
    Gizmo_MatrixFromAngles(m, b->decalPitch, b->decalYaw, b->decalRoll);
    // The time left becomes growth: a full timer gives 0, half the time gives 0.5 and a finished
    // timer gives 1.
    const float grow = 1.0f - b->decalGrowTimer * (1.0f / kBlowUpDecalGrowTime);
    const float scale = (b->data->decalScale + b->decalJitter) * grow;
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3)
            m[i] *= scale;
    // Written after the scaling, so the mark grows in place instead of sliding away from the
    // origin.
    std::memcpy(m + 12, b->decalPosition, sizeof b->decalPosition);
    m[15] = 1.0f;
}

} // namespace

void BlowUpManager::Draw(WorldInfo* level, float)
{
    const bool decalsOn = gBlowUpHooks.decalsOn && gBlowUpHooks.decalsOn(level);
    const float clock = BlowUp_Clock();
    // One sine wave per unit of the clock, between 0.6 and 1.0, which makes the tint byte below
    // run from about 76 to 128. Taking the whole part off the clock keeps the sine's argument
    // small however long the game runs.
    const float pulse = 0.8f + 0.2f * std::sin(6.2831853f * (clock - std::floor(clock)));
    ForEach(this, [&](BlowUp* b) {
        if (!b->data)
            return;
        if (Has(b, kBlowUpTypeShiny) && b->special)
            BlowUp_TintSpecial(b->special, uint8_t(pulse * 128.0f), 255);
        KuboSpecial* decal = b->data->decalSpecial;
        if (!(b->state & kBlowUpBroken) || !decal || !decal->object || Has(b, kBlowUpTypeNoDecal))
            return;
        // The mark shows where the level asks for marks, or where the object
        // stood higher above it than its own size (it did not lie on it).
        const float height = 2.0f * b->data->size;
        // With a size of 0.5 and marks switched off, the mark is drawn only if the centre lies
        // more than 1.0 above it.
        if (!decalsOn && !(height < b->centre[1] - b->decalPosition[1]))
            return;
        float m[16];
        DecalMatrix(b, m);
        SceneInstance_DrawLit(&decal->object->drawn, m, 0, nullptr, nullptr);
    });
}

// Returns 1 only when the object broke; a hit that leaves it standing gives 0 here, unlike in
// HitBySweep.
int32_t BlowUpManager::HitByBody(WorldInfo* level, const void* body, void* bolt, BlowUp* lockedOn)
{
    if (!body)
        return 0;
    BlowUp* hit = nullptr;
    ForEach(this, [&](BlowUp* b) {
        // The walk cannot be stopped, so once a match is found the remaining visits return at
        // once. With a lockedOn object everything else is ignored.
        if (hit || (lockedOn && b != lockedOn) || !Breakable(b) || !Has(b, kBlowUpTypeBoltTarget) || !b->special)
            return;
        if (static_cast<const void*>(b->special->GetEngineObject()) == body)
            hit = b;
    });
    if (!hit || !BlowUp_CanBeHitBy(level, hit, bolt))
        return 0;
    return hit->TakeHit(level);
}

BlowUp* BlowUp_FindBySpecialBody(GizmoManager* manager, const void* body)
{
    BlowUp* found = nullptr;
    if (manager && body)
        ForEach(manager, [&](BlowUp* b) {
            // Asks for less than HitByBody does: neither a record nor the bolt-target flag is
            // needed.
            if (!found && (b->flags & kGizmoVisible) && (b->flags & kGizmoActive) && b->special &&
                static_cast<const void*>(b->special->GetEngineObject()) == body)
                found = b;
        });
    return found;
}

void BlowUp_PlaceDecal(BlowUp* b, WorldInfo*, bool newJitter)
{
    if (!b || !b->data)
        return;
    // The ground direction of the axis, as long as the object is big.
    static constexpr float kAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Anything outside the six axes falls back to entry 3, straight down.
    const int axis = b->data->axis < 6 ? b->data->axis : 3;
    const float reach = b->data->size > 0.0f ? b->data->size : 1.0f;
    float ray[3], to[3];
    for (int i = 0; i < 3; ++i) {
        ray[i] = kAxes[axis][i] * reach * 2.0f;
        to[i] = b->centre[i] + ray[i];
    }
    // The normal starts as the opposite of the axis, so a ray that meets nothing still gives the
    // mark a direction to face.
    float hit[3], normal[3] = {-kAxes[axis][0], -kAxes[axis][1], -kAxes[axis][2]};
    if (BlowUp_CastRay(b->centre, to, hit, normal, nullptr)) {
        const float length = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
        // Steps back from the surface along the ray by the height offset: looking down, a hit at y
        // 3.0 with an offset of 0.05 puts the mark at 3.05, clear of the ground it lies on.
        for (int i = 0; i < 3; ++i)
            b->decalPosition[i] = hit[i] - ray[i] / length * b->data->decalHeightOffset;
    } else {
        // Nothing was met, so the mark goes near the end of the ray: for a size of 1 the ray is 2
        // long and the mark lies 1.9 from the centre.
        for (int i = 0; i < 3; ++i)
            b->decalPosition[i] = b->centre[i] + ray[i] * 0.95f;
    }
    Vec_ToAngles(normal, &b->decalPitch, &b->decalYaw);
    // Update places marks again and again as the ground moves; keeping the old roll and jitter
    // then stops a mark from spinning and changing size.
    if (newJitter) {
        b->decalRoll = uint16_t(Game_Random());
        // The factor spreads the 16 random bits over 0 to 0.8, so the jitter lies between -0.4 and
        // 0.4. DecalMatrix adds it to the scale.
        b->decalJitter = float(Game_Random() & 0xFFFF) * 1.2207218e-5f - 0.4f;
    }
}

void BlowUp_MarkTouched(GizmoManager* manager, WorldInfo*, const BlowUpToucher* who)
{
    auto* m = dynamic_cast<BlowUpManager*>(manager);
    if (!m || !who || gBuilderMode == 1)
        return;
    const uint32_t family = who->allTargets ? kBlowUpTypeTargetAll : kBlowUpTypeTargetOne;
    auto within = [](const float* a, const float* b, float reach) {
        const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return dx * dx + dy * dy + dz * dz <= reach * reach;
    };
    // Walks the list PostUpdate built, so an object can be touched only after a PostUpdate has
    // listed it. Nothing is broken here, which keeps the list unchanged during the walk.
    for (BlowUp* b : m->targets) {
        if (!(b->flags & kGizmoActive) || !Has(b, family) || (Has(b, kBlowUpTypeFlag8) && !who->breaksFlag8))
            continue;
        const float radius = b->data->radius;
        // A radius of exactly 0 counts as touched at any distance.
        bool touched = radius == 0.0f;
        // Each point is four floats, x, y, z and its own radius, which is added to the object's.
        for (int32_t i = 0; i < who->pointCount && !touched; ++i)
            touched = within(who->points + 4 * i, b->centre, radius + who->points[4 * i + 3]);
        // The toucher's own position and radius are tried as well, but only for one that has a
        // single point.
        if (!touched && who->pointCount == 1)
            touched = within(who->position, b->centre, radius + who->radius);
        if (touched)
            b->state |= kBlowUpHitPending;
    }
}

GizmoManager* BlowUpManager_Create(WorldInfo*) { return new (std::nothrow) BlowUpManager(); }

int32_t BlowUp_BreakAt(WorldInfo* level, GizmoBase* templateHolder, const float* position)
{
    auto* holder = dynamic_cast<BlowUp*>(templateHolder);
    if (!holder || !holder->data || !holder->manager || !position)
        return 0;
    auto* b = dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(holder->manager, level, position, 0, 1));
    if (!b)
        return 0;
    // The template's data, without its special: only the effects, sound and studs happen here.
    b->data = holder->data;
    // Leaves the record with the template when this short-lived gizmo is destroyed.
    b->ownsData = false;
    // Set by hand, because the gizmo has no special to take a centre from and TakeHit places its
    // effects, studs and blast there.
    std::memcpy(b->centre, position, sizeof b->centre);
    // Raises the active flag and clears the broken and blown-up bits; TakeHit would refuse the hit
    // otherwise.
    b->SetActive(1);
    const int32_t broke = b->TakeHit(level);
    b->SetActive(0);
    b->SetVisible(0);
    GizmoManager::DeleteGizmo(holder->manager, b, 0);
    return broke;
}

void Blowup_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    // A fresh level has every object active and visible (sets 0 and 1) and none broken or blown up
    // (sets 2 and 3), in the order SaveProgress uses.
    for (int32_t i = 0; i < progress->count && i < 4; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void Blowup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Blowup", "", BlowUpManager_Create);
    descriptor->hooks.resetProgress = Blowup_SetProgressDefaults;
    descriptor->hooks.flags = 0x49C0;
    gBlowUpTypeId = static_cast<int32_t>(typeIndex);
}

// Whether the segment a-b comes within radius of the centre (a point: a = b).
bool BlowUp_SegmentReachesSphere(const float* a, const float* b, const float* centre, float radius)
{
    float d[3], f[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = b[i] - a[i];
        f[i] = a[i] - centre[i];
    }
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // The share of the way from a to b where the segment passes closest to the centre. From
    // (0,0,0) to (10,0,0) with the centre at (4,3,0) it is 0.4, the distance there is 3, and a
    // radius of 3 still counts as reached. A segment without length takes 0, which avoids dividing
    // by zero.
    float t = dd > 0.0f ? -(f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) / dd : 0.0f;
    // Held between the two ends, so a sphere beyond either end is measured from that end and not
    // from the endless line.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float c = f[i] + t * d[i];
        sq += c * c;
    }
    return sq <= radius * radius;
}

// The points are packed triples of floats. The box must enclose the whole path including its
// radius, because the quick test below widens it by the object's size alone.
int32_t BlowUpManager::HitBySweep(WorldInfo* level, void* character, const float* points, int32_t count,
                                  float radius, const float* boxMin, const float* boxMax, void* bolt)
{
    if (!points || count <= 0 || !boxMin || !boxMax)
        return 0;
    BlowUp* best = nullptr;
    float bestSq = 1e18f;
    ForEach(this, [&](BlowUp* b) {
        if (!Breakable(b) || !Has(b, kBlowUpTypeBoltTarget))
            return;
        // Type flag 24: a character whose enabling word is clear passes by.
        if (Has(b, kBlowUpTypeNeedsEnabled) && character && gBlowUpHooks.characterEnabled &&
            !gBlowUpHooks.characterEnabled(character))
            return;
        const float r = b->data->size > 0.0f ? b->data->size : b->data->radius;
        for (int i = 0; i < 3; ++i)
            if (b->centre[i] + r < boxMin[i] || b->centre[i] - r > boxMax[i])
                return;
        // A single point has no segments and the loop below would not run, so it is tested as a
        // segment of no length.
        bool reached = count == 1 && BlowUp_SegmentReachesSphere(points, points, b->centre, r + radius);
        for (int32_t k = 0; k + 1 < count && !reached; ++k)
            reached = BlowUp_SegmentReachesSphere(points + 3 * k, points + 3 * (k + 1), b->centre, r + radius);
        if (!reached)
            return;
        float sq = 0.0f;
        // Of several objects reached, the one nearest to the first point of the path is struck.
        for (int i = 0; i < 3; ++i)
            sq += (b->centre[i] - points[i]) * (b->centre[i] - points[i]);
        if (sq < bestSq) {
            bestSq = sq;
            best = b;
        }
    });
    if (!best)
        return 0;
    if (BlowUp_CanBeHitBy(level, best, bolt)) {
        // Rumble comes with an actual break, not with a hit that merely lowers the count.
        if (best->TakeHit(level))
            BlowUp_RumbleAndJolt(character, 0.4f);
    } else if (!Has(best, kBlowUpTypeNoBounce) && !BlowUp_BoltNoBounce(bolt))
        BlowUp_BounceBolt(bolt, best);
    // Something was struck, so it is reported and 1 is returned even when the object refused the
    // bolt or is still standing.
    if (gBlowUpHooks.hitReport)
        gBlowUpHooks.hitReport(level, best, character);
    return 1;
}

BlowUp* BlowUp_FindAttackTarget(GizmoManager* manager, const float* position, uint16_t heading, float radius,
                                float spread, float, int32_t kind)
{
    if (!manager || !position)
        return nullptr;
    // The heading as a direction on the ground: 0 looks along +z. Height plays no part in this
    // search.
    const float fx = Angle_Sin16(heading), fz = Angle_Cos16(heading);
    BlowUp* best = nullptr;
    float bestSq = 0.0f;
    ForEach(manager, [&](BlowUp* b) {
        if (!Breakable(b) || Has(b, kBlowUpTypeNotSought))
            return;
        const float dx = b->centre[0] - position[0], dz = b->centre[2] - position[2];
        const float sq = dx * dx + dz * dz;
        // Measured to the object's edge, so a large object can be picked from further away.
        const float reach = radius + b->data->radius;
        if (sq > reach * reach)
            return;
        if (kind != kBlowUpTargetAround) {
            // The offset split along and across the heading; the search area is a strip of even
            // width, not a cone. With heading 0, an object 2 to the side and 5 ahead has side 2,
            // and spread 1 plus radius 0.5 gives a width of 1.5, so it is passed over.
            const float ahead = fx * dx + fz * dz, side = fz * dx - fx * dz;
            const float width = spread + b->data->radius;
            if (ahead < 0.0f || side * side > width * width)
                return;
        }
        if (!best || sq < bestSq) {
            best = b;
            bestSq = sq;
        }
    });
    return best;
}

GizmoManager* BlowUp_ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    return sys ? GizmoSys_GetManager(sys, gBlowUpTypeId) : nullptr;
}

BlowUp* BlowUp_FromRecord(GizmoManager* manager, const void* record)
{
    BlowUp* found = nullptr;
    if (manager && record)
        ForEach(manager, [&](BlowUp* b) {
            // Compares addresses without reading through the record, so a pointer to an object
            // already deleted may be asked about. It must be the BlowUp's own address; the
            // GizmoHead part that handles point to lies elsewhere in the object.
            if (b == record)
                found = b;
        });
    return found;
}

int32_t BlowUp::IsHitBy(const float* matrix, const float* point, const void* objectId)
{
    // A matching engine object settles it without any geometry, and works even without a point or
    // a record.
    if (objectId && special && static_cast<const void*>(special->GetEngineObject()) == objectId)
        return 1;
    if (!point || !data)
        return 0;
    float p[3] = {point[0], point[1], point[2]};
    // Takes the point into world space, where the centre is kept; a null matrix means it is there
    // already.
    if (matrix)
        for (int i = 0; i < 3; ++i)
            p[i] = point[0] * matrix[i] + point[1] * matrix[4 + i] + point[2] * matrix[8 + i] + matrix[12 + i];
    const float r = data->size;
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = p[i] - centre[i];
        // Leaves as soon as one axis alone is out of reach; what passes is inside the box and
        // still needs the sphere test.
        if (d < -r || d > r)
            return 0;
        sq += d * d;
    }
    return sq <= r * r ? 1 : 0;
}

BlowUpAIVisits* BlowUp_AllocAIVisits(uint8_t** cursor, uint8_t* end)
{
    if (!cursor || !*cursor || !end)
        return nullptr;
    // Rounds up to the next multiple of 16: an address ending in 0x03 moves to 0x10, one ending in
    // 0x10 stays.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15u) & ~uintptr_t(15);
    const size_t bytes = 2 * sizeof(BlowUpAIVisits);
    // The order of the two tests matters: with the address past the end, the unsigned subtraction
    // would wrap to a huge number and pass. On failure the cursor has not moved.
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < bytes)
        return nullptr;
    auto* visits = reinterpret_cast<BlowUpAIVisits*>(at);
    // Two records are built in the caller's buffer, which goes on owning the memory; they must not
    // be deleted one by one.
    for (int i = 0; i < 2; ++i)
        new (visits + i) BlowUpAIVisits{};
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return visits;
}

void BlowUp_ClearAIVisits(BlowUpAIVisits* visits)
{
    if (visits)
        *visits = BlowUpAIVisits{};
}

BlowUp* BlowUp_AISeekTarget(GizmoManager* manager, const float* position, BlowUpAIVisits* visits)
{
    if (!manager || !position || !visits)
        return nullptr;
    constexpr float kReachSq = 10.0f * 10.0f;
    BlowUp* best = nullptr;
    int32_t bestSlot = -1;
    // The stamps are 16 bits wide, so the frame number is cut to match.
    const uint16_t now = uint16_t(BlowUp_FrameCounter());
    int32_t slot = 0;
    auto mark = [&](int32_t i, bool on) {
        // Slot 37 is bit 5 of word 1.
        visits->bits[i / 32] = on ? visits->bits[i / 32] | (1u << (i % 32)) : visits->bits[i / 32] & ~(1u << (i % 32));
    };
    ForEach(manager, [&](BlowUp* b) {
        // Counted for every object before any early return, so a slot always means the same place
        // in the list. Adding or removing an object shifts the slots after it.
        const int32_t i = slot++;
        if (i >= kBlowUpVisitSlots)
            return;
        const float dx = b->centre[0] - position[0], dz = b->centre[2] - position[2];
        // Out of reach or not breakable now: the mark is taken back, so the object starts afresh
        // when it qualifies again.
        if (dx * dx + dz * dz > kReachSq || !Breakable(b)) {
            mark(i, false);
            return;
        }
        // Objects that break by touch or are not to be sought are marked and passed over, not
        // offered as a target.
        if (Has(b, kBlowUpTypeTarget) || Has(b, kBlowUpTypeNotSought)) {
            mark(i, true);
            return;
        }
        // The oldest stamp is the one furthest behind now.
        if (!best || uint16_t(now - visits->stamps[i]) > uint16_t(now - visits->stamps[bestSlot])) {
            // The ages compared above are 16-bit differences and stay right when the counter
            // wraps: a stamp of 65530 seen at frame 5 is 11 frames old.
            best = b;
            bestSlot = i;
        }
    });
    if (best) {
        // Stamping the choice makes it the newest, so repeated calls go round all the objects in
        // reach instead of returning the same one.
        visits->stamps[bestSlot] = now;
        // Seen through something that is not the object itself: marked.
        bool marked = false;
        float hit[3], normal[3];
        const void* body = nullptr;
        if (BlowUp_CastRay(position, best->centre, hit, normal, &body))
            marked = !best->IsHitBy(nullptr, hit, body);
        // The mark records whether something stands in the way; the object is returned either way.
        mark(bestSlot, marked);
    }
    return best;
}

uint32_t BlowUpManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY,
                                    int32_t angleZ, float scale, int32_t colour, int32_t, int32_t)
{
    auto* b = dynamic_cast<BlowUp*>(gizmo);
    if (!b || !b->data || !b->data->special || !position)
        return 0;
    float m[16];
    // A scale of zero or less counts as 1. For a gizmo with a link in use, the link and not the
    // given position decides where the preview appears.
    PlacementMatrix(b, uint16_t(angleX), uint16_t(angleY), uint16_t(angleZ), position, scale > 0.0f ? scale : 1.0f,
                    m);
    // Draws the template's special from the shared record, so a clone need not have an instance of
    // its own. The fade is the top byte of the colour.
    BlowUp_DrawSpecialFaded(b->data->special, m, uint8_t(uint32_t(colour) >> 24));
    return 1;
}
