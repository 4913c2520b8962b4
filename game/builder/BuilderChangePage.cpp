// The change page (state 3): the pieces of the targeted piece's category,
// one of which takes the placed piece's place, angles and socket.

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderWheels.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/levels/GameWorld.h"

namespace {

// The option switches and ledges a replaced piece hands on: options the new
// piece lacks are dropped, the others start as the old piece had them.
constexpr int32_t kKeptOptionOrder[4] = {kOptionBlowUp, kOptionBuildIt, kOptionSpellIt, kOptionDigIt};
// Each value has three states: -1 for absent, 0 for off and 1 for on. Absent must differ from off,
// or options the old piece never had would be switched off on the new one.
struct KeptOptions {
    int8_t option[4] = {-1, -1, -1, -1}; // by option kind; -1 the old piece lacks it
    int8_t ledges = -1;
};
// Reads the live gizmo, so it has to run before the old piece is removed.
KeptOptions KeepOptions(GizmoBase* g)
{
    KeptOptions k;
    for (int32_t kind : kKeptOptionOrder)
        if (g->HasOptionPart(kind))
            k.option[kind] = g->GetOption(kind) ? 1 : 0;
    if (g->HasLedges())
        k.ledges = g->GetLedges() ? 1 : 0;
    return k;
}
void RestoreOptions(GizmoBase* g, const KeptOptions& k)
{
    // FlipOption toggles, so it is called only when the two states differ; an option that already
    // matches would otherwise end up reversed.
    for (int32_t kind : kKeptOptionOrder)
        if (k.option[kind] != -1 && g->HasOptionPart(kind) && (g->GetOption(kind) ? 1 : 0) != k.option[kind])
            g->FlipOption(kind);
    if (k.ledges != -1 && g->HasLedges())
        g->SetLedges(k.ledges);
}

void Close(BuilderEditor* b, CharacterInstance* c, int32_t p)
{
    b->menuEntry[p] = nullptr;
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    Builder_Rumble(c, 2);
    Builder_BlendCamera(c, 0.75f);
}

// Back to the action menu on the target, its cursor on the change command.
void Return(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t sound)
{
    // Without a target there is no piece to open a menu on, so the page closes to roaming instead.
    GizmoBase* t = b->targetGizmo[p];
    if (!t) {
        Close(b, c, p);
        return;
    }
    Builder_ReopenPieceMenu(b, w, c, t, sound, kCmdChange);
}

// The socket attached to the gizmo, unlinked (null: none).
GizmoSocket* DetachSocket(WorldInfo* w, GizmoBase* t)
{
    // Two cases: when the gizmo is itself a socket, the result is the socket at the other end of
    // its link; otherwise it is the socket found attached to the gizmo. Its link is cut so that it
    // does not point at a gizmo about to be removed.
    GizmoSocket* socket = dynamic_cast<GizmoSocket*>(t);
    if (socket)
        socket = dynamic_cast<GizmoSocket*>(socket->linked);
    else
        socket = dynamic_cast<GizmoSocket*>(GizmoSocket_FindByObject(w, t));
    if (socket)
        socket->linked = nullptr;
    return socket;
}

} // namespace

int32_t Builder_CategoryPieces(BuilderEditor* b, WorldInfo* w, int32_t category, BuilderPiece** out, int32_t capacity)
{
    int32_t n = 0;
    // Keeps the order of the world's piece list, which pageCursor indexes. Pieces without a
    // palette node are left out, and entries past the capacity are dropped.
    for (BuilderPiece* piece = w ? w->builderPieces : nullptr; piece && n < capacity; piece = piece->next)
        if (piece->category == category && piece->templateGizmo && Builder_TemplateNode(b, piece->templateGizmo))
            out[n++] = piece;
    return n;
}

int32_t Builder_ChangePageUpdate(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    if (!w)
        w = gCurrentWorld;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_BACK");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_SELECT");
    GizmoBase* t = b->targetGizmo[p];
    // The stored piece is preferred, and the look-up serves only when none was stored.
    BuilderPiece* r = t ? (b->targetPiece[p] ? b->targetPiece[p] : Builder_FindPiece(b, t, w)) : nullptr;
    if (!t || !r || !t->manager) {
        Close(b, c, p);
        return 0;
    }
    const uint32_t pressed = Builder_PadPressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        Return(b, w, c, p, 70);
        return 0;
    }
    BuilderPiece* list[kBuilderListCapacity];
    const int32_t n = Builder_CategoryPieces(b, w, r->category, list, kBuilderListCapacity);
    if (n == 0) {
        Return(b, w, c, p, 70);
        return 0;
    }
    // The cursor may come from a longer list: with 3 pieces a cursor of 5 becomes 2, and a
    // negative one becomes 0.
    if (b->pageCursor[p] < 0 || b->pageCursor[p] >= n)
        b->pageCursor[p] = b->pageCursor[p] < 0 ? 0 : n - 1;
    BuilderPiece* chosen = list[b->pageCursor[p]];
    if (!b->tutorialActive)
        b->hintText[p] = chosen->hintText;
    // Without the accept button the call only moves the cursor. The hint was set above, so it
    // follows the move on the next call.
    if (!(pressed & gBuilderButtonMasks[3])) {
        if (Builder_PageNavigate(b, c, p, n)) {
            Builder_Sound(68);
            Builder_Rumble(c, 1);
        }
        return 0;
    }
    void* node = Builder_TemplateNode(b, chosen->templateGizmo);
    if (!node) {
        Builder_Rumble(c, 2);
        return 0;
    }
    // Compares root templates, so choosing the kind already placed leaves the gizmo alone and goes
    // back to the menu with 0.
    if (node == Builder_TemplateNode(b, GizmoBase::GetRootTemplate(t))) {
        Builder_Sound(69);
        Builder_Rumble(c, 2);
        Return(b, w, c, p, 69);
        return 0;
    }
    // The socket, pivot, angles and options are all taken from the old gizmo here, because it
    // cannot be read after the removal below.
    GizmoSocket* socket = DetachSocket(w, t);
    float pivot[3];
    Builder_GetPivot(b, t, pivot);
    const uint16_t ax = t->angleX, ay = t->angleY, az = t->AngleZ();
    const KeptOptions kept = KeepOptions(t);
    // The player's references are dropped before the gizmo goes, so the slot does not keep
    // pointing at it.
    b->targetGizmo[p] = nullptr;
    b->targetPiece[p] = nullptr;
    Builder_RemoveGizmo(b, w, t);
    Builder_ForgetGizmo(b, w, socket);
    GizmoBase* templateGizmo = chosen->templateGizmo;
    GizmoBase* g = templateGizmo->manager
                       ? GizmoManager::InstanceGizmo(templateGizmo->manager, w, templateGizmo, pivot, ax, ay, az, -1, 0,
                                                     0, 0)
                       : nullptr;
    // The old piece is already gone at this point, so the answer is 1 although no new one took its
    // place.
    if (!g) {
        Builder_Rumble(c, 2);
        Close(b, c, p);
        return 1;
    }
    // A class the manager has already set is kept; the template's class only fills a gap.
    if (!g->builderClass)
        g->builderClass = templateGizmo->builderClass;
    // The pivot served as the creation position above; this call puts the new piece's own pivot on
    // that point.
    Builder_SetPivot(b, g, pivot);
    Builder_RefreshPiece(b, g, w, 1, 0);
    RestoreOptions(g, kept);
    g->Reset(w);
    b->targetGizmo[p] = b->hoverGizmo[p] = g;
    b->targetPiece[p] = Builder_FindPiece(b, g, w);
    // The detached socket now takes the new gizmo as its partner, and the links are rebuilt once
    // it points there.
    if (socket) {
        socket->linked = g;
        GizmoSocket_RelinkAll(w);
    }
    Builder_Rumble(c, 2);
    Return(b, w, c, p, 69);
    return 1;
}
