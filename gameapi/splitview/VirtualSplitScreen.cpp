/*
 * Keeps the table of split-screen players and the views they look through, and starts the split
 * and join transitions. Most queries go from a player to its slot and from the slot to a view
 * record, and a broken link on the way gives null or a default instead of an error. The slots
 * array serves two purposes: player, sort key and view belong to slot k, but playerSlot belongs to
 * player k, so code that moves slots must treat them apart. View indices count only below
 * viewCount, which SetMode sets. The transition starters just record the target, direction and
 * state for later steps.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

// Copied whole into a block's savedCamera when a transition starts, so the two arrays must keep
// the same size.
float gSplitScreenCameraBlock[8] = {};
int32_t gSplitScreenCurrentPlayer = 0;

namespace {

void SetOrigin(float* p)
{
    p[0] = p[1] = p[2] = 0.0f;
    p[3] = 1.0f;
}

// Checked against the array size as well as viewCount, so a larger viewCount cannot lead past the
// four records.
bool ValidView(const VirtualSplitScreen* s, int8_t view)
{
    return view >= 0 && view < s->viewCount && view < kSplitViews;
}

bool ValidSlot(const VirtualSplitScreen* s, int32_t slot)
{
    return slot >= 0 && slot < kSplitSlots && slot < s->activeSlots;
}

bool ValidPlayer(int32_t player)
{
    return player >= 0 && player < kSplitSlots;
}

// Does not ask whether the slot is active: an emptied slot holds view -1 and so gives null by
// itself.
const SplitScreenView* ViewOfSlot(const VirtualSplitScreen* s, int32_t slot)
{
    if (slot < 0 || slot >= kSplitSlots) return nullptr;
    const int8_t v = s->slots[slot].view;
    return ValidView(s, v) ? &s->views[v] : nullptr;
}

// Shares the const lookup; the cast only gives back the write access the caller already had to the
// block.
SplitScreenView* ViewOfSlot(VirtualSplitScreen* s, int32_t slot)
{
    return const_cast<SplitScreenView*>(ViewOfSlot(const_cast<const VirtualSplitScreen*>(s), slot));
}

SplitScreenView* ViewOfPlayer(VirtualSplitScreen* s, int32_t player)
{
    return ViewOfSlot(s, VirtualSplitScreen_GetPlayerSlot(s, player));
}

// Frees the record for the next added player. An index at or above viewCount is ignored, so
// viewCount must still cover the view when this is called.
void ClearViewFlags(VirtualSplitScreen* s, int8_t view)
{
    if (!ValidView(s, view)) return;
    s->views[view].inUse = 0;
    s->views[view].flag2 = 0;
}

// The mark for no player, 0xFF, lies above the 32 entries and is skipped, so empty slots can be
// passed in.
void SetPlayerSlot(VirtualSplitScreen* s, uint8_t player, int32_t slot)
{
    if (player < kSplitSlots) s->slots[player].playerSlot = static_cast<int16_t>(slot);
}

// Screen split with a transition allowed: two slots, a splitting mode, and
// a non-zero weight on one of the first two views.
bool SplitForTransition(const VirtualSplitScreen* s)
{
    return VirtualSplitScreen_IsSplit(s) != 0;
}

// Resets just the matrices, the block and the first word. Position, split weight, camera and
// controller keep what the record held before.
void TakeView(SplitScreenView& v)
{
    v.inUse = 1;
    RyMtxSetIdentity(v.matrix);
    RyMtxSetIdentity(v.projection);
    std::memset(v.block, 0, sizeof v.block);
    v.words[0] = 0;
}

// Points from the midpoint of the first two slots' views towards the given view, level with the
// ground. With views at x = 0 and x = 10 and equal z, the midpoint is 5 and the view at 10 gets
// (1, 0, 0). If either view is missing, the world origin stands in for the midpoint.
void StartDirection(VirtualSplitScreen* s, SplitScreenView* view)
{
    const SplitScreenView* a = ViewOfSlot(s, 0);
    const SplitScreenView* b = ViewOfSlot(s, 1);
    float cx = 0.0f, cz = 0.0f;
    if (a && b) {
        cx = 0.5f * (a->position[0] + b->position[0]);
        cz = 0.5f * (a->position[2] + b->position[2]);
    }
    float d[3] = {view->position[0] - cx, 0.0f, view->position[2] - cz};
    const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // A view exactly on the midpoint has no direction; the vector stays zero rather than being
    // divided by zero.
    if (len > 0.0f) {
        d[0] /= len;
        d[2] /= len;
    }
    s->direction[0] = d[0];
    s->direction[1] = 0.0f;
    s->direction[2] = d[2];
    s->direction[3] = 1.0f;
    view->splitWeight = 1.0f;
    std::memcpy(s->savedCamera, gSplitScreenCameraBlock, sizeof s->savedCamera);
}

} // namespace

// Leaves the record marked in use and looking through the render core's current camera, so that
// camera should be set up before this runs.
void VirtualSplitScreen_InitView(SplitScreenView* view)
{
    if (!view) return;
    *view = SplitScreenView{};
    SetOrigin(view->point);
    view->factors[0] = view->factors[1] = view->factors[2] = 0.75f;
    SetOrigin(view->target);
    SetOrigin(view->drawnPoint);
    SetOrigin(view->transitionPoint);
    RyMtxSetIdentity(view->matrix);
    RyMtxSetIdentity(view->projection);
    view->inUse = 1;
    view->engineView = kSplitNoEngineView;
    view->camera = ryFrameState.currentCamera;
}

void VirtualSplitScreen_Init(VirtualSplitScreen* s)
{
    *s = VirtualSplitScreen{};
    // The initialiser marks a record in use; the block's records start free so
    // that added players can take them.
    for (SplitScreenView& v : s->views) {
        VirtualSplitScreen_InitView(&v);
        v.inUse = 0;
    }
    // Zero is a real player, view and slot number, so the empty marks have to be written out after
    // the block is cleared.
    for (SplitScreenSlot& slot : s->slots) {
        slot.player = kSplitNoPlayer;
        slot.sortKey = kSplitNoPlayer;
        slot.view = -1;
        slot.playerSlot = kSplitNoSlot;
    }
    RyMtxSetIdentity(s->viewMatrices[0]);
    RyMtxSetIdentity(s->viewMatrices[1]);
}

// Looks at slots 0 and 1 only, and one weighted view is enough. A NaN weight counts as split.
int32_t VirtualSplitScreen_IsSplit(const VirtualSplitScreen* s)
{
    if (s->activeSlots != 2 || s->mode == kSplitModeNoSplit) return 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const SplitScreenView* v = ViewOfSlot(s, slot);
        if (v && (v->splitWeight != 0.0f || std::isnan(v->splitWeight))) return 1;
    }
    return 0;
}

// Gives -1 both for a player number out of range and for a player without a slot; the view lookups
// accept that value and return null.
int32_t VirtualSplitScreen_GetPlayerSlot(const VirtualSplitScreen* s, int32_t player)
{
    return ValidPlayer(player) ? s->slots[player].playerSlot : -1;
}

SplitScreenView* VirtualSplitScreen_GetSlotView(VirtualSplitScreen* s, int32_t slot)
{
    return ViewOfSlot(s, slot);
}

// Without a view for the player nothing is written, so out keeps what the caller put there.
void VirtualSplitScreen_ProjectToPlayerView(VirtualSplitScreen* s, int32_t player, const float* point, float* out)
{
    const SplitScreenView* v = ViewOfPlayer(s, player);
    if (!v || !point || !out) return;
    RyVecTransformProject(out, point, v->projection);
}

// Empties the slots but keeps the mode, viewCount and the contents of the view records.
void VirtualSplitScreen_Reset(VirtualSplitScreen* s)
{
    s->activeSlots = 0;
    s->playerBase = 0;
    s->afterTurn = 0;
    s->transitionState = 0;
    s->word0 = 0;
    s->words[2] = 0;
    for (SplitScreenSlot& slot : s->slots) {
        slot.player = kSplitNoPlayer;
        slot.sortKey = kSplitNoPlayer;
        slot.playerSlot = kSplitNoSlot;
        // Must come before the view index is overwritten, or the record would stay marked in use
        // and could not be taken again.
        ClearViewFlags(s, slot.view);
        slot.view = -1;
    }
}

// Puts the player in the first slot after the active ones and returns the new number of active
// slots: 1 for the first player, 2 for the second. A bad player number or a full table returns the
// count unchanged, while the mode without split returns the player number itself.
int32_t VirtualSplitScreen_AddPlayer(VirtualSplitScreen* s, int32_t player, uint8_t sortKey, int32_t keepSorted)
{
    if (s->mode == kSplitModeNoSplit) return player;
    if (!ValidPlayer(player) || s->activeSlots >= kSplitSlots) return s->activeSlots;
    const int32_t slot = s->activeSlots;
    s->slots[player].playerSlot = static_cast<int16_t>(slot);
    // The search covers all four records whatever viewCount is. When none is free the player still
    // gets a slot, with view -1.
    int8_t view = -1;
    for (int8_t i = 0; i < kSplitViews; ++i)
        if (!s->views[i].inUse) {
            view = i;
            break;
        }
    if (view >= 0) TakeView(s->views[view]);
    SplitScreenSlot& e = s->slots[slot];
    e.player = static_cast<uint8_t>(player);
    e.sortKey = sortKey;
    e.view = view;
    ++s->activeSlots;
    // A bubble sort over the active slots. With keys 5 and then 2, the second player moves to slot
    // 0 and the first to slot 1.
    if (keepSorted) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (int32_t k = 1; k < s->activeSlots; ++k) {
                SplitScreenSlot& a = s->slots[k - 1];
                SplitScreenSlot& b = s->slots[k];
                // Compared as signed bytes, so 0xF0 is -16 and sorts before 0. Equal keys are not
                // swapped, which keeps their order of arrival and lets the loop end.
                if (static_cast<int8_t>(b.sortKey) >= static_cast<int8_t>(a.sortKey)) continue;
                std::swap(a.player, b.player);
                std::swap(a.sortKey, b.sortKey);
                std::swap(a.view, b.view);
                // The playerSlot fields were not swapped, since they are indexed by player; they
                // are rewritten to follow the two players that moved.
                SetPlayerSlot(s, a.player, k - 1);
                SetPlayerSlot(s, b.player, k);
                swapped = true;
            }
        }
    }
    return s->activeSlots;
}

// Frees the player's view and closes the gap. Removing slot 0 of three moves slots 1 and 2 down to
// 0 and 1 and leaves slot 2 empty, so the active slots stay contiguous.
void VirtualSplitScreen_RemovePlayer(VirtualSplitScreen* s, int32_t player)
{
    if (s->mode == kSplitModeNoSplit && s->activeSlots == 0) return;
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, player);
    if (!ValidSlot(s, slot)) return;
    s->slots[player].playerSlot = kSplitNoSlot;
    SplitScreenSlot& e = s->slots[slot];
    ClearViewFlags(s, e.view);
    e.player = kSplitNoPlayer;
    e.sortKey = kSplitNoPlayer;
    e.view = -1;
    // Lowered before the loop, so that k + 1 ends on the old last slot and does not run past it.
    --s->activeSlots;
    for (int32_t k = slot; k < s->activeSlots; ++k) {
        SplitScreenSlot& to = s->slots[k];
        SplitScreenSlot& from = s->slots[k + 1];
        to.player = from.player;
        to.sortKey = from.sortKey;
        to.view = from.view;
        SetPlayerSlot(s, to.player, k);
        from.player = kSplitNoPlayer;
        from.sortKey = kSplitNoPlayer;
        from.view = -1;
    }
}

// Setting the mode already held does nothing at all, not even to viewCount. Modes 0 to 2 give two
// views; the mode without split also removes the players numbered below playerCount.
void VirtualSplitScreen_SetMode(VirtualSplitScreen* s, int32_t mode, int32_t playerCount)
{
    if (mode == s->mode) return;
    s->mode = mode;
    if (mode < 0) return;
    if (mode <= 2) {
        s->viewCount = 2;
    } else if (mode == kSplitModeNoSplit) {
        for (int32_t p = 0; p < playerCount && p < kSplitSlots; ++p)
            if (VirtualSplitScreen_GetPlayerSlot(s, p) >= 0) {
                // Removal is refused in mode 3 only once no slot is left.
                VirtualSplitScreen_RemovePlayer(s, p);
            }
        // Only after the removals: freeing a view needs its index to be below viewCount, so an
        // earlier zero would leave the records marked in use.
        s->viewCount = 0;
        s->word5 = 0;
    }
}

int32_t VirtualSplitScreen_GetSlotPlayer(const VirtualSplitScreen* s, int32_t slot)
{
    if (!ValidSlot(s, slot)) return -1;
    const uint8_t p = s->slots[slot].player;
    return p == kSplitNoPlayer ? -1 : p;
}

// With current player 5 and base 4 this asks for slot 1; a difference outside the active slots
// gives -1.
int32_t VirtualSplitScreen_GetCurrentPlayer(const VirtualSplitScreen* s)
{
    return VirtualSplitScreen_GetSlotPlayer(s, gSplitScreenCurrentPlayer - s->playerBase);
}

// Turns matter only in mode 2 with two active slots; otherwise it is always the current player's
// turn.
int32_t VirtualSplitScreen_IsCurrentPlayersTurn(const VirtualSplitScreen* s)
{
    if (s->mode != 2 || s->activeSlots != 2) return 1;
    return gSplitScreenCurrentPlayer == s->turnPlayer;
}

// If two views share a controller, the one in the lower slot wins.
SplitScreenView* VirtualSplitScreen_FindViewByPad(VirtualSplitScreen* s, int32_t pad)
{
    for (int32_t slot = 0; slot < s->activeSlots && slot < kSplitSlots; ++slot) {
        SplitScreenView* v = ViewOfSlot(s, slot);
        if (v && v->controller == pad) return v;
    }
    return nullptr;
}

// Returns 0 when no view has the pad, the same answer as for player 0, so a caller that must tell
// them apart can use FindViewByPad, which returns null.
int32_t VirtualSplitScreen_FindPlayerByPad(const VirtualSplitScreen* s, int32_t pad)
{
    for (int32_t slot = 0; slot < s->activeSlots && slot < kSplitSlots; ++slot) {
        const SplitScreenView* v = ViewOfSlot(s, slot);
        if (v && v->controller == pad) {
            const uint8_t p = s->slots[slot].player;
            return p == kSplitNoPlayer ? 0 : p;
        }
    }
    return 0;
}

int32_t VirtualSplitScreen_GetPadOfPlayer(const VirtualSplitScreen* s, int32_t player)
{
    const SplitScreenView* v = ViewOfSlot(s, VirtualSplitScreen_GetPlayerSlot(s, player));
    return v ? v->controller : (s->playerBase & 0xFF);
}

void VirtualSplitScreen_TransformToView(VirtualSplitScreen* s, int32_t player, const float* point, float* out)
{
    const SplitScreenView* v = ViewOfPlayer(s, player);
    if (!v || !point || !out) return;
    RyVecMtxMul4(out, point, v->projection);
}

// While split, one view that sees the sphere settles the answer as 0. While whole, the player
// number is not looked at.
int32_t VirtualSplitScreen_IsSphereOffScreen(VirtualSplitScreen* s, int32_t player, const float* centre, float radius,
                                             const float* world)
{
    if (!VirtualSplitScreen_IsSplit(s))
        return RyViewCullSphere(&ryFrameState.currentCamera, centre, radius, world) ? 1 : 0;
    // A player without a slot gets -1 here, which matches no slot, so the sphere is reported off
    // screen.
    const int32_t only = player >= 0 ? VirtualSplitScreen_GetPlayerSlot(s, player) : -1;
    for (int32_t slot = 0; slot < s->activeSlots && slot < kSplitSlots; ++slot) {
        if (player >= 0 && slot != only) continue;
        const SplitScreenView* v = ViewOfSlot(s, slot);
        if (v && !RyViewCullSphere(&v->camera, centre, radius, world)) return 0;
    }
    return 1;
}

// The loop does not stop at a player who is not ready, and the first ready one is told to act even
// then: with the first ready and the second not, the first acts and the result is 0. A null entry
// counts as not ready.
int32_t VirtualSplitScreen_AllPlayersReady(VirtualSplitScreen* s, SplitScreenPlayer* const* players)
{
    if (s->activeSlots != 2 || !players) return 0;
    bool all = true;
    bool told = false;
    for (int32_t i = 0; i < s->viewCount && i < kSplitViews; ++i) {
        SplitScreenPlayer* p = players[i];
        if (!p || !p->IsReady()) {
            all = false;
            continue;
        }
        if (!told) {
            p->Act();
            told = true;
        }
    }
    return all ? 1 : 0;
}

int32_t VirtualSplitScreen_IsSplitting(const VirtualSplitScreen* s)
{
    return s->transitionState == kSplitStateSplitting;
}

int32_t VirtualSplitScreen_IsJoining(const VirtualSplitScreen* s)
{
    return s->transitionState == kSplitStateJoining;
}

// Starts bringing the given slot's view towards the other slot's player. It changes nothing unless
// the screen is split and the slot has a view.
void VirtualSplitScreen_BeginJoin(VirtualSplitScreen* s, int32_t slot, int32_t a, int32_t b,
                                  SplitScreenCharacter* const* characters)
{
    if (!SplitForTransition(s) || slot < 0 || slot > 1) return;
    SplitScreenView* view = ViewOfSlot(s, slot);
    if (!view) return;
    const int32_t other = VirtualSplitScreen_GetSlotPlayer(s, 1 - slot);
    // Stays the target if the other player is not 0 or 1 or has no character, so the join then
    // heads for the world origin.
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (characters && (other == 0 || other == 1) && characters[other]) characters[other]->GetPosition(p);
    s->target[0] = p[0];
    s->target[1] = p[1];
    s->target[2] = p[2];
    s->target[3] = 1.0f;
    s->transitionSlot = slot;
    StartDirection(s, view);
    s->transitionState = kSplitStateJoining;
    // A join raises both flags, where a split raises only the second.
    s->flags[0] = s->flags[1] = 1;
    s->joinParams[0] = a;
    s->joinParams[1] = b;
}

// Like a join it needs a screen that already counts as split, so one of the first two views must
// have a weight beforehand.
void VirtualSplitScreen_BeginSplit(VirtualSplitScreen* s, const float* target, int32_t player)
{
    if (!SplitForTransition(s) || !target) return;
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, player);
    SplitScreenView* view = ViewOfSlot(s, slot);
    // Slot -1 is already excluded by the null view; slots above 1 are refused because the other
    // side is found as 1 - slot.
    if (!view || slot > 1) return;
    s->target[0] = target[0];
    s->target[1] = target[1];
    s->target[2] = target[2];
    s->target[3] = 1.0f;
    s->transitionSlot = slot;
    StartDirection(s, view);
    s->transitionState = kSplitStateSplitting;
    s->flags[1] = 1;
    // StartDirection gave this player's view full weight; the other view gets the same so that
    // both sides count as split.
    if (SplitScreenView* otherView = ViewOfSlot(s, 1 - slot)) otherView->splitWeight = 1.0f;
}

// The start-up fills the framework's camera slots; there is one framework.
RYCAMERA* GameFramework_GetViewCamera(GameFramework*, int32_t view)
{
    if (view < 0 || view >= kFrameworkViewCameras)
        return nullptr;
    return gGameFrameworkStartUpState.cameras[view];
}

void GameFramework_SetViewCamera(GameFramework*, RYCAMERA* camera, int32_t release, int32_t view)
{
    if (view < 0 || view >= kFrameworkViewCameras)
        return;
    // A reference, so the assignment below changes the framework's own entry. The old camera is
    // given back before it is overwritten, and setting the same camera again skips that, since it
    // would otherwise be in the pool and in use at once.
    RYCAMERA*& slot = gGameFrameworkStartUpState.cameras[view];
    // The pool ignores a camera that is not one of its records.
    if (release && slot && slot != camera)
        RyCameraPoolGive(&ryCameraPool, slot);
    slot = camera;
}
