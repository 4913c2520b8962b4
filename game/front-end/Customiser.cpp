/*
 * Runs a level's character customiser: booths whose entries each hold a boxed character of one
 * custom type, and editors for characters. Customiser_Create attaches the system to the world and
 * lays out the booths from named splines, after which Customiser_UpdateSlots puts characters into
 * the entries. A snapshot of the live record bytes is shared by the change check, which renews it
 * and asks for a save, and by the restore, which copies it back. Customiser_IsSlotCharacter
 * decides whether a player counts as being in a booth, and the camera, the script message and the
 * change check all depend on it.
 */
#include "game/front-end/Customiser.h"

#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/CustomiserServices.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoMessages.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

using namespace CustomLayout;

namespace {

// A player steers it: the player-controlled bit, which the control swap moves
// (every character in play is active, the boxed ones too).
bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

// The next node is read before the call, so the callback may free the item or unlink its own node,
// but must not remove the node that follows. The item pointer is cast unchecked: T has to be the
// type the list was filled with.
template <class T, class F>
void ForEach(CMListBase& list, F f)
{
    for (CMListNode* n = list.first; n;) {
        CMListNode* next = n->next;
        f(static_cast<T*>(n->item));
        n = next;
    }
}

// Pass a character that is not null, since a null one would match the first entry that has no
// character yet. Customiser_IsSlotCharacter rules this out before calling.
CharacterMenu* BoothHolding(CustomiserSystem* customiser, const CharacterInstance* c)
{
    for (CMListNode* n = customiser->booths.first; n; n = n->next) {
        auto* booth = static_cast<CharacterMenu*>(n->item);
        for (CustomiserMenuEntry* e = booth->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e))
            if (e->character == c)
                return booth;
    }
    return nullptr;
}

// Slots out of range give null, so callers can loop over eight slots whatever kMaxPlayers is.
CharacterInstance* Player(int32_t slot) { return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr; }

bool PartyTypeHasCharacter(int32_t type) { return Characters_Find(type, 0, 0, 0, 0) != nullptr; }

// The first party type with no character yet, -1 when every one has one.
int32_t FreePartyIndex()
{
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t type = Customiser_PartyType(i);
        // A negative type ends the search instead of being skipped, so party types must be listed
        // without gaps. The result is an index into that list, which callers turn into a type with
        // Customiser_PartyType.
        if (type < 0)
            return -1;
        if (!PartyTypeHasCharacter(type))
            return i;
    }
    return -1;
}

// Pointer subtraction gives the index, so the entry must be an element of gCharList.
int32_t TypeIndex(const CharListEntry* type) { return static_cast<int32_t>(type - gCharList); }

void ApplyRecord(CharacterInstance* c)
{
    CharDefinition* def = c->record ? c->record->definition : nullptr;
    CustomRecord_ApplyToCharacter(def, c->entry);
    if (!def)
        return;
    // The mask is read only after the record has been applied, because applying it can switch the
    // hat and hair bits in the definition. The character's copy and the refreshed models then
    // agree with it.
    c->layerMask = Customiser_DefinitionMask(def);
    Customiser_RefreshModels(def, c->layerMask);
}

CharacterInstance* CreateSlotCharacter(CharacterMenu* booth, int32_t type, KuboSpecial* box)
{
    // The height is added to the booth's centre; BuildBooths sets it to -0.5, so a character
    // starts half a unit below the centre.
    const float at[3] = {booth->centre[0], booth->centre[1] + booth->height, booth->centre[2]};
    CharacterInstance* c = Customiser_CreateCharacter(type, at);
    if (!c)
        return nullptr;
    Customiser_SetSupport(c, box, 1000.0f);
    Customiser_SetFrozen(c, 1);
    Customiser_SetInCustomiser(c, 1);
    // A slot character keeps its state word: no state of the type is cleared for the booth.
    if (booth->customiser)
        Customiser_RemoveBody(booth->customiser->world, c);
    return c;
}

void BuildBooths(CustomiserSystem* customiser)
{
    float splines[2][3][3] = {};
    float cameras[2][2][3] = {};
    bool haveCamera[2] = {};
    // The first spline is required with all three points; without it no booth is made. The second
    // spline and both camera splines are optional.
    if (Customiser_FindSpline(customiser->world, "customiser_spline1", splines[0], 3) < 3)
        return;
    haveCamera[0] = Customiser_FindSpline(customiser->world, "custom_cam_left", cameras[0], 2) >= 2;
    const bool two = Customiser_FindSpline(customiser->world, "customiser_spline2", splines[1], 3) >= 3;
    if (two)
        haveCamera[1] = Customiser_FindSpline(customiser->world, "custom_cam_right", cameras[1], 2) >= 2;
    // Both layouts give eighteen entries, one for each record: two booths of nine, or a single
    // booth of eighteen.
    const int32_t booths = two ? 2 : 1, slots = two ? 9 : 18;
    // Runs on across the booths, so with two of them the second one's entries are numbered 9 to
    // 17.
    int32_t number = 0;
    for (int32_t b = 0; b < booths; ++b) {
        auto* booth = new CharacterMenu;
        CharacterMenu_Init(booth, customiser, b == 0 ? "Pad_Left" : "Pad_Right");
        if (!CMListBase::PushBack(&customiser->booths, booth)) {
            delete booth;
            return;
        }
        // Point 1 of the spline is the booth's centre, and its distance to point 2 is the radius:
        // from (0, 0, 0) to (3, 0, 4) the radius is 5.
        const float* p1 = splines[b][1];
        const float* p2 = splines[b][2];
        for (int i = 0; i < 3; ++i)
            booth->centre[i] = p1[i];
        booth->centre[3] = 1.0f;
        const float d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        booth->radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        booth->height = -0.5f;
        booth->flags &= ~kWheelEmphasis;
        booth->acceleration = 2.0f;
        booth->topSpeed = 2.0f;
        if (haveCamera[b])
            for (int i = 0; i < 3; ++i) {
                booth->cameraA[i] = cameras[b][0][i];
                booth->cameraB[i] = cameras[b][1][i];
            }
        if (haveCamera[b])
            booth->cameraB[3] = 1.0f;
        char name[32];
        std::snprintf(name, sizeof name, "customiser_spinner%i", b + 1);
        booth->spinner = SpecialSystem_FindSpecial(customiser->world ? customiser->world->specialSystem : nullptr, name, 1);
        for (int32_t s = 0; s < slots; ++s) {
            CustomiserMenuEntry* e = CustomiserMenu_AddEntry(booth, number++, kEntryCharacterBox, 0);
            if (!booth->current)
                booth->current = e;
        }
    }
}

} // namespace

CustomiserSystem* Customiser_Of(WorldInfo* world) { return world ? world->customiser : nullptr; }

void Customiser_Create(WorldInfo* world)
{
    if (!world || !world->level || !(world->level->flags & kLevelHasCustomiser) || world->customiser)
        return;
    auto* customiser = new (std::nothrow) CustomiserSystem;
    if (!customiser)
        return;
    customiser->world = world;
    customiser->materials.Build(world);
    customiser->accessories.Build(world);
    // Taking the snapshot here means that later checks report only what has changed since the
    // customiser was created.
    if (const uint8_t* live = CustomRecords_Live())
        std::memcpy(customiser->snapshot, live, kAllBytes);
    world->customiser = customiser;
    BuildBooths(customiser);
}

// Each booth gives up its entries, and each editor its own resources, before being deleted. The
// lists are cleared only after their walks, because ForEach still reads the nodes while the items
// are being freed.
void Customiser_Destroy(WorldInfo* world)
{
    CustomiserSystem* customiser = Customiser_Of(world);
    if (!customiser)
        return;
    customiser->materials.Clear();
    customiser->accessories.Clear();
    ForEach<CharacterMenu>(customiser->booths, [](CharacterMenu* booth) {
        CustomiserMenu_FreeEntries(booth);
        delete booth;
    });
    CMListBase::Clear(&customiser->booths);
    ForEach<CustomiserEditor>(customiser->editors, [](CustomiserEditor* editor) {
        CustomiserEditor_Destroy(editor);
        delete editor;
    });
    CMListBase::Clear(&customiser->editors);
    delete customiser;
    world->customiser = nullptr;
}

int32_t Customiser_IsSlotCharacter(CustomiserSystem* customiser, CharacterInstance* character)
{
    if (!customiser || !PlayerControlled(character))
        return 0;
    const CustomiserEditor* editor = CustomiserEditor_Of(character);
    // A character whose editor is in the walking state does not count as in a booth, even while an
    // entry still refers to it.
    if (editor && editor->state == kEditorWalking)
        return 0;
    return BoothHolding(customiser, character) ? 1 : 0;
}

int32_t Customiser_AnyPlayerInSlot(CustomiserSystem* customiser, int32_t)
{
    for (int32_t i = 0; i < 8; ++i)
        if (Customiser_IsSlotCharacter(customiser, Player(i)))
            return 1;
    return 0;
}

void Customiser_Update(CustomiserSystem* customiser, float frameTime)
{
    if (!customiser)
        return;
    ForEach<CharacterMenu>(customiser->booths, [&](CharacterMenu* booth) { CharacterMenu_Update(booth, frameTime); });
    // Looks at players 0 and 1 only, while Customiser_AnyPlayerInSlot goes through eight slots.
    const bool active = Customiser_IsSlotCharacter(customiser, Player(0)) ||
                        Customiser_IsSlotCharacter(customiser, Player(1));
    // The level's scripts read whether a player stands in a booth; the handle is cached for the next frame.
    customiser->message = KUBOMessageSys::SetMessageValue(
        KUBOMessageSys::Get(), customiser->world, "CustomiserActive", reinterpret_cast<uintptr_t>(customiser->world),
        active ? 1.0f : 0.0f, static_cast<KUBOMessage*>(customiser->message));
}

void Customiser_Draw(CustomiserSystem* customiser)
{
    if (!customiser)
        return;
    ForEach<CharacterMenu>(customiser->booths, [](CharacterMenu* booth) { CustomiserMenu_Draw(booth, 1.0f, -1); });
    ForEach<CustomiserEditor>(customiser->editors, [](CustomiserEditor* editor) { CustomiserEditor_Draw(editor); });
}

// Gives two points on the booth's camera line. outB is the character's centre projected onto the
// line from cameraA to cameraB: with A (0, 0, 0), B (10, 0, 0) and centre (4, 2, 3), along is 4
// and outB is (4, 0, 0). It is not limited to the stretch between the two, so a centre at x = 12
// gives x = 12. outA is cameraA, or cameraB once the character has an editor. On a return of 0
// both outputs are left untouched.
int32_t Customiser_GetCameraPoints(CustomiserSystem* customiser, float* outA, float* outB,
                                   CharacterInstance* character)
{
    if (!Customiser_IsSlotCharacter(customiser, character))
        return 0;
    // Cannot be null here, as the check above has just found the character in a booth.
    CharacterMenu* booth = BoothHolding(customiser, character);
    const float* a = booth->cameraA;
    const float* b = booth->cameraB;
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    RyVecNormalise(u, u);
    const float* focus = character->centre;
    const float along = (u[0] * focus[0] + u[1] * focus[1] + u[2] * focus[2]) - (u[0] * a[0] + u[1] * a[1] + u[2] * a[2]);
    const float* first = CustomiserEditor_Of(character) ? b : a;
    for (int i = 0; i < 3; ++i) {
        outA[i] = first[i];
        outB[i] = a[i] + u[i] * along;
    }
    return 1;
}

void Customiser_RemoveEditor(CustomiserSystem* customiser, CustomiserEditor* editor)
{
    if (!customiser || !editor)
        return;
    // Unlinked before it is freed, so the list never holds a dead pointer. The caller's pointer is
    // invalid afterwards.
    CMListBase::RemoveItem(&customiser->editors, editor);
    CustomiserEditor_Destroy(editor);
    delete editor;
}

void Customiser_RestoreRecords(WorldInfo* world)
{
    CustomiserSystem* customiser = Customiser_Of(world);
    uint8_t* live = CustomRecords_Live();
    // Only the record bytes go back; characters already in the booths keep their looks until their
    // records are applied again, as Customiser_UpdateSlots does.
    if (customiser && live)
        std::memcpy(live, customiser->snapshot, kAllBytes);
}

void Customiser_CheckForChanges(CustomiserSystem* customiser)
{
    uint8_t* live = CustomRecords_Live();
    if (!customiser || !live)
        return;
    // While any player is still in a booth the records may be half edited, so the comparison waits
    // until all have left.
    for (int32_t i = 0; i < 8; ++i)
        if (Customiser_IsSlotCharacter(customiser, Player(i)))
            return;
    if (std::memcmp(live, customiser->snapshot, kAllBytes) == 0)
        return;
    // Renewing the snapshot before the menu is pushed makes one change ask for one save; otherwise
    // each later call would find the same difference. From here on, a restore returns to these new
    // records.
    std::memcpy(customiser->snapshot, live, kAllBytes);
    Menu_Push(static_cast<uint32_t>(kSaveRequestMenu), -1);
}

void Customiser_UpdateSlots(CustomiserSystem* customiser)
{
    if (!customiser)
        return;
    int32_t n = 0;
    ForEach<CharacterMenu>(customiser->booths, [&](CharacterMenu* booth) {
        for (CustomiserMenuEntry* e = booth->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e)) {
            // Counted before any entry is skipped and carried on across the booths, so the slot
            // number depends on position alone. With nine entries in the first booth, the third
            // entry of the second is slot 12.
            ++n;
            CharListEntry* type = CustomType_FindBySlot(n);
            if (!type)
                continue;
            CustomiserMenuEntry_FindIcon(e, customiser->world);
            if (!e->icon)
                continue;
            CharacterInstance* c = Characters_Find(TypeIndex(type), 0, 0, 0, 0);
            // A player-steered character of the type keeps its place in the entry. One that is not
            // steered is turned into a free party type, if there is one, and a new boxed character
            // takes the entry.
            if (!c || !PlayerControlled(c)) {
                if (c) {
                    const int32_t free = FreePartyIndex();
                    if (free >= 0) {
                        Customiser_RegistryRemove(c);
                        Character_ChangeType(c, Customiser_PartyType(free), -1);
                    }
                }
                c = CreateSlotCharacter(booth, TypeIndex(type), e->icon);
            }
            if (!c)
                continue;
            ApplyRecord(c);
            e->character = c;
        }
    });
    // Runs after all the entries are filled. In each booth the first player-steered character
    // becomes the occupant, and the wheel is turned to its entry.
    ForEach<CharacterMenu>(customiser->booths, [&](CharacterMenu* booth) {
        int32_t index = 0;
        for (CustomiserMenuEntry* e = booth->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e), ++index) {
            CharacterInstance* c = e->character;
            if (!PlayerControlled(c))
                continue;
            booth->occupant = c;
            Customiser_SetSupport(c, e->icon, 1000.0f);
            CustomiserEditor* editor = CustomiserEditor_Create(customiser, c);
            if (editor && editor->state != kEditorWalking)
                CustomiserEditor_Release(editor);
            booth->current = e;
            // Position and target are set alike so that the wheel has no distance left to travel.
            // The spinner's matrix is taken after this.
            booth->position = booth->target = static_cast<float>(index);
            if (booth->spinner) {
                float m[16];
                CustomiserMenu_GetSpinnerMatrix(booth, m);
                booth->spinner->SetMatrix(m);
            }
            break;
        }
    });
    // Tops the party up to three characters that are not custom types: with one present, up to two
    // are created, each of a party type that has no character yet.
    int32_t ordinary = 0;
    for (int32_t i = 0; i < 8; ++i) {
        CharacterInstance* c = Player(i);
        if (c && CustomType_Slot(c->entry) == 0)
            ++ordinary;
    }
    while (ordinary < 3) {
        const int32_t free = FreePartyIndex();
        if (free < 0)
            break;
        float at[3] = {};
        Customiser_PartyStart(free, at);
        // Stopping on failure matters: the type would still be free, so the loop would pick it
        // again without end.
        if (!Customiser_CreateCharacter(Customiser_PartyType(free), at))
            break;
        ++ordinary;
    }
}
