#include "game/builder/BuilderPages.h"

#include "game/builder/BuilderActionMenu.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderWheels.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/builder/BuilderModes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemTypes.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

namespace {

// The character page's way back: the options wheel when it opened the page,
// else the target's action menu (none: the menu closes).
void LeaveCharacterPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t sound)
{
    if (b->returnState[p] == kBuilderStateOptions) {
        Builder_OpenOptionsMenu(b, c, 0, sound);
        return;
    }
    if (GizmoBase* target = b->targetGizmo[p])
        Builder_ReopenPieceMenu(b, w, c, target, sound, b->menuCommand[p]);
    else
        Builder_CloseMenu(b, c, p, 0, false);
}

} // namespace

bool Builder_CharacterRefused(const WorldInfo* w, int32_t id)
{
    const AreaRecord* area = w ? w->area : nullptr;
    if (!area || id < 0 || id >= gCharListCount || !gCharList)
        return false;
    const CharacterParams* params = gCharList[id].params;
    if (!params || params->unlockIndex < 0 || params->unlockIndex >= 0xFFFF)
        return false;
    if (!gAreas || area->index >= gAreaCount || &gAreas[area->index] != area)
        return false;
    if (CharType_IsAvailable(id, -2, 0))
        return false;
    return id != area->builderDefaultPlayers[0] && id != area->builderDefaultPlayers[1];
}

float gBuilderPageFrameTime = 0.0f;

int32_t Builder_LevelCharacterPosition(const WorldInfo* world, int32_t id)
{
    if (!world || !world->builderCharacters || id < 0)
        return -1;
    for (int32_t i = 0; i < world->builderCharacterCount; ++i)
        if (world->builderCharacters[i] == id)
            return i;
    return -1;
}

void Builder_CharacterPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || !w || p < 0)
        return;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_BACK");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_SELECT");
    const uint32_t pressed = Builder_PadPressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        Builder_Sound(70);
        LeaveCharacterPage(b, w, c, p, 70);
        return;
    }
    if (pressed & gBuilderButtonMasks[3]) {
        const int32_t at = b->pageCursor[p];
        const int32_t id = w->builderCharacters && at >= 0 && at < w->builderCharacterCount
                               ? w->builderCharacters[at]
                               : -1;
        if (Builder_CharacterRefused(w, id)) {
            Builder_Refuse(c, true);
            return;
        }
        BuilderLevelRecord* record = Builder_LevelRecord(w);
        const int32_t command = b->menuCommand[p];
        if (record && id >= 0 && (command == 15 || command == 16)) {
            const char* name = gCharList && id < gCharListCount ? gCharList[id].name : "";
            (command == 15 ? record->player1Character : record->player2Character) = static_cast<int16_t>(id);
            char* to = command == 15 ? record->player1Name : record->player2Name;
            RyStrNCpy(to, name, sizeof record->player1Name);
        }
        Builder_Sound(69);
        LeaveCharacterPage(b, w, c, p, 69);
        return;
    }
    if (Builder_PageNavigate(b, c, p, w->builderCharacterCount)) {
        Builder_Sound(68);
        Builder_Rumble(c, 1);
    }
}

namespace {

constexpr int32_t kRowCoins = 31;
constexpr int32_t kRowNoItem = 32;
constexpr int32_t kVariantCapacity = 20;

void CloseItems(BuilderEditor* b, CharacterInstance* c, int32_t p)
{
    b->menuEntry[p] = nullptr;
    Builder_CloseMenu(b, c, p, 0, false);
}

// Back to the action menu on the target, its cursor on the items command.
void ReturnToActions(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t sound)
{
    GizmoBase* t = b->targetGizmo[p];
    if (!t) {
        CloseItems(b, c, p);
        return;
    }
    Builder_ReopenPieceMenu(b, w, c, t, sound, kCmdItems);
}

int32_t RowItem(WorldInfo* w, int32_t row)
{
    const char* name = row >= 0 && row < kBuilderItemRows ? gBuilderItemTable[row].itemType : nullptr;
    return name ? Builder_ItemIndexByName(w, name) : -1;
}

// The first table row naming the item type of that index (-1: none).
int32_t ShownRow(WorldInfo* w, int32_t item)
{
    const ItemType* type = item >= 0 ? ItemType_GetByIndex(w, item) : nullptr;
    for (int32_t row = 0; type && row < kBuilderItemRows; ++row)
        if (gBuilderItemTable[row].itemType && RyStrICmp(gBuilderItemTable[row].itemType, type->name) == 0)
            return row;
    return -1;
}

void SetCreatureItem(WorldInfo* w, GizmoObstacle* o, int32_t row)
{
    const int32_t item = row == kRowCoins || row == kRowNoItem ? -1 : RowItem(w, row);
    o->itemTypeId = static_cast<int16_t>(item);
    o->kind10Bytes[2] = row == kRowCoins ? 1 : 0;
    o->shownItemRow = static_cast<int16_t>(o->kind10Bytes[2] ? kRowCoins : ShownRow(w, item));
}

void SetOptionItem(WorldInfo* w, GizmoBase* g, int32_t row)
{
    if (row == kRowNoItem) {
        if (g->GetOption(kOptionBlowUp))
            g->FlipOption(kOptionBlowUp);
        return;
    }
    if (!g->GetOption(kOptionBlowUp))
        g->FlipOption(kOptionBlowUp);
    GizmoOptionRecord* r = g->GetOptionRecord(kOptionBlowUp);
    if (!r)
        return;
    const int32_t item = row == kRowCoins ? -1 : RowItem(w, row);
    r->itemId = item < 0 ? 0xFFFF : static_cast<uint16_t>(item);
    r->flags = item < 0 ? (r->flags & ~kGizmoOptionItemSet) : (r->flags | kGizmoOptionItemSet);
}

// The placeable pieces of the group, in piece-chain order.
int32_t GroupPieces(BuilderEditor* b, WorldInfo* w, int32_t group, BuilderPiece** out, int32_t capacity)
{
    int32_t n = 0;
    for (BuilderPiece* piece = w ? w->builderPieces : nullptr; piece && n < capacity; piece = piece->next)
        if (piece->items == group && piece->templateGizmo && Builder_TemplateNode(b, piece->templateGizmo))
            out[n++] = piece;
    return n;
}

// The group member that shows the row's item: its icon names the row's locator.
BuilderPiece* VariantOfRow(BuilderPiece** pieces, int32_t n, int32_t row)
{
    const char* locator = gBuilderItemTable[row].icon;
    for (int32_t i = 0; locator && i < n; ++i) {
        const char* name = Builder_IconName(&pieces[i]->icon);
        if (name && RyStrICmp(name, locator) == 0)
            return pieces[i];
    }
    return nullptr;
}

// Replaces the target by the member of its group that shows the row's item,
// at the same pivot and angles; the socket partner follows it.
GizmoBase* ReplaceByVariant(BuilderEditor* b, WorldInfo* w, int32_t p, GizmoBase* t,
                            const BuilderPiece* r, int32_t row)
{
    GizmoBase* partner = dynamic_cast<GizmoSocket*>(t) ? static_cast<GizmoSocket*>(t)->linked
                                                       : GizmoSocket_FindByObject(w, t);
    float pivot[3];
    Builder_GetPivot(b, t, pivot);
    const uint16_t ax = t->angleX, ay = t->angleY, az = t->AngleZ();
    b->targetGizmo[p] = b->hoverGizmo[p] = nullptr;
    b->targetPiece[p] = nullptr;
    Builder_RemoveGizmo(b, w, t);
    Builder_ForgetGizmo(b, w, partner);
    BuilderPiece* pieces[kVariantCapacity];
    const int32_t n = GroupPieces(b, w, r->items, pieces, kVariantCapacity);
    BuilderPiece* chosen = VariantOfRow(pieces, n, row);
    GizmoBase* templateGizmo = chosen ? chosen->templateGizmo : nullptr;
    GizmoManager* manager = templateGizmo ? templateGizmo->manager : nullptr;
    GizmoBase* g =
        manager ? GizmoManager::InstanceGizmo(manager, w, templateGizmo, pivot, ax, ay, az, -1, 0, 0, 0) : nullptr;
    if (!g)
        return nullptr;
    if (!g->builderClass)
        g->builderClass = templateGizmo->builderClass;
    Builder_SetPivot(b, g, pivot);
    Builder_RefreshPiece(b, g, w, 1, 0);
    g->SetActive(1);
    b->targetGizmo[p] = b->hoverGizmo[p] = g;
    b->targetPiece[p] = Builder_FindPiece(b, g, w);
    return g;
}

} // namespace

int32_t Builder_ItemPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, GizmoBase** replaced)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    if (!w)
        w = gCurrentWorld;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_CANCEL");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_SELECT");
    GizmoBase* t = b->targetGizmo[p];
    BuilderPiece* r = b->targetPiece[p];
    if (!t || !r || !t->manager) {
        CloseItems(b, c, p);
        return 0;
    }
    const int32_t row = Builder_PageFrame(b, c, p, 0, true, "BUILDER_CANCEL", "BUILDER_SELECT");
    if (row == kBuilderPageBack) {
        ReturnToActions(b, w, c, p, 70);
        return 0;
    }
    b->hoverGizmo[p] = t;
    if (row < 0)
        return 0;
    if (r->items >= 0) {
        GizmoBase* g = ReplaceByVariant(b, w, p, t, r, row);
        if (!g) {
            CloseItems(b, c, p);
            return 1;
        }
        if (replaced)
            *replaced = g;
        ReturnToActions(b, w, c, p, 69);
        return 1;
    }
    auto* obstacle = dynamic_cast<GizmoObstacle*>(t);
    auto* complex = dynamic_cast<ComplexGizmo*>(t);
    if (r->character != -1 && obstacle && obstacle->kind == 10)
        SetCreatureItem(w, obstacle, row);
    else if ((r->flags & kPieceCanContainItem) && complex)
        complex->rewardItem = static_cast<int16_t>(row == kRowCoins ? -1 : RowItem(w, row));
    else
        SetOptionItem(w, t, row);
    ReturnToActions(b, w, c, p, 69);
    return 0;
}
