// The game's routines behind the smaller gizmo types' hooks: the ground under
// a point, lit drawing of a special, the level's samples, the players near a
// point, the game clock and random numbers, and the level's specials by name.
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GameAnimSet.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/builder/BuilderPlacement.h"
#include "game/characters/CharacterPool.h"
#include "game/hud/GameTimers.h"
#include "game/characters/Players.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/specials/SpecialSpheres.h"
#include "game/gizmos/SpellItCharacter.h"
#include "game/gizmos/GizmoUse.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoHints.h"
#include "game/hud/Hints.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoLitDraw.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/characters/CharacterTechno.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterPredicates.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/characters/GroundProbe.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/EffectSlots.h"
#include "game/app/GameDrawing.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "game/gizmos/GizmoMiniCut.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "game/characters/CharacterRelease.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameServices.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelSets.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

float Clock() { return gGameFramework ? gGameFramework->frame.totalTime : 0.0f; }

void DrawLit(KuboSpecial* s, const float* m)
{
    if (s && s->object && m)
        SceneInstance_DrawLit(&s->object->drawn, m, 0, nullptr, nullptr);
}

// A level object drawn as a ground marker: turned about Z, then X, at the
// point, faded; nothing where no ground was found.
void DrawMarkerThing(int32_t thing, const float* point, uint16_t x, uint16_t z, float alpha)
{
    const RyHSpecial* special = Game_ThingObject(nullptr, thing);
    if (!special || !point || point[1] == 2000000.0f || !(alpha > 0.0f))
        return;
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    if (z)
        RyMtxRotateZ(m, z);
    if (x)
        RyMtxRotateX(m, x);
    RyMtxTranslate(m, point);
    RySpecialDrawFaded(special, m, alpha, nullptr);
}

// The pull chain's ground marker, "target2" of the level objects.
constexpr int32_t kChainMarkerThing = 88;

int32_t ZoneOf(WorldInfo* level, const float* position)
{
    return level && level->levelScene ? RySceneFindZone(level->levelScene, position) : -1;
}

// A zone the level's visibility table draws this frame (every zone without a table).
bool ZoneShown(WorldInfo* level, int32_t zone)
{
    return level && (!level->zoneVisibility || (zone >= 0 && zone < level->zoneVisibilityCount &&
                                                level->zoneVisibility[zone] != 0));
}

uint32_t Random16() { return Game_Random() & 0xFFFFu; }

} // namespace

// The loading level's item types while a level loads, else the current one's.
int32_t ComplexGizmo_ItemTypeByName(const char* name)
{
    WorldInfo* level = gLoadingWorld ? gLoadingWorld : gCurrentWorld;
    const ItemType* type = ItemType_FindByName(level, name);
    return type ? ItemType_GetIndex(level, type) : -1;
}

const char* ComplexGizmo_ItemTypeName(int32_t index)
{
    const ItemType* type = ItemType_GetByIndex(gLoadingWorld ? gLoadingWorld : gCurrentWorld, index);
    return type ? type->name : nullptr;
}

void GizmoPullChain_DrawMarker(const float* point, uint16_t a, uint16_t b, float alpha)
{
    DrawMarkerThing(kChainMarkerThing, point, a, b, alpha);
}

int32_t gGameShadowSwitch = 0;

bool GizmoHint_Show(GizmoHint* hint)
{
    return Hint_RegisterGizmo(hint) != 0;
}

bool GizmoHint_Geometry(CharacterInstance* c, float* centre, float* radius, float* top, float* bottom)
{
    if (!c)
        return false;
    std::memcpy(centre, c->centre, 3 * sizeof(float));
    *radius = c->scaledRadius;
    *top = c->topPoint[1];
    *bottom = c->bottomPoint[1];
    return true;
}

bool GizmoHint_PlayerControlled(CharacterInstance* c)
{
    return c && (c->stateFlags & kCharPlayerControlled) != 0;
}

const char* GizmoHint_CharacterName(CharacterInstance* c)
{
    return c && c->entry ? c->entry->name : nullptr;
}

void* GizmoHint_FindType(const char* name)
{
    return Hint_FindByName(name, 0);
}

void* GizmoHint_FindTypeLast(const char* name)
{
    HintRecord* found = nullptr;
    for (int32_t i = 1; gHints.records && name && i < gHints.count; ++i)
        if (gHints.records[i].name && RyStrICmp(gHints.records[i].name, name) == 0)
            found = &gHints.records[i];
    return found;
}

void GizmoHint_SetTypeOptions(const char* name, uint32_t displayBits)
{
    for (int32_t i = 1; gHints.records && name && i < gHints.count; ++i)
        if (gHints.records[i].name && std::strcmp(gHints.records[i].name, name) == 0)
            gHints.records[i].options = uint8_t((gHints.records[i].options & ~0x1Cu) | (displayBits & 0x1Cu));
}

bool GizmoHint_TextIsPlaceholder(const char* name)
{
    return gKuboapiText.IsMissingText(GameText_GetByKey(name)) != 0;
}

void GizmoHint_Withdraw(void* type)
{
    if (!type)
        return;
    if (gHints.current == type)
        Hint_Show(nullptr, 0, 0);
    // The type's record from the second on (the gizmo slot is not a type) may show again.
    Hint_EnableByName(static_cast<const HintRecord*>(type)->name, 1);
}

bool GizmoHint_CanUse(CharacterInstance* c)
{
    return Character_ActionAllowsUse(c) != 0 ||
           (c && FixedAction_Is(c->typeBlock.action.id, gFixedActions.useObject));
}

void GizmoHint_EmitParticles(const float* point, int32_t type, int32_t count, float frameTime)
{
    Particles_EmitAngled(type, point, count, frameTime, 0, 0, nullptr);
}

namespace {
// A named object of the level's shared object table at a matrix, lit or faded.
void DrawNamedThing(const char* name, const float* matrix, float opacity)
{
    const int32_t thing = name ? SpecialNames_Find(name) : -1;
    const RyHSpecial* special = thing >= 0 ? Game_ThingObject(nullptr, thing) : nullptr;
    if (!special || !matrix || !(opacity > 0.0f))
        return;
    alignas(16) float m[16];
    std::memcpy(m, matrix, sizeof m);
    RySpecialDrawFaded(special, m, opacity, nullptr);
}
} // namespace

float GizmoSpellIt_Clock() { return Clock(); }

bool GizmoSpellIt_PartSphere(KuboSpecial* special, float* centre, float* radius)
{
    return KuboSpecial_WorldSphere(special, centre, radius);
}

bool GizmoMiniCut_WorldPaused() { return gGameFramework && gGameFramework->frame.paused != 0; }

const float* GizmoMiniCut_CharacterCentre(void* character)
{
    return character ? static_cast<CharacterInstance*>(character)->centre : nullptr;
}

const float* GizmoMiniCut_SpecialPosition(KuboSpecial* s) { return s ? s->GetPosition() : nullptr; }

const float* GizmoMiniCut_FindLocator(WorldInfo* level, const char* name)
{
    AIConvexLocator* l = level && level->aiData && name ? AILevelData_FindLocator(level->aiData, name) : nullptr;
    return l ? l->matrix + 12 : nullptr;
}

bool GizmoMiniCut_SplitScreen()
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    return split && VirtualSplitScreen_IsSplit(split) != 0;
}

const float* GizmoMiniCut_PlayerPosition(int32_t slot)
{
    return slot >= 0 && slot < kMaxPlayers && PlayerSlots[slot] ? PlayerSlots[slot]->position : nullptr;
}

void* GizmoPlatform_Piece(GizmoBase* gizmo)
{
    return Builder_PieceOfTemplate(GizmoWorld_CurrentLevel(), gizmo, false);
}

const char* GizmoPlatform_PieceName(void* piece) { return piece ? static_cast<BuilderPiece*>(piece)->name : nullptr; }

void* GizmoPlatform_AnimObject(GizmoBase* gizmo, const char* name)
{
    GameAnimSet* set = gizmo ? gizmo->GetAnimObject() : nullptr;
    return set && name ? GameAnimSet_FindObjectByName(set, name) : nullptr;
}

void* GizmoPlatform_FirstAnimObject(GizmoBase* gizmo)
{
    GameAnimSet* set = gizmo ? gizmo->GetAnimObject() : nullptr;
    return set && set->objects ? set->objects->special : nullptr;
}

// The flag is a bit of each object's scene instance word.
void GizmoPlatform_ClearAnimSetFlag(GizmoBase* gizmo, uint32_t flag)
{
    for (GameAnimObj* o = gizmo->GetAnimObject() ? gizmo->GetAnimObject()->objects : nullptr; o; o = o->next)
        if (o->special && o->special->object)
            o->special->object->SetStateBit(flag, false);
}

// An "_ob" piece clears it only on its objects whose own name ends in "_ob".
void GizmoPlatform_ClearObPartsFlag(GizmoBase* gizmo, uint32_t flag)
{
    for (GameAnimObj* o = gizmo->GetAnimObject() ? gizmo->GetAnimObject()->objects : nullptr; o; o = o->next) {
        const char* name = o->special && o->special->object ? o->special->Name() : nullptr;
        const size_t length = name ? std::strlen(name) : 0;
        if (length >= 3 && RyStrICmp(name + length - 3, "_ob") == 0)
            o->special->object->SetStateBit(flag, false);
    }
}

// A player who could put something into the plug: one carrying a fitting item
// in the "SuperCarry" action, or holding fitting items in its slots, unless its
// use prompt already names this plug for that insert.
bool GizmoPlug_PlayerOffersFit(GizmoBase* plug, uint16_t acceptMask)
{
    const int32_t superCarry = gFixedActions.superCarry;
    if (superCarry < 0 || !plug)
        return false;
    const void* target = dynamic_cast<GizmoPlug*>(plug);
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !(c->stateFlags & kCharPlayerControlled))
            continue;
        const UseLinkRecord* r = Character_UseLink(c);
        const int32_t kind = r && r->currentObject == target ? UseInfo_Kind(r->currentInfo) : -1;
        const CharActionBlock& a = c->typeBlock.action;
        const uint8_t stage = a.subState;
        const bool carrying = a.id == superCarry && (stage == 2 || stage == 3 || stage == 6 || stage == 7);
        if (carrying && (GizItem::GetItemFlags(static_cast<const GizItem*>(a.object)) & acceptMask)) {
            if (kind == GLOW_PLUG_SUPERCARRY_ITEM)
                continue;
            return true;
        }
        if (Character_GetCarriedPlugMask(c) & acceptMask) {
            if (kind == GLOW_PLUG_ITEM || kind == GLOW_THROW_PLUG)
                continue;
            return true;
        }
    }
    return false;
}

namespace {
// The editor placement records of the pieces the builder's players carry
// (the gizmo each made last, while in the carrying state); null for a player
// carrying nothing.
void BuilderHeld(void** first, void** second)
{
    void* held[2] = {};
    const BuilderEditor* b = theBuilderEditor;
    for (int32_t p = 0; b && p < 2; ++p)
        if (b->playerState[p] == kBuilderStateCarrying && b->lastPiece[p])
            held[p] = b->lastPiece[p]->builderRecord;
    *first = held[0];
    *second = held[1];
}
} // namespace

void Gizmo_BuilderHeld(void** first, void** second) { BuilderHeld(first, second); }

// The ground within 2.0 below the point, with its slope's angles when asked.
float GizmoHatMachine_GroundHeight(WorldInfo*, const float* point, uint16_t* pitch, uint16_t* roll)
{
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float h = Gizmo_GroundBelow(point, 2.0f, normal);
    if (pitch && roll)
        Gizmo_NormalAngles(normal, pitch, roll);
    return h;
}

void GizmoHatMachine_PlaySample(const char* name, const float* at)
{
    const int32_t sample = name ? GameSfx_FindSample(name) : -1;
    if (sample >= 0)
        GameSfx_PlaySoundDefault(sample, at, 0xFFFFFFFFu);
}

void GizmoHatMachine_AddNamedSound(WorldInfo* level, const char* name)
{
    if (level && name && name[0])
        LevelSfxList_Add(&level->levelSfx, nullptr, name, -1);
}

uint32_t GizmoHatMachine_Random() { return Random16(); }

// The machine's own copy of the level's "Wardrobe" object, and the shared doors' draw handles.
KuboSpecial* GizmoHatMachine_InstanceWardrobe(WorldInfo* level, const float* matrix)
{
    if (!level || !level->specialSystem)
        return nullptr;
    KuboSpecial* model = KuboSpecial_FindByName(level->setList, level, "Wardrobe");
    return model ? SpecialSystem_GetInstance(level->specialSystem, model, matrix, 0) : nullptr;
}

void* GizmoHatMachine_FindDoor(WorldInfo* level, const char* name)
{
    const int32_t thing = name ? SpecialNames_Find(name) : -1;
    return thing >= 0 ? const_cast<RyHSpecial*>(Game_ThingObject(level, thing)) : nullptr;
}

void GizmoHatMachine_PlaceWardrobe(KuboSpecial* w, const float* matrix)
{
    w->SetMatrix(matrix);
}

void GizmoHatMachine_ShowWardrobe(KuboSpecial* w, int32_t on)
{
    w->SetVisible(on);
}

// The use restarts the cabinet's animation; at rest it stands at its last frame.
void GizmoHatMachine_PoseWardrobe(KuboSpecial* w, int32_t atEnd)
{
    if (atEnd) {
        w->SetAnimFlag24(0);
        KuboSpecial_SetAnimFraction(w, 1.0f);
        w->GotoAnimTime(w->GetAnimTime());
    } else {
        w->SetAnimTime(0.0f);
        w->SetAnimFlag24(1);
    }
}

float GizmoHatMachine_WardrobeTime(KuboSpecial* w)
{
    return w->GetAnimTime();
}

float GizmoHatMachine_WardrobeSpeed(KuboSpecial* w)
{
    return w->GetAnimSpeed();
}

int32_t GizmoHatMachine_ZoneOf(WorldInfo* level, const float* position)
{
    return ZoneOf(level, position);
}

bool GizmoHatMachine_ShadowSwitch()
{
    return gGameShadowSwitch != 0;
}

bool GizmoHatMachine_BuilderPlaying()
{
    return gBuilderMode == 1;
}

float GizmoHatMachine_Clock()
{
    return Clock();
}

// The spot to stand on is shown by the use markers, sized by the machine's fade.
void GizmoHatMachine_DrawShadow(const float* point, uint16_t pitch, uint16_t roll, float, float size, float opacity)
{
    TargetMarkers_Draw(nullptr, point, pitch, roll, opacity, size, -1, -1);
}

// A door posed at a frame of its own animation, in the machine's frame.
void GizmoHatMachine_DrawDoor(void* door, const float* matrix, float frame)
{
    const auto* special = static_cast<const RyHSpecial*>(door);
    if (!special)
        return;
    alignas(16) float posed[16], m[16];
    if (RySpecialEvalAnimMatrix(special, frame, posed, 0))
        RyMtxMul(m, posed, matrix);
    else
        std::memcpy(m, matrix, sizeof m);
    RySpecialDraw(special, m, nullptr);
}

void GizmoHatMachine_DrawWardrobe(KuboSpecial* wardrobe, const float* matrix)
{
    DrawLit(wardrobe, matrix);
}

// Entries of the effect table: spawned once, or emitted as particles with no velocity.
void GizmoMixer_SpawnEffect(int32_t entry, const float* at, int32_t parameter)
{
    if (entry >= 0 && entry < kEffectSlots)
        Effect_SpawnRef(gEffectSlots[entry], at, parameter);
}

int32_t GizmoMixer_FindZone(WorldInfo* level, const float* position)
{
    return ZoneOf(level, position);
}

bool GizmoMixer_ZoneVisible(WorldInfo* level, int32_t zone)
{
    return ZoneShown(level, zone);
}

bool GizmoMixer_CauldronThingLoaded(WorldInfo* level)
{
    const int32_t thing = SpecialNames_Find("Cauldron");
    return thing >= 0 && Game_ThingLoaded(level, thing);
}

void GizmoMixer_ChangeEffect(const float* at)
{
    Character_SpawnChangeEffect(nullptr, at);
}

void GizmoMixer_DrawLit(KuboSpecial* special, const float* matrix)
{
    DrawLit(special, matrix);
}

void Gizmo_DrawLit(KuboSpecial* special, const float* matrix)
{
    DrawLit(special, matrix);
}

float GizmoMixer_Clock()
{
    return Clock();
}

float GizmoMixer_SecondClock()
{
    return gGameTimers.free.time;
}

// The drawn view's orientation without its translation.
const float* GizmoMixer_CameraRotation()
{
    static float rotation[16];
    const int32_t view = ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0;
    RyMtxInvertRigid(rotation, ryViewTable[view].view);
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    return rotation;
}

uint32_t GizmoMixer_Random()
{
    return Random16();
}

// A caught rider's suction sound is heard by its own player.
uint32_t GizmoTube_PlayerMask(TubeRider* r)
{
    return r ? Character_PlayerBit(static_cast<const CharacterInstance*>(r->character)) : 0u;
}

float GizmoTube_Clock()
{
    return Clock();
}

// Bit 1 of the level record's flags: the level has its own hatch frames.
bool GizmoTeleport_OwnModels(WorldInfo* level)
{
    return level && level->level && (level->level->flags & 0x2u);
}

void GizmoTeleport_DrawMarker(const float* point, uint16_t slopeX, uint16_t slopeZ, float alpha)
{
    TargetMarkers_Draw(nullptr, point, slopeX, slopeZ, alpha, 1.0f, -1, -1);
}

float GizmoGrapple_Clock()
{
    return Clock();
}

void GizmoGrapple_DrawMarker(GizmoGrapple*, const char* thing, const float* matrix)
{
    DrawNamedThing(thing, matrix, 1.0f);
}

void GizmoGrapple_DrawMarkerFaded(GizmoGrapple*, const char* thing, const float* matrix, float opacity)
{
    DrawNamedThing(thing, matrix, opacity);
}

// A player-slot character's recorded spell-it target is the pile.
bool GizmoSpellIt_Targeted(GizmoSpellIt* g)
{
    for (int32_t slot = 0; g && slot < kMaxPlayers; ++slot)
        if (SpellItCaster* c = SpellItCaster_PlayerSlot(slot); c && SpellItCaster_Target(c) == g)
            return true;
    return false;
}

bool GizmoSpellIt_PlayerUsingPart(GizmoSpellIt* g, int32_t part)
{
    return Player_FindUsingGizmo(GLOW_SPELLIT, static_cast<GizmoBase*>(g), part) != nullptr;
}

// Characters are pushed out of the building, everyone, gently.
void GizmoSpellIt_PushCharactersOut(const float* centre, float radius)
{
    Characters_ApplyAreaEffect(centre, radius, nullptr, nullptr, nullptr, nullptr, 0, 0.2f, 1);
}

void GizmoSpellIt_HintSeen(const char* name)
{
    Hint_MarkRecordSeen(Hint_FindByName(name, 0));
}

// Done: marked now when it has been shown, else after its one showing.
void GizmoSpellIt_HintDone(const char* name)
{
    if (HintRecord* r = Hint_FindByName(name, 0))
        Hint_CompleteById(r->id);
}

// Bit 0 of the level record's flags.
bool GizmoSpellIt_WideSpread(WorldInfo* level)
{
    return level && level->level && (level->level->flags & 0x1u);
}

uint16_t GizmoMagic_FindZone(WorldInfo* level, const float* at)
{
    const int32_t zone = ZoneOf(level, at);
    return zone < 0 ? uint16_t(0xFFFF) : uint16_t(zone);
}

bool GizmoMagic_ZoneHidden(WorldInfo* level, uint16_t zone)
{
    return level && level->zoneVisibility && !ZoneShown(level, zone);
}

// A target a player's use prompt holds, whole or by one of its objects.
bool GizmoMagic_PlayerUsing(GizmoMagic* t)
{
    return t && (Player_FindUsingGizmo(GLOW_MAGIC_MAGIC, t, -1) ||
                 Player_FindUsingGizmo(GLOW_MAGIC_MAGICOBJECT, t, -1));
}

int32_t GizmoDig_ZoneOf(WorldInfo* level, const float* position)
{
    return ZoneOf(level, position);
}

bool GizmoDig_ZoneShown(WorldInfo* level, int32_t zone)
{
    return ZoneShown(level, zone);
}

void GizmoDig_PlaySound(int32_t sample, const float* at, uint16_t*)
{
    GameSfx_PlaySoundDefault(sample, at, 0xFFFFFFFFu);
}

uint32_t GizmoDig_Random()
{
    return Random16();
}

bool GizmoDig_BuilderLevel(WorldInfo* level)
{
    return level && level->level && (level->level->flags2 & kLevel2BuiltByBuilder) != 0;
}

int32_t GizmoDig_BuilderMode()
{
    return gBuilderMode;
}

void GizmoPlug_SetItemHome(GizmoBase* item, GizmoBase* p)
{
    if (auto* i = dynamic_cast<GizItem*>(item))
        i->plug = p;
}

void GizmoTechno_DrawUseMarker(const float* point, uint16_t a, uint16_t b, float alpha)
{
    TargetMarkers_Draw(nullptr, point, a, b, alpha, 1.0f, -1, -1);
}

// Player 1 or 2 may work the techno.
bool GizmoTechno_PlayersMayUse(GizmoTechno* t)
{
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (!PlayerSlots[slot])
            continue;
        TechnoUser view;
        Character_FillTechnoUser(PlayerSlots[slot], &view);
        if (GizmoTechno_CanCharacterUse(&view, t))
            return true;
    }
    return false;
}
