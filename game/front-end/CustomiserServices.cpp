#include "game/front-end/CustomiserServices.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRegistry.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/front-end/Customiser.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/front-end/CustomRecord.h"
#include "game/hud/WorldText.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/GameDrawing.h"
#include "game/actions/FixedActionIds.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cstring>

CustomiserServices gCustomiserServices;

// The definition of a type in the character table's bound context.
CharDefinition* Customiser_FindDefinition(int32_t type)
{
    return gCharTable ? CharTable_FindCharDef(gCharTable, gCharTable->boundContext, type) : nullptr;
}

// The definition's layer mask is what new model instances show; the
// per-context copies follow it.
uint32_t Customiser_DefinitionMask(const CharDefinition* definition)
{
    return static_cast<uint32_t>(definition->defaultLayers);
}

void Customiser_SetDefinitionMask(CharDefinition* definition, uint32_t mask)
{
    definition->defaultLayers = static_cast<int32_t>(mask);
    for (int32_t& layers : definition->contextLayers)
        layers = static_cast<int32_t>(mask);
}

// A type may wear a cape when its game record names a cape layer.
int32_t Customiser_HasCape(const CharDefinition* definition)
{
    if (!gCharTable || !definition)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
    for (CharRecord* r = gCharTable->records.first; r; r = r->next)
        if (r->definition == definition)
            return gCharList && r->id >= 0 && r->id < gCharListCount && gCharList[r->id].params &&
                           gCharList[r->id].params->capeLayer != 255
                       ? 1
                       : 0;
    return 0;
}

void Customiser_RefreshModels(CharDefinition* definition, uint32_t mask)
{
    for (CharInst* inst = definition->instanceFirst; inst; inst = inst->defNext) {
        inst->layerMask = mask;
        CharInst_RebuildAttachments(inst);
    }
}

// The character's out-of-scene bit follows its body, as the character
// system's own moves keep it: the drawing and posing passes read it.
void Customiser_RemoveBody(WorldInfo* world, CharacterInstance* character)
{
    if (world && world->physicsScene && character->body && character->body->scene) {
        character->body->scene->RemoveEntity(character->body);
        character->sideFlags |= kCharBodyOutOfScene;
    }
}

void Customiser_AddBody(WorldInfo* world, CharacterInstance* character)
{
    if (world && world->physicsScene && character->body && !character->body->scene) {
        world->physicsScene->AddEntity(character->body);
        character->sideFlags &= ~kCharBodyOutOfScene;
    }
}

namespace {

// Whether a mover is a box of the current level's customiser: the boxes of
// its booths' slots and of its open editors.
bool IsCustomiserBox(const void* mover)
{
    CustomiserSystem* customiser = Customiser_Of(gCurrentWorld);
    if (!customiser || !mover)
        return false;
    for (CMListNode* n = customiser->booths.first; n; n = n->next) {
        auto* booth = static_cast<CharacterMenu*>(n->item);
        for (CustomiserMenuEntry* e = booth->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e))
            if (e->icon == mover)
                return true;
    }
    for (CMListNode* n = customiser->editors.first; n; n = n->next)
        if (static_cast<CustomiserEditor*>(n->item)->box == mover)
            return true;
    return false;
}

} // namespace

// The party list is the level's default player list (ended by -1, at most
// eight), each entry starting at the player start of its slot.
int32_t Customiser_PartyType(int32_t index)
{
    const int16_t* list = gCharacterLevel.defaultPlayers;
    if (!list || index < 0 || index >= kMaxPlayers)
        return -1;
    for (int32_t i = 0; i < index; ++i)
        if (list[i] < 0)
            return -1;
    return list[index];
}

void Customiser_PartyStart(int32_t index, float* out)
{
    const float* p = index >= 0 && index < kMaxPlayers && gPlayerStartPoints[index].position
                         ? gPlayerStartPoints[index].position
                         : kPlayerStartZero;
    for (int i = 0; i < 3; ++i)
        out[i] = p[i];
}

// A character held in a box rides it: the box is its mover, and the mover
// time runs the half-second blend onto it (1000: already there).
KuboSpecial* Customiser_Support(CharacterInstance* character) { return static_cast<KuboSpecial*>(character->mover); }

void Customiser_SetSupport(CharacterInstance* character, KuboSpecial* support, float time)
{
    character->mover = support;
    character->moverTime = time;
}

// The split-screen view of the character's player; -1 (every view) for none.
int32_t Customiser_ViewOf(CharacterInstance* character)
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s || character->playerIndex < 0)
        return -1;
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, character->playerIndex);
    return slot >= 0 && slot < kSplitSlots && s->slots[slot].view >= 0 ? s->slots[slot].view : -1;
}

// A character of the type at the point, facing ahead, on the default script.
CharacterInstance* Customiser_CreateCharacter(int32_t type, const float* position)
{
    return Character_Create(static_cast<uint32_t>(type), position, 0, "Default");
}

// The pad's bounding box at its floor, corner by corner round the box,
// through the pad's world matrix.
int32_t Customiser_PadCorners(KuboSpecial* pad, float corners[4][3])
{
    const SceneObject* object = pad->object;
    if (!object || !object->HasValidSpecial())
        return 0;
    float lo[3] = {}, hi[3] = {};
    PlaceableInstance_GetBoundingBox(object, lo, hi);
    const float* m = pad->GetMatrix();
    const float xz[4][2] = {{lo[0], lo[2]}, {hi[0], lo[2]}, {hi[0], hi[2]}, {lo[0], hi[2]}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            corners[i][j] = m[j] * xz[i][0] + m[4 + j] * lo[1] + m[8 + j] * xz[i][1] + m[12 + j];
    return 1;
}

void Customiser_SetEngineMatrix(KuboSpecial* special, const float* matrix, float frameTime)
{
    if (special->object)
        special->object->SetMatrixTimed(matrix, frameTime, 0.0f);
}

// Bits 8 to 11 of a body's group word are its collision layer.
void Customiser_SetGroupBits(KuboSpecial* special, uint32_t value)
{
    RigidBody* body = special->Body();
    if (!body || body->layer == (value & 0xFu))
        return;
    body->layer = value & 0xFu;
    if (body->scene)
        Entity::RefreshBroadPhase(body);
}

void Customiser_SpecialPosition(KuboSpecial* special, float* out)
{
    const float* p = special->GetPosition();
    for (int i = 0; i < 3; ++i)
        out[i] = p ? p[i] : 0.0f;
}

int32_t Customiser_DrawnView() { return ryCurrentView; }

namespace {

const RYVIEW& DrawnViewRecord() { return ryViewTable[ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0]; }

} // namespace

void Customiser_CameraPosition(float* out)
{
    const RYVIEW& v = DrawnViewRecord();
    for (int i = 0; i < 3; ++i)
        out[i] = v.eye[i];
}

// The camera's orientation in the world: the inverse of the view matrix
// without its translation.
void Customiser_CameraRotation(float* matrix)
{
    RyMtxInvertRigid(matrix, DrawnViewRecord().view);
    matrix[12] = matrix[13] = matrix[14] = 0.0f;
    matrix[15] = 1.0f;
}

void Customiser_WorldText(const char* text, const float* point, float size, uint8_t red, uint8_t green,
                          uint8_t blue, uint8_t alpha, int32_t view)
{
    if (WorldTextEntry* entry = WorldText_AddSimple(text, point, size, nullptr, 0.0f, red, green, blue, 135, 0.0f)) {
        entry->alpha = alpha;
        if (view >= 0)
            entry->player = static_cast<uint8_t>(view);
    }
}

// The return marker: the game's use marker at the pad, flat, the pulse
// handed on as the marker call's fifth argument with 1.0 after it.
void Customiser_Marker(const float* point, float scale) { TargetMarkers_Draw(nullptr, point, 0, 0, scale, 1.0f, -1, -1); }

// A spline of the level's scene by name.
int32_t Customiser_FindSpline(WorldInfo* world, const char* name, float (*points)[3], int32_t max)
{
    RySceneSpline* spline = world && world->levelScene ? RySceneFindSpline(world->levelScene, name) : nullptr;
    if (!spline)
        return -1;
    const int32_t count = static_cast<int32_t>(spline->points.count);
    for (int32_t i = 0; i < count && i < max; ++i) {
        const RyPoint3& p = spline->points.data[i];
        points[i][0] = p.x;
        points[i][1] = p.y;
        points[i][2] = p.z;
    }
    return count;
}

// Only a customiser box carries a character; other movers have no matrix to follow.
int32_t Customiser_MoverMatrix(void* mover, float* matrix)
{
    if (!IsCustomiserBox(mover))
        return 0;
    const float* m = static_cast<KuboSpecial*>(mover)->GetMatrix();
    if (!m)
        return 0;
    for (int i = 0; i < 16; ++i)
        matrix[i] = m[i];
    return 1;
}

// The registry of the character's level counts its type's uses.
void Customiser_RegistryAdd(WorldInfo* world, CharacterInstance* character)
{
    if (WorldInfo* w = world ? world : gCurrentWorld)
        CharacterRegistry_Add(&w->characterRegistry, w, character->typeId);
}

void Customiser_RegistryRemove(CharacterInstance* character)
{
    if (gCurrentWorld)
        CharacterRegistry_Remove(&gCurrentWorld->characterRegistry, character->typeId);
}

int16_t Customiser_ItemAnimation(CharacterInstance* character)
{
    const ItemSlot* held = Character_GetHeldItem(character);
    const ItemType* type = held && held->item ? held->item->type : nullptr;
    return type ? type->customiserAnimation : gFixedActions.customiserPose;
}

void Customiser_SetAnimation(CharacterInstance* character, int16_t id) { character->customiserAnimation = id; }
void Customiser_SetFrozen(CharacterInstance* character, int32_t on) { character->frozen = on ? 1 : 0; }
void Customiser_SetInCustomiser(CharacterInstance* character, int32_t on) { character->inCustomiser = on ? 1 : 0; }

namespace {
// State bit 6 keeps a character out of its wheel.
constexpr uint32_t kCharBoothBlocked = 0x40;
constexpr uint32_t kAlterEgoAnimalForm = 16;
} // namespace

// Neither carried, towed nor riding another.
int32_t Customiser_MayReenter(CharacterInstance* character)
{
    for (const int16_t excluded : gFixedActions.boothExcluded)
        if (FixedAction_Is(character->typeBlock.action.id, excluded))
            return 0;
    if (character->stateFlags & kCharBoothBlocked)
        return 0;
    return character->attachedTo || character->attachment.mode == 2 ? 0 : 1;
}

int32_t Customiser_InAnimalForm(CharacterInstance* character)
{
    return character->alterEgo && character->alterEgo->kind == kAlterEgoAnimalForm ? 1 : 0;
}
