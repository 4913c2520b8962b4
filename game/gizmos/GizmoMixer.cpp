/*
 * Runs the cauldrons that collect a potion's ingredients, show their fill level and let a
 * character drink the result. Loading finds the template specials, reads each mixer's record, then
 * instances its specials and picks its effects; cloning does the same for a single mixer. Each
 * frame Update clears the per-frame marks, the character step offers, deposits or drinks, and
 * PostUpdate turns the counts and the state into visible specials, animation and particles. State
 * 0 is idle, 2 is disturbed after a refused item and 3 is mixed. The added counts in the
 * ingredient slots are what drives the display, and progress data stores them by position in the
 * manager's list.
 */
#include "game/gizmos/GizmoMixer.h"

#include "game/actions/PotionEffects.h"
#include "game/front-end/SpellTable.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameMaths.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/kine/LevelKindObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

// Stays -1 until Mixer_Register stores the type's index; ManagerOf does not look up a manager
// before that.
int32_t GizmoMixer_TypeId = -1;
// While this is -1, mixers get no level object and their levelObjectId is -1 too.
int32_t gMixerLevelObjectKind = -1;
// Matched without regard to case: in full against a potion's name at load, but only by its first
// four letters against the template's name when cloning.
const char* gMixerTransformKeyword = "Transform";

// Other tables address these names by row, so the order matters. Rows 0 to 4 are the base set, 5
// to 9 the transformation set, and from row 10 on each colour has three rows: low, high, boiling.
const char* const kMixerTemplateNames[kMixerTemplates] = {
    "Cauldron", "CauldronBoil_nearlyEmpty", "CauldronBoil_nearlyFull", "CauldronBoil", "Cauldron_Lid",
    "Cauldron_TQ", "CauldronBoil_nearlyEmptyTQ", "CauldronBoil_nearlyFullTQ", "CauldronBoil_TQ", "Cauldron_lidTQ",
    "CauldronBoil_nearlyEmpty_LG", "CauldronBoil_nearlyFull_LG", "CauldronBoil_LG",
    "CauldronBoil_nearlyEmpty_LO", "CauldronBoil_nearlyFull_LO", "CauldronBoil_LO",
    "CauldronBoil_nearlyEmpty_LB", "CauldronBoil_nearlyFull_LB", "CauldronBoil_LB",
    "CauldronBoil_nearlyEmpty_LY", "CauldronBoil_nearlyFull_LY", "CauldronBoil_LY",
    "CauldronBoil_nearlyEmpty_LT", "CauldronBoil_nearlyFull_LT", "CauldronBoil_LT",
};

namespace {
constexpr int32_t kSoundIngredient = 187;
constexpr int32_t kSoundDeposit = 188;
// Draw compares splashTimer with this exact value to spot an ingredient that was just added, so
// the timer must be started from this constant.
constexpr float kSplashTime = 0.6f;
constexpr float kDisturbTime = 0.12f;
// Phase units per second: a full cycle takes about 0.27 seconds at rate A and 0.46 at rate B, so
// the two phases drift apart.
constexpr float kSettleRateA = 3.7037036f;
constexpr float kSettleRateB = 2.173913f;
constexpr float kPi = 3.14159265358979f;

// Template rows of the base and transformation sets (empty, low, high, boil, lid).
constexpr int32_t kBaseSet = 0;
constexpr int32_t kTransformSet = 5;
// The slot each of the five set specials goes to.
constexpr int32_t kSetSlots[5] = {kMixerEmpty, kMixerLow, kMixerHigh, kMixerBoil, kMixerLid};
constexpr int32_t kColourSlots[3] = {kMixerLowColour, kMixerHighColour, kMixerBoilColour};

// Ties a potion's ability id to its coloured liquids and its effects.
struct ColourRow {
    int32_t abilityId;
    int32_t firstTemplate;
    int32_t steam;
};
// G, O, B, T, Y: the colour set's first template and its steam entry (full and splash follow it).
constexpr ColourRow kColours[] = {{40, 10, 7}, {37, 13, 19}, {39, 16, 10}, {42, 22, 13}, {41, 19, 16}};
// Transformation potions use effect entries 22, 23 and 24 for steam, full and splash.
constexpr int32_t kTransformSteam = 22;

// Visits the mixers in list order and skips gizmos of other types. The next link is read after the
// callback returns, so the callback must not delete or unlink the mixer it is given.
template <typename F>
void ForEachMixer(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* m = dynamic_cast<GizmoMixer*>(g))
            f(m);
}

// Searches for the first wordLength characters of word, which lets a caller match on a prefix.
// Null text, a null word or a zero length never matches.
bool ContainsNoCase(const char* text, const char* word, size_t wordLength)
{
    if (!text || !word || !wordLength)
        return false;
    const size_t n = std::strlen(text);
    // The sum is compared, not a difference, because the lengths are unsigned: with n = 3 and
    // wordLength = 9, n - wordLength would wrap to a huge value.
    for (size_t i = 0; i + wordLength <= n; ++i) {
        size_t k = 0;
        while (k < wordLength && RyCharToLower(static_cast<uint8_t>(text[i + k])) == RyCharToLower(static_cast<uint8_t>(word[k])))
            ++k;
        if (k == wordLength)
            return true;
    }
    return false;
}

bool IsTransformPotion(const PotionRecord* potion)
{
    return potion && (ContainsNoCase(potion->name, gMixerTransformKeyword, std::strlen(gMixerTransformKeyword)) ||
                      ContainsNoCase(potion->name, "Y2ToiletA", 9));
}

// Both bits are required; a mixer that is active but hidden counts as off.
bool On(const GizmoBase* g)
{
    return (g->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible);
}

void SetVisibleSpecial(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetVisible(on);
}

// A special that has no scene object counts as hidden.
bool SpecialVisible(KuboSpecial* s) { return s && s->object && s->object->IsVisible() != 0; }

// Animation flag 24 (playing) and 27 (looping).
void SetPlaying(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetAnimFlag24(on);
}

void Restart(KuboSpecial* s)
{
    SetPlaying(s, 1);
    if (s)
        s->SetAnimFlag27(1);
}

void SetMatrix(KuboSpecial* s, const float* m)
{
    if (s)
        s->SetMatrix(m);
}

void PlaySound(int32_t sound, const float* at) { GameSfx_Play(sound, at, 0); }

// The effect table's particle entry, emitted with the frame's time; a visual-effect entry emits nothing.
void Emit(int32_t entry, const float* at, int32_t count, float dt)
{
    // An entry outside the table is treated as no effect, so an unset or wrong effect number emits
    // nothing.
    const EffectRef ref = entry >= 0 && entry < kEffectSlots ? gEffectSlots[entry] : EffectRef{kEffectNone, 0};
    if (at && ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Particles_EmitVel(ref.index, at, nullptr, count, dt, nullptr, nullptr);
}

// The item type id of a carried item; -1 for none.
int32_t ItemTypeOf(const void* item)
{
    // Both an absent item and an item without a type give -1.
    const ItemType* t = item ? static_cast<const GizItem*>(item)->type : nullptr;
    return t ? t->typeId : -1;
}

float Clock() { return GizmoMixer_Clock(); }

// The cauldron's instance of a template (null when the template is missing).
KuboSpecial* Instance(WorldInfo* level, KuboSpecial* templ, const float* matrix)
{
    // A missing template or level leaves the slot null, which is why the helpers for specials
    // accept null.
    return templ && level ? SpecialSystem_GetInstance(level->specialSystem, templ, matrix, 0) : nullptr;
}

// The build-it streak from the mouth to the brick: one effect line of the offset's length.
void Streak(const float* from, const float* to, float width, uint32_t colour)
{
    const float offset[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    // Coinciding points have no direction, so nothing is drawn for them.
    if (length > 0.0f)
        RyEffectInstanceAdd(0, 0.0001f, 0.02f, 0.001f, from, offset, colour, width, length);
}

void RaisedPosition(const GizmoMixer* m, float dy, float* out)
{
    out[0] = m->position[0];
    out[1] = m->position[1] + dy;
    out[2] = m->position[2];
}

// Returns null when memory runs out; nothing is thrown.
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoMixerManager(); }

// Moves a settle phase toward rest at 0.5, wrapping through 1.0 from above.
float SettleTowardRest(float phase, float step)
{
    // Rest must be hit exactly, because PostUpdate ends the disturbed state on a comparison with
    // 0.5. From 0.45 a step of 0.1 is cut to 0.5; from 0.9 a step of 0.2 gives 1.1, wraps to 0.1
    // and climbs from there.
    if (phase == 0.5f)
        return phase;
    if (phase < 0.5f)
        return phase + step >= 0.5f ? 0.5f : phase + step;
    const float next = phase + step;
    return next > 1.0f ? std::fmod(next, 1.0f) : next;
}

// Brings a phase back into range: 1.25 becomes 0.25 and -0.25 becomes 0.75, while exactly 1.0 is
// left as it is.
float Wrap(float phase) { return phase > 1.0f || phase < 0.0f ? phase - std::floor(phase) : phase; }

// Fills the five set slots from consecutive template rows starting at firstRow. With onlyEmpty a
// slot that already holds an instance keeps it; without it the pointer is overwritten and the old
// instance is not released, so that form is meant for a mixer whose slots are still empty.
void InstanceSet(GizmoMixer* m, WorldInfo* level, const KuboSpecial* const* templates, int32_t firstRow,
                 const float* matrix, bool onlyEmpty)
{
    for (int32_t i = 0; i < 5; ++i) {
        KuboSpecial*& slot = m->specials[kSetSlots[i]];
        if (!onlyEmpty || !slot)
            slot = Instance(level, const_cast<KuboSpecial*>(templates[firstRow + i]), matrix);
    }
}

void ShowOnlyEmpty(GizmoMixer* m)
{
    for (int32_t i = 0; i < kMixerSpecials; ++i)
        SetVisibleSpecial(m->specials[i], i == kMixerEmpty);
}

// Prefers the manager registered for the level and uses the fallback only when there is none of
// the right type. The result is null when neither is a mixer manager.
GizmoMixerManager* ManagerOf(WorldInfo* level, GizmoManager* fallback)
{
    GizmoManager* manager = GizmoMixer_TypeId >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoMixer_TypeId)
                                                    : nullptr;
    auto* mixer = dynamic_cast<GizmoMixerManager*>(manager);
    return mixer ? mixer : dynamic_cast<GizmoMixerManager*>(fallback);
}

void GiveLevelObject(GizmoMixer* m)
{
    if (gMixerLevelObjectKind == -1) {
        m->levelObjectId = -1;
        return;
    }
    // The level-object maker sets the matrix it is given to identity.
    m->levelObjectId = LevelObjects_CreateKindObject(m->cauldronMatrix, gMixerLevelObjectKind);
}
} // namespace

// ---- the gizmo -----------------------------------------------------------

GizmoMixer::~GizmoMixer()
{
    // The coloured boiling special goes before the boiling one.
    static constexpr int32_t kOrder[kMixerSpecials] = {kMixerEmpty, kMixerLid, kMixerLow, kMixerLowColour,
                                                       kMixerHigh, kMixerHighColour, kMixerBoilColour, kMixerBoil};
    // Slots that were never filled are null and are passed over.
    for (int32_t slot : kOrder)
        if (specials[slot])
            specials[slot]->ReleaseInstance();
}

uint32_t GizmoMixer::GetOutput(int32_t index, int32_t)
{
    switch (index) {
    case 0: return state == 1;
    case 1: return state == 3;
    case 2: return (flags & kGizmoActive) != 0;
    default: return 0;
    }
}

const char* GizmoMixer::GetOutputName(int32_t index)
{
    switch (index) {
    case 0: return "Filled";
    case 1: return "Mixed";
    case 2: return "Active";
    default: return "DEFAULT";
    }
}

// Clamps the potion's count to 0 to 4, the number of ingredient slots. It is 0 without a potion,
// so loops bounded by it may read potion->ingredients without a null check of their own.
int32_t GizmoMixer::UsedSlots() const
{
    if (!potion)
        return 0;
    const int32_t n = potion->ingredientCount;
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}

int32_t GizmoMixer::Total() const
{
    int32_t t = 0;
    for (int32_t i = 0; i < UsedSlots(); ++i)
        t += potion->ingredients[i].count;
    return t;
}

// Items still missing over all slots. With counts 2 and 1, of which 1 and 0 are added, the result
// is 1 + 1 = 2. A pre-filled mixer lacks nothing, whatever its counts say.
int32_t GizmoMixer::Remaining() const
{
    if (preFilled)
        return 0;
    int32_t r = 0;
    for (int32_t i = 0; i < UsedSlots(); ++i)
        r += potion->ingredients[i].count - ingredients[i].added;
    return r;
}

void GizmoMixer::PlacedMatrix(float* out) const
{
    // The rotation is set first because it writes the whole matrix; the translation is then
    // applied on top.
    RyMtxSetRotationY(out, angleY);
    RyMtxTranslate(out, position);
}

void GizmoMixer::RefreshRecipeKnown()
{
    // Without a potion the recipe counts as unknown, so the lid is shown.
    recipeKnown = potion && Spell_IsKnown(potion->abilityId, 0) != 0;
}

// Chooses the specials from the counts. For a potion of three items: none added shows the empty
// cauldron, one added leaves 2 and shows the low liquid, two added leaves 1 and shows the high
// liquid, and the mixed state with nothing left shows the boiling one. The lid depends only on
// whether the recipe is known.
void GizmoMixer::UpdateSpecials()
{
    if (!(flags & kGizmoVisible)) {
        for (KuboSpecial* s : specials)
            SetVisibleSpecial(s, 0);
        return;
    }
    const int32_t t = Total();
    const int32_t r = Remaining();
    const int32_t a = t - r;
    const bool mixed = state == 3;
    // The entries stand in slot order. Each liquid has the same condition as its coloured
    // counterpart, so the two appear together.
    const bool show[kMixerSpecials] = {
        !mixed && r == t, !recipeKnown, !mixed && a > 0 && r != 1, !mixed && a > 0 && r != 1,
        !mixed && r == 1,  !mixed && r == 1, mixed && r == 0,        mixed && r == 0,
    };
    for (int32_t i = 0; i < kMixerSpecials; ++i) {
        KuboSpecial* s = specials[i];
        if (!s)
            continue;
        // Read before the visibility changes, so that an animation is restarted only when its
        // special appears and not on every frame. The lid is the exception and is restarted on
        // each call while shown.
        const bool wasVisible = SpecialVisible(s);
        SetVisibleSpecial(s, show[i]);
        if (show[i] && (i == kMixerLid || !wasVisible))
            Restart(s);
    }
}

void GizmoMixer::SetVisible(int32_t on)
{
    // Only the lowest bit of the argument counts, so 2 would hide the mixer.
    SetFlag(kGizmoVisible, on & 1);
    UpdateSpecials();
}

// Makes the mixer active and visible again and puts its specials back in place with only the empty
// one shown. The state and the added counts are left alone; LoadProgress deals with those after
// calling this.
void GizmoMixer::Reset(WorldInfo* level)
{
    flags |= kGizmoActive | kGizmoVisible;
    mixerFlags &= ~kMixerComplete;
    splashTimer = 0.0f;
    lastIngredient = 0;
    PlacedMatrix(cauldronMatrix);
    for (KuboSpecial* s : specials)
        SetMatrix(s, cauldronMatrix);
    ShowOnlyEmpty(this);
    RefreshRecipeKnown();
    if (level)
        zoneIndex = static_cast<int16_t>(GizmoMixer_FindZone(level, position));
}

void GizmoMixer::OnPlacementChanged()
{
    // The specials have matrices of their own, so a moved or turned mixer must hand them the new
    // placement.
    PlacedMatrix(cauldronMatrix);
    for (KuboSpecial* s : specials)
        SetMatrix(s, cauldronMatrix);
}

void GizmoMixer::SetCollisionLayer(int32_t layer)
{
    // The value is narrowed to 8 bits, so 300 would arrive as 44. Specials without a scene object
    // are skipped.
    for (KuboSpecial* s : specials)
        if (s && s->object)
            s->object->SetDisplayFlags(static_cast<uint8_t>(static_cast<int8_t>(layer)));
}

// Reads one record. Versions up to 2 carry the name and position in this part; later ones do not
// read them here. The result is true from version 3 on.
bool GizmoMixer::LoadData(WorldInfo*, int32_t version)
{
    char potionName[32] = {};
    if (version <= 2) {
        if (version == 2) {
            GizmoFile_ReadString(name);
        } else {
            // Version 1 stores the name as a fixed 16-byte field, so the last byte is forced to
            // zero to end the string.
            GizmoFile_ReadBytes(name, 16);
            name[15] = 0;
        }
        GizmoFile_ReadVec3(position);
        SetAngleY(GizmoFile_ReadU16());
        GizmoFile_ReadU8();
        const int32_t count = GizmoFile_ReadU8();
        // Each old entry is a length byte, that many bytes and one byte more, all dropped. The
        // overrun test stops the loop when the count runs past the end of the data.
        for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
            GizmoFile_Skip(GizmoFile_ReadU8());
            GizmoFile_ReadU8();
        }
        // Old records name no potion, so the first in the table is used, unless its name is empty.
        potion = gPotionTable && gPotionTable[0].name[0] ? &gPotionTable[0] : nullptr;
    } else {
        SetAngleY(GizmoFile_ReadU16());
        GizmoFile_ReadString(potionName);
        // Only version 4 has this second string. It must still be read, or the fields after it
        // would be taken from the wrong place.
        if (version == 4) {
            char ignored[32];
            GizmoFile_ReadString(ignored);
        }
        if (version >= 4)
            effectTime = GizmoFile_ReadFloat();
        if (version >= 5) {
            storedB = GizmoFile_ReadFloat();
            for (uint16_t bit : {uint16_t{0x8}, uint16_t{0x10}, uint16_t{0x20}})
                mixerFlags = GizmoFile_ReadU8() ? (mixerFlags | bit) : (mixerFlags & ~bit);
            // In the stream the version 7 flag stands before the version 6 byte, so these two
            // tests cannot be swapped.
            if (version >= 7)
                mixerFlags = GizmoFile_ReadU8() ? (mixerFlags | kMixerNotUsable) : (mixerFlags & ~kMixerNotUsable);
            if (version >= 6)
                preFilled = GizmoFile_ReadS8();
        }
        potion = potionName[0] ? PotionTable_Find(potionName) : nullptr;
    }
    // Ingredient names become 16-bit item type ids here, once the potion is known, and all added
    // counts start at 0.
    for (int32_t i = 0; i < UsedSlots(); ++i) {
        const int32_t id = ItemType_GetIdByName(gCurrentWorld, potion->ingredients[i].itemTypeName);
        ingredients[i].itemTypeId = static_cast<uint16_t>(id);
        ingredients[i].added = 0;
    }
    return version >= 3;
}

// Writes the fields in the order LoadData reads them for version 7, so a change to one must be
// made in the other.
bool GizmoMixer::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteString(potion ? potion->name : "noPotion");
    GizmoFile_WriteFloat(effectTime);
    GizmoFile_WriteFloat(storedB);
    for (uint16_t bit : {uint16_t{0x8}, uint16_t{0x10}, uint16_t{0x20}, kMixerNotUsable})
        GizmoFile_WriteU8((mixerFlags & bit) ? 1 : 0);
    GizmoFile_WriteS8(static_cast<int8_t>(preFilled));
    return true;
}

// ---- ingredients ---------------------------------------------------------

int32_t GizmoMixer_NeedsIngredient(GizmoMixer* m, const void* item)
{
    if (!m || !item)
        return 0;
    // The first slot with the item's type decides: 1 if it still lacks items, 0 if it is full.
    // Both ids are compared as 16-bit values, the width in which slots store them.
    const int32_t type = ItemTypeOf(item);
    for (int32_t i = 0; i < m->UsedSlots(); ++i)
        if (m->ingredients[i].itemTypeId == static_cast<uint16_t>(type))
            return m->ingredients[i].added < m->potion->ingredients[i].count ? 1 : 0;
    return 0;
}

// Counts the item in and, when that completes the recipe, makes the mixer mixed. With counts 2 and
// 1 of which 1 and 1 are added, an item of the first type gives 2 and 1, so no slot is short and
// the state becomes 3. With 1 and 0 added, the second slot is still short and the state stays.
void GizmoMixer_AddIngredient(GizmoMixer* m, const void* item)
{
    if (!m || !item)
        return;
    float at[3];
    RaisedPosition(m, 0.25f, at);
    PlaySound(kSoundIngredient, at);
    const int32_t type = ItemTypeOf(item);
    bool short_ = false;
    for (int32_t i = 0; i < m->UsedSlots(); ++i) {
        MixerIngredientSlot& slot = m->ingredients[i];
        const int32_t required = m->potion->ingredients[i].count;
        if (slot.itemTypeId == static_cast<uint16_t>(type) && slot.added < required) {
            ++slot.added;
            m->splashTimer = kSplashTime;
            m->lastIngredient = slot.itemTypeId;
            GizmoMixer_SpawnEffect(m->splashEffect, at, 30);
            // Once the item is counted, the loop can stop early if this slot or an earlier one is
            // still short. Otherwise the later slots must be looked at before the recipe can count
            // as complete.
            if (slot.added < required || short_)
                return;
        } else if (slot.added < required) {
            short_ = true;
        }
    }
    // Reached with nothing short, which is also the case when the potion uses no slots.
    if (!short_) {
        m->mixerFlags |= kMixerComplete;
        m->state = 3;
    }
}

void GizmoMixer_RejectIngredient(GizmoMixer* m, const void* item)
{
    if (!m || !item)
        return;
    // Only an idle mixer becomes disturbed, so a mixed one keeps its state; the sound plays either
    // way.
    if (m->state == 0) {
        m->disturbTimer = kDisturbTime;
        m->state = 2;
    }
    float at[3];
    RaisedPosition(m, 0.25f, at);
    PlaySound(kSoundIngredient, at);
}

// With activeOnly, mixers that are off are skipped and the measure is how far the squared distance
// lies from kMixerRingMeasure, so standing on the ring around a cauldron scores better than
// standing at its centre. Otherwise the measure is the plain squared distance. On a tie the
// earlier mixer wins. outDistance receives that measure, not a length, and 1.0e9 when nothing is
// found.
GizmoMixer* GizmoMixer_FindNearest(GizmoMixerManager* manager, const float* point, bool activeOnly, float* outDistance)
{
    GizmoMixer* best = nullptr;
    float bestMeasure = 1.0e9f;
    if (manager && point)
        ForEachMixer(manager, [&](GizmoMixer* m) {
            if (activeOnly && !On(m))
                return;
            const float dx = point[0] - m->position[0], dy = point[1] - m->position[1], dz = point[2] - m->position[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            const float measure = activeOnly ? std::fabs(d2 - kMixerRingMeasure) : d2;
            if (measure < bestMeasure) {
                bestMeasure = measure;
                best = m;
            }
        });
    if (outDistance)
        *outDistance = bestMeasure;
    return best;
}

void GizmoMixer_GetMouth(const GizmoMixer* m, float* out)
{
    if (m && out)
        RaisedPosition(m, 1.0f, out);
}

// Draws a brick flying from the nearest cauldron's mouth to its place in the pile, with a streak
// behind it. A flight time of 0 is refused because it is a divisor below.
void GizmoMixer_DrawBuildIt(GizmoMixerManager* manager, const MixerBuildItPile* pile)
{
    if (!manager || !pile || !pile->assembling || pile->finished || pile->brickCount <= 0 || !pile->startMatrix ||
        !pile->endMatrix || pile->flightTime == 0.0f)
        return;
    // The timer counts down, so f rises from 0 to 1: with a flight time of 2 and 0.5 left, f is
    // 0.75.
    const float f = 1.0f - pile->flightTimer / pile->flightTime;
    GizmoMixer* cauldron = GizmoMixer_FindNearest(manager, pile->position, false, nullptr);
    if (!cauldron || !(f > 0.0f))
        return;
    float mouth[3];
    GizmoMixer_GetMouth(cauldron, mouth);
    float qa[4], qb[4], q[4], m[16];
    RyMtxToQuat(pile->startMatrix, qa);
    RyMtxToQuat(pile->endMatrix, qb);
    RyQuatSlerp(q, qa, qb, f);
    RyQuatToMtx(q, m);
    // The position is filled in after the quaternion has been turned into the matrix. The start
    // matrix gives only the rotation; the path itself begins at the mouth.
    for (int32_t k = 0; k < 3; ++k)
        m[12 + k] = mouth[k] + (pile->endMatrix[12 + k] - mouth[k]) * f;
    // 16 random bits divided by 512 give 0 to 127, so the streak flickers but never passes about
    // half opacity.
    const uint32_t alpha = (GizmoMixer_Random() & 0xFFFF) / 512;
    Streak(mouth, m + 12, 0.2f, (alpha << 24) | 0xF0);
    if (pile->brick)
        GizmoMixer_DrawLit(pile->brick, m);
}

// ---- the manager ---------------------------------------------------------

void GizmoMixerManager::BeginLoad(WorldInfo* level)
{
    // The templates must be found before EndLoad or CloneGizmo runs, since both make instances
    // from this array.
    for (int32_t i = 0; i < kMixerTemplates; ++i)
        templates[i] = GizmoWorld_FindLevelSpecial(level, kMixerTemplateNames[i]);
}

// Gives each mixer its effects and instances, which needs the potion that LoadData has set. The
// matrix used here holds only the position; the mixer's angle reaches the specials through Reset
// or OnPlacementChanged.
void GizmoMixerManager::EndLoad(WorldInfo* level)
{
    ForEachMixer(this, [&](GizmoMixer* m) {
        float matrix[16];
        RyMtxSetIdentity(matrix);
        matrix[12] = m->position[0];
        matrix[13] = m->position[1];
        matrix[14] = m->position[2];
        const bool transform = IsTransformPotion(m->potion);
        if (m->potion) {
            const ColourRow* colour = nullptr;
            for (const ColourRow& row : kColours)
                if (row.abilityId == m->potion->abilityId)
                    colour = &row;
            // A transformation potion takes the first row's coloured templates whatever its
            // ability id, but has effect entries of its own.
            if (transform)
                colour = &kColours[0];
            if (colour) {
                for (int32_t i = 0; i < 3; ++i)
                    if (!m->specials[kColourSlots[i]])
                        m->specials[kColourSlots[i]] = Instance(level, templates[colour->firstTemplate + i], matrix);
                const int32_t steam = transform ? kTransformSteam : colour->steam;
                // Ability 39, for example, takes templates 16 to 18 and effects 10, 11 and 12. A
                // potion that matches no row keeps the effect numbers it has.
                m->steamEffect = steam;
                m->fullEffect = steam + 1;
                m->splashEffect = steam + 2;
            }
        }
        InstanceSet(m, level, templates, transform ? kTransformSet : kBaseSet, matrix, true);
        ShowOnlyEmpty(m);
    });
}

void GizmoMixerManager_CreateLevelObjects(GizmoMixerManager* manager)
{
    if (manager)
        ForEachMixer(manager, [](GizmoMixer* m) { GiveLevelObject(m); });
}

GizmoBase* GizmoMixerManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoMixer();
}

// Makes a new mixer with the template's potion and ingredient slots, including the counts already
// added. It gets the five set specials but no coloured ones.
GizmoBase* GizmoMixerManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t,
                                         uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoMixer*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    // The level's registered manager may be another object than this one, so the new mixer and its
    // templates both come from the manager found here.
    GizmoMixerManager* manager = ManagerOf(level, this);
    auto* m = dynamic_cast<GizmoMixer*>(GizmoManager::CreateGizmo(manager, level, position, angleY, 0));
    if (!m)
        return nullptr;
    // Reset runs while the special slots are still empty, so the placement and visibility it would
    // give them are applied by hand further down.
    m->Reset(level);
    if (!GizmoSys_MakeUniqueName(GizmoWorld_GizmoSys(level), "", "Mixer", m->name, 32))
        m->name[0] = 0;
    // Here the template's name decides on the transformation set, whereas EndLoad goes by the
    // potion's name.
    const bool transform = ContainsNoCase(from->name, gMixerTransformKeyword, 4);
    float at[16];
    RyMtxSetIdentity(at);
    if (position) {
        at[12] = position[0];
        at[13] = position[1];
        at[14] = position[2];
    }
    InstanceSet(m, level, manager->templates, transform ? kTransformSet : kBaseSet, at, false);
    float placed[16];
    m->PlacedMatrix(placed);
    for (int32_t slot : kSetSlots) {
        SetVisibleSpecial(m->specials[slot], slot == kMixerEmpty);
        SetMatrix(m->specials[slot], placed);
    }
    m->potion = from->potion;
    for (int32_t i = 0; i < 4; ++i)
        m->ingredients[i] = from->ingredients[i];
    GiveLevelObject(m);
    return m;
}

void GizmoMixerManager::Update(WorldInfo*, float dt)
{
    ForEachMixer(this, [&](GizmoMixer* m) {
        if (!On(m))
            return;
        // The mark lasts one frame: the character step has to set it again for as long as a
        // character is at the cauldron.
        m->mixerFlags &= ~kMixerInUse;
        if (m->splashTimer > 0.0f) {
            m->splashTimer -= dt;
        } else {
            // The last ingredient is forgotten only on the update that finds the timer already
            // used up.
            m->splashTimer = 0.0f;
            m->lastIngredient = 0;
        }
        m->RefreshRecipeKnown();
    });
}

// Refreshes the specials, then advances the state, the settle phases and the particles. The
// specials come first, so a mixer that becomes mixed in this call shows its boiling liquid on the
// next one.
void GizmoMixerManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachMixer(this, [&](GizmoMixer* m) {
        const int32_t r = m->Remaining();
        m->UpdateSpecials();
        // Two cases need no deposit: a pre-filled mixer whose recipe is known, and a potion with
        // no ingredients.
        if (m->state != 3 && ((m->preFilled == 1 && m->recipeKnown) || (m->potion && m->potion->ingredientCount == 0)))
            m->state = 3;

        // Only the shown liquid keeps playing.
        static constexpr int32_t kStopOrder[5] = {kMixerBoil, kMixerHigh, kMixerLow, kMixerLid, kMixerEmpty};
        // The first visible special in this order is the one left playing. If none is visible,
        // shown stays -1 and no slot is spared.
        int32_t shown = -1;
        for (int32_t slot : kStopOrder)
            if (SpecialVisible(m->specials[slot])) {
                shown = slot;
                break;
            }
        const bool coloured = m->specials[kMixerBoilColour] != nullptr;
        for (int32_t slot : kStopOrder) {
            if (slot == shown || !m->specials[slot])
                continue;
            const bool liquid = slot == kMixerBoil || slot == kMixerHigh || slot == kMixerLow;
            // Plain liquids are stopped only in a mixer that has the coloured set.
            if (liquid && !coloured)
                continue;
            SetPlaying(m->specials[slot], 0);
            // The coloured counterpart sits in the slot right after its plain liquid, so the slot
            // numbers must keep that pairing.
            if (liquid)
                SetPlaying(m->specials[slot + 1], 0);
        }

        // While the timer runs both phases cycle freely; after that they are led to exactly 0.5.
        // In other states they ease toward 0.5.
        if (m->state == 2 && m->disturbTimer > 0.0f) {
            m->settleA = Wrap(m->settleA + kSettleRateA * dt);
            m->settleB = Wrap(m->settleB + kSettleRateB * dt);
        } else if (m->state == 2) {
            m->settleA = SettleTowardRest(m->settleA, kSettleRateA * dt);
            m->settleB = SettleTowardRest(m->settleB, kSettleRateB * dt);
        } else {
            m->settleA = Math_LerpFrameScaled(m->settleA, 0.5f, 0.5f);
            m->settleB = Math_LerpFrameScaled(m->settleB, 0.5f, 0.5f);
        }

        if (!(m->flags & kGizmoObjectsParam) && (m->flags & kGizmoVisible) && m->recipeKnown) {
            float at[3];
            RaisedPosition(m, 0.1754f, at);
            // The effect grows as fewer items are missing. The default case covers 0 and more than
            // 3 missing and emits only when the mixer is mixed.
            switch (r) {
            case 3: Emit(m->steamEffect, at, 30, dt); break;
            case 2: Emit(m->steamEffect, at, 30, dt); Emit(m->splashEffect, at, 30, dt); break;
            case 1: Emit(m->steamEffect, at, 30, dt); Emit(m->splashEffect, at, 60, dt); break;
            default:
                if (m->state == 3)
                    Emit(m->fullEffect, at, 90, dt);
            }
        }

        if (m->state == 2) {
            m->disturbTimer -= dt;
            // The timer alone is not enough: the mixer stays disturbed until both phases have come
            // to rest.
            if (m->disturbTimer <= 0.0f && m->settleA == 0.5f && m->settleB == 0.5f)
                m->state = 0;
        }
    });
}

// Draws the ingredients still wanted as models circling above the cauldron. Nothing is drawn for a
// pre-filled mixer, an unknown recipe or a visible lid.
void GizmoMixerManager::Draw(WorldInfo* level, float)
{
    if (!GizmoMixer_CauldronThingLoaded(level))
        return;
    const float t = Clock();
    const float u = GizmoMixer_SecondClock();
    ForEachMixer(this, [&](GizmoMixer* m) {
        if (!(m->flags & kGizmoVisible))
            return;
        if (m->zoneIndex >= 0 && !GizmoMixer_ZoneVisible(level, m->zoneIndex))
            return;
        KuboSpecial* lid = m->specials[kMixerLid];
        if (!(m->flags & kGizmoActive) || !m->potion || (lid && SpecialVisible(lid)) ||
            (m->flags & kGizmoObjectsParam) || m->preFilled == 1 || !m->recipeKnown)
            return;
        for (int32_t i = 0; i < m->UsedSlots(); ++i) {
            const MixerIngredientSlot& slot = m->ingredients[i];
            if (slot.added >= m->potion->ingredients[i].count) {
                // The timer holds its full start value only until Update first subtracts from it,
                // so this picks out the ingredient that has just completed its slot.
                if (slot.itemTypeId == m->lastIngredient && m->splashTimer == kSplashTime) {
                    float at[3];
                    RaisedPosition(m, 0.3f, at);
                    GizmoMixer_ChangeEffect(at);
                }
                continue;
            }
            // Neighbouring slots are 1.2 seconds apart on a circle that takes 4 seconds, which is
            // 0.3 of a turn or 108 degrees.
            const float phase = 1.2f * static_cast<float>(i) + t;
            const float theta = 2.0f * kPi * std::fmod(phase, 4.0f) / 4.0f;
            float matrix[16];
            const float* camera = GizmoMixer_CameraRotation();
            if (camera) {
                // Only the camera's orientation is wanted, so its translation is cleared.
                std::memcpy(matrix, camera, sizeof matrix);
                matrix[12] = matrix[13] = matrix[14] = 0.0f;
            } else {
                RyMtxSetIdentity(matrix);
            }
            const float turn = 2.0f * kPi * std::fmod(u, 4.0f) / 4.0f;
            // 10430.378 is 65536 / (2 pi), which turns radians into 16-bit angle units: pi becomes
            // about 32768, half a turn. The step through int32_t lets a value of 65536 wrap to 0.
            RyMtxRotateY(matrix, static_cast<uint16_t>(static_cast<int32_t>(turn * 10430.378f)));
            matrix[12] = m->position[0] + 0.21f * std::sin(theta);
            // The models hover 0.35 above the cauldron's position and bob by 0.02 once a second.
            matrix[13] = m->position[1] + 0.35f + 0.02f * std::cos(2.0f * kPi * std::fmod(phase, 1.0f));
            matrix[14] = m->position[2] + 0.21f * std::cos(theta);
            GizmoMixer_DrawItemModel(slot.itemTypeId, matrix, 1.0f);
        }
    });
}

// Draws the empty cauldron at a given place without touching the mixer's own matrix. It returns 1
// even when there was nothing to draw.
uint32_t GizmoMixerManager_DrawAt(GizmoMixerManager*, GizmoBase* gizmo, const float* position, uint16_t angleY)
{
    auto* m = dynamic_cast<GizmoMixer*>(gizmo);
    if (m && position && m->specials[kMixerEmpty]) {
        float matrix[16];
        RyMtxSetRotationY(matrix, angleY);
        RyMtxTranslate(matrix, position);
        GizmoMixer_DrawLit(m->specials[kMixerEmpty], matrix);
    }
    return 1;
}

// ---- progress ------------------------------------------------------------

namespace {
int32_t CountMixers(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachMixer(manager, [&](GizmoMixer*) { ++n; });
    return n;
}

// A record is usable only if all seven arrays exist, so one that was only partly allocated is
// treated like none.
bool WholeRecord(const GizmoProgress* p)
{
    if (!p || p->count < 7)
        return false;
    for (int32_t i = 0; i < 7; ++i)
        if (!p->items[i])
            return false;
    return true;
}
} // namespace

// Arrays 0 to 2 are bits for active, visible and complete; arrays 3 to 6 are bytes with the added
// count of each slot. By default mixers are active, visible and empty.
void GizmoMixer_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!WholeRecord(progress))
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
    for (int32_t i = 3; i < 7; ++i)
        progress->items[i]->Fill(0);
}

// Each array gets one entry per mixer. Without mixers there is no record and the result is null.
GizmoProgress* GizmoMixerManager::CreateProgress(WorldInfo*)
{
    const int32_t n = CountMixers(this);
    if (n <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(7);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 7; ++i)
        if (progress->items[i]) {
            if (i < 3)
                progress->items[i]->AllocBits(n);
            else
                progress->items[i]->AllocBytes(n);
        }
    return progress;
}

void GizmoMixerManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoMixer_SetProgressDefaults(level, progress);
    if (!WholeRecord(progress))
        return;
    int32_t i = 0;
    // The entry number is the mixer's place in the list, so LoadProgress has to meet the mixers in
    // the same order. The state is not stored.
    ForEachMixer(this, [&](GizmoMixer* m) {
        progress->items[0]->SetBit(i, (m->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (m->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (m->mixerFlags & kMixerComplete) != 0);
        for (int32_t s = 0; s < 4; ++s)
            progress->items[3 + s]->SetByte(i, m->ingredients[s].added);
        ++i;
    });
}

void GizmoMixerManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = WholeRecord(progress);
    int32_t i = 0;
    ForEachMixer(this, [&](GizmoMixer* m) {
        // Every mixer is reset even without a usable record; the stored values are applied on top.
        m->Reset(level);
        if (have) {
            m->SetActive(progress->items[0]->GetBit(i));
            m->mixerFlags = progress->items[2]->GetBit(i) ? (m->mixerFlags | kMixerComplete)
                                                          : (m->mixerFlags & ~kMixerComplete);
            m->SetVisible(progress->items[1]->GetBit(i));
            for (int32_t s = 0; s < 4; ++s)
                m->ingredients[s].added = progress->items[3 + s]->GetByte(i);
        }
        // The state is worked out again from the counts, not from the stored complete bit. A
        // potion that uses no slots counts as full.
        bool full = true;
        for (int32_t s = 0; s < m->UsedSlots(); ++s)
            full = full && m->ingredients[s].added >= m->potion->ingredients[s].count;
        if (!m->potion || full)
            m->state = 3;
        ++i;
    });
}

GizmoMixerManager* GizmoMixer_Manager(WorldInfo* level) { return ManagerOf(level, nullptr); }

void Mixer_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Mixer", "mxr", MakeManager);
    descriptor->hooks.resetProgress = GizmoMixer_SetProgressDefaults;
    descriptor->hooks.flags = 0x183;
    // ManagerOf finds the manager through this id, so registration must come before any such
    // lookup.
    GizmoMixer_TypeId = static_cast<int32_t>(typeIndex);
}

// ---- the character side --------------------------------------------------

namespace {
// Angle 0 faces +z, so equal positive dx and dz give 45 degrees, 0x2000. Negative angles wrap
// through the integer casts: -90 degrees becomes about 0xC000. A character with locked facing is
// left alone.
void FaceCauldron(MixerCharacter* k, const GizmoMixer* m)
{
    if (k->lockFacing)
        return;
    const float dx = m->position[0] - k->position[0];
    const float dz = m->position[2] - k->position[2];
    if (dx == 0.0f)
        k->facing = dz < 0.0f ? 0x8000 : 0;
    else
        k->facing = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * 10430.378f));
}

float AnimTime(MixerCharacter* k, int32_t animation)
{
    return GizmoMixerCharacter_AnimTime(k, animation);
}

void Hint(const char* name)
{
    GizmoMixerCharacter_MarkHint(name);
}

void* BestIngredient(MixerCharacter* k, bool takeOut, int32_t mode)
{
    return GizmoMixerCharacter_BestIngredient(k, takeOut, mode);
}

// Reads the potion without a check, so the caller must have tested it. Ability 40 can never be
// drunk here, and 39 only by a character that is allowed to.
bool MayDrink(const MixerCharacter* k, const GizmoMixer* m)
{
    if (m->potion->abilityId == 40)
        return false;
    return m->potion->abilityId != 39 || k->canDrinkAbility39;
}

// Clears the objects, animation and timers, so callers fill those in afterwards and must first
// copy any pointer they still need from the action block.
void StartAction(MixerCharacter* k, int32_t action)
{
    // A new action starts with a clean action block.
    k->action = action;
    k->actionAnim = -1;
    k->actionPhase = 0;
    k->actionTime = 0.0f;
    k->actionTimer = 0.0f;
    k->actionObject = nullptr;
    k->actionSecondObject = nullptr;
}

// Looks for a cauldron in reach and offers it when it is mixed or when the character carries
// something for it. Further away it shows a pulsing text over the cauldron instead.
void OfferStep(GizmoMixerManager* manager, MixerCharacter* k)
{
    // The old contact is remembered before the flag is cleared, because the ingredient query below
    // differs between the first frame of contact and later ones.
    const bool hadContact = (k->contactFlags & kContactAtCauldron) != 0;
    k->contactFlags &= ~kContactAtCauldron; // set again while the character stays in reach
    // Reach is 0.2 longer for a character already using a mixer, so small movements at the edge do
    // not break the contact.
    const float reach = k->hangDistance + (k->usedMixer ? 0.325f : 0.125f);
    if (k->hasUseCandidate)
        return;
    float measure = 0.0f;
    GizmoMixer* b = GizmoMixer_FindNearest(manager, k->searchPoint, true, &measure);
    if (!b)
        return;
    // The measure is in squared units, hence the squared reach.
    if (reach * reach > measure) {
        // A character standing 0.15 or more above the cauldron's position gets no offer.
        if (!(b->position[1] + 0.15f > k->position[1]))
            return;
        k->contactFlags |= kContactAtCauldron;
        b->mixerFlags |= kMixerInUse;
        bool offer = b->state == 3 && !(b->mixerFlags & kMixerNotUsable);
        if (!offer && b->recipeKnown && k->carriesIngredient)
            offer = BestIngredient(k, !hadContact, 1) != nullptr;
        if (offer)
            GizmoMixerCharacter_Offer(k, b);
        return;
    }
    if (b->recipeKnown && k->carriesIngredient) {
        const float t = Clock();
        // The slow sine has a period of 4 seconds and is positive for the first 2. At t = 1 the
        // value is 96 * 0.9 * 1, so the opacity is 86.
        const float pulse = 96.0f * (0.9f + 0.1f * std::sin(4.0f * kPi * t)) * std::sin(kPi * t / 2.0f);
        // The half of the period where the pulse is negative shows nothing.
        const uint8_t opacity = pulse > 0.0f ? static_cast<uint8_t>(pulse) : 0;
        float at[3];
        RaisedPosition(b, 0.2f, at);
        GizmoMixerCharacter_WorldText("\xC2\xA3", at, opacity);
    }
}

// Starts drinking or depositing at the mixer in use once the action button is pressed. Drinking
// comes first: if it is possible, depositing is not considered, even when the button is not
// pressed.
void StartStep(MixerCharacter* k)
{
    GizmoMixer* u = k->usedMixer;
    if (!u || !u->IsOn())
        return;
    if (u->state == 3 && k->hasDrinkAnim && !(u->mixerFlags & kMixerNotUsable) && u->recipeKnown && u->potion &&
        MayDrink(k, u)) {
        if (!k->actionPressed)
            return;
        Hint("POTION_READY");
        StartAction(k, kActionMixerDrink);
        k->actionObject = k->actionSecondObject = u;
        k->actionAnim = kAnimMixerDrink;
        // DrinkStep counts this down, so the potion takes effect when the animation's length has
        // passed.
        k->actionTimer = AnimTime(k, kAnimMixerDrink);
        FaceCauldron(k, u);
        return;
    }
    if (!u->recipeKnown || !k->carriesIngredient || !k->actionPressed || !k->hasDepositAnim)
        return;
    StartAction(k, kActionMixerDeposit);
    k->actionObject = k->actionSecondObject = u;
    k->actionAnim = kAnimMixerDeposit;
    FaceCauldron(k, u);
    Hint("POTION_INGREDIENT");
    Hint("CAULDRON");
}

// Waits for the deposit animation if the character has one, then turns the action into an item
// action aimed at the cauldron. Without an item to hand over, the action is left as it is.
void DepositStep(MixerCharacter* k)
{
    GizmoMixerCharacter_PlaySound(kSoundDeposit, k);
    if (k->hasDepositAnim && !k->actionAnimCurrent)
        return;
    if (!k->carriesIngredient)
        return;
    void* item = BestIngredient(k, true, 2);
    // Taken before StartAction, which clears actionObject.
    auto* cauldron = static_cast<GizmoMixer*>(k->actionObject);
    if (!item || !cauldron)
        return;
    cauldron->mixerFlags |= kMixerInUse;
    StartAction(k, kActionGizItem);
    k->actionPhase = 9;
    k->actionObject = item;
    k->actionSecondObject = cauldron;
    k->actionAnim = kAnimMixerDeposit;
    std::memcpy(k->actionPoint, cauldron->position, sizeof k->actionPoint);
    FaceCauldron(k, cauldron);
    const float length = AnimTime(k, kAnimMixerDeposit);
    // A missing animation length would end the action at once, so half a second stands in for it.
    k->actionTime = length > 0.0f ? length : 0.5f;
}

void DrinkStep(MixerCharacter* k, float dt)
{
    if (k->hasDrinkAnim && !k->actionAnimCurrent)
        return;
    auto* cauldron = static_cast<GizmoMixer*>(k->actionObject);
    if (!cauldron)
        return;
    if (k->holdingItem)
        GizmoMixerCharacter_PutAwayItems(k);
    k->actionTime += dt;
    k->actionTimer -= dt;
    if (k->potionCupLoaded)
        k->poseBlend = Math_Approach(k->poseBlend, 0.66f, 5.0f * dt);
    // Update clears this mark every frame, so it is renewed for as long as the character drinks.
    cauldron->mixerFlags |= kMixerInUse;
    if (k->actionTimer <= 0.0f) {
        GizmoMixerCharacter_Rumble(k, 1);
        // The action ends before the potion's effect is called, so an effect that starts an action
        // of its own is not wiped by this reset. The cauldron is still at hand in the local
        // pointer.
        StartAction(k, -1);
        if (cauldron->potion && cauldron->potion->drinkEffect)
            cauldron->potion->drinkEffect(static_cast<Character*>(k->identity), cauldron);
        Potion_Drunk(k->character, cauldron->potion);
    }
    FaceCauldron(k, cauldron);
}
} // namespace

// One frame of a player character's dealings with cauldrons. Drinking is handled before the
// builder check, so it continues while the builder plays, whereas deposits and new offers wait.
void GizmoMixer_UpdateCharacter(GizmoMixerManager* manager, MixerCharacter* k, float dt)
{
    if (!manager || !k || k->pendingTransform || !k->playerControlled)
        return;
    if (k->action == kActionMixerDrink) {
        DrinkStep(k, dt);
        return;
    }
    if (GizmoMixerCharacter_BuilderPlaying())
        return;
    if (k->action == kActionMixerDeposit) {
        DepositStep(k);
        return;
    }
    if (!k->inputRequest || !k->actionAllowsUse)
        return;
    // The offer comes first so that contact and candidate are up to date; starting then acts on
    // the mixer already in use.
    OfferStep(manager, k);
    StartStep(k);
}

// Aims the movement at the ring around the cauldron, on the side where the character stands. From
// 2 units away along x, the x movement is kMixerRingRadius - 2. The result is 1 in all cases, and
// the vertical movement is not touched.
int32_t GizmoMixer_ActionMove(MixerCharacter* k)
{
    auto* cauldron = k ? static_cast<GizmoMixer*>(k->actionSecondObject) : nullptr;
    if (!cauldron)
        return 1;
    const float* q = cauldron->position;
    float dx = k->position[0] - q[0], dy = k->position[1] - q[1], dz = k->position[2] - q[2];
    // The length includes the height difference, so the target lies nearer the centre when the
    // heights differ: an offset of (3, 4, 0) gives 0.6 of the radius.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    } else {
        // Exactly at the cauldron's position there is no direction, and the horizontal movement
        // comes out as zero.
        dx = dz = 0.0f;
    }
    k->moveVelocity[0] = q[0] + kMixerRingRadius * dx - k->position[0];
    k->moveVelocity[2] = q[2] + kMixerRingRadius * dz - k->position[2];
    return 1;
}
