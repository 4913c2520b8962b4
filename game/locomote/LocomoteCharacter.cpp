/*
 * Lets a character levitate pieces of locomote constructions, from choosing a piece to letting it
 * go. Character_LocomoteStep copies the character's action, use record, pad, position and facing
 * into a LocomoteCaster view, runs Character_UpdateLocomote on it, and writes the carried piece
 * and hold timer back while the action runs. The update either continues a running levitation or
 * looks for a piece by distance and facing and begins one. The character's action block decides
 * which piece is carried; the views in gCasters hold what must outlast a frame. Step and update do
 * nothing while the locomote action id is negative.
 */
#include "game/locomote/LocomoteCharacter.h"
#include "game/characters/CharacterQueries.h"
#include "game/locomote/LocomoteBodies.h"

#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/extras/Extras.h"
#include "game/app/GameFlow.h"
#include "game/levels/GameSwitches.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/characters/GroundProbe.h"

#include "game/basics/GameAngles.h"
#include "game/chartypes/CharList.h"
#include "game/controls/GamePads.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

// Holds the action ids, the forced animation and the frame time read below; a negative
// locomoteAction means that levitation is not available.
LocomoteCasterHooks gLocomoteCaster{};

namespace {
LocomoteCasterHooks& C() { return gLocomoteCaster; }

// Gives null for a null caster too, so the wrappers below answer false or do nothing without a
// character.
CharacterInstance* Of(LocomoteCaster* c) { return c ? static_cast<CharacterInstance*>(c->character) : nullptr; }

// The character side, on the caster's own character record.
bool ActionAllowsUse(LocomoteCaster* c) { return Of(c) && Character_ActionAllowsUse(Of(c)) != 0; }
bool IsUsingObject(LocomoteCaster* c, int32_t action) { return Of(c) && Character_IsUsingObject(Of(c), action) != 0; }
bool NotUsingGizmo(LocomoteCaster* c) { return Of(c) && Character_NotUsingGizmo(Of(c)) != 0; }
void CheckUseReach(LocomoteCaster* c, int32_t kind, GizmoLocomote* g, int32_t slot)
{
    if (Of(c) && g)
        Character_CheckUseReach(Of(c), kind, static_cast<GizmoBase*>(g), 0, slot);
}
// The view follows the character's action.
void SetAction(LocomoteCaster* c, int32_t action)
{
    if (CharacterInstance* ch = Of(c)) {
        Character_SetAction(&ch->typeBlock.action, static_cast<int16_t>(action));
        // The id is read back from the block instead of being copied from the argument, so the
        // view shows what the block really holds after the call.
        c->actionId = ch->typeBlock.action.id;
    }
}
void CameraBlend(LocomoteCaster* c, float time, float delay)
{
    if (GameCamera* camera = Of(c) ? GameCam_ForCharacter(Of(c)) : nullptr)
        GameCam_StartBlend(camera, time, delay, 1);
}
bool HasActionAnim(LocomoteCaster* c)
{
    const CharacterInstance* ch = Of(c);
    return ch && ch->record && CharDef_HasAnim(ch->record, ch->typeBlock.action.animation) != 0;
}
bool ActionAnimPlaying(LocomoteCaster* c)
{
    CharacterInstance* ch = Of(c);
    return ch && CharAnim_GetFramePtr(&ch->animation, ch->typeBlock.action.animation, 1, 1) != nullptr;
}
// A world point on the character's player view (the split view when the screen is split): x, y and depth
// after the divide, so w is 1; false when it cannot be projected.
bool Project(LocomoteCaster* c, const float* point, float* out)
{
    if (!Of(c) || !Player_ProjectToScreen(Of(c), point, out, nullptr))
        return false;
    out[3] = 1.0f;
    return true;
}
// The game's locomote interface: without it nobody levitates pieces.
bool LocomotePermission(LocomoteCaster* c)
{
    return gLocomoteInterface && Of(c) && gLocomoteInterface->CanLevitate(Of(c)) != 0;
}

// Compared with a dot product of unit vectors, so it acts as a cosine and not as an angle: about
// 0.26 admits pieces up to roughly 75 degrees to either side of the facing axis.
constexpr float kFacing = 0.2617994f;
constexpr float kNormalSpeed = 300.0f, kBoostSpeed = 600.0f, kAcceleration = 20.0f;
constexpr uint32_t kBoostExtra = 0x800000u;
float gLiftRamp = 0.0f; // shared by all characters

bool Boosted() { return (Extras_MaskFlags(kBoostExtra, 0) & kBoostExtra) != 0; }

GizmoLocomoteManager* ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    return sys && gGizmoLocomoteType >= 0
               ? dynamic_cast<GizmoLocomoteManager*>(GizmoSys_GetManager(sys, gGizmoLocomoteType))
               : nullptr;
}

// A null manager visits nothing, and the cast skips gizmos of other types. The callback cannot
// stop the walk, so a caller that wants the first match has to guard against later ones itself.
template <class F> void ForEach(GizmoLocomoteManager* m, F f)
{
    if (!m)
        return;
    for (GizmoBase* b = m->gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            f(g);
}

GizmoLocomote* OwnerOf(GizmoLocomoteManager* m, const LocomotePiece* piece)
{
    GizmoLocomote* found = nullptr;
    ForEach(m, [&](GizmoLocomote* g) {
        // The test of found keeps the first owner while the walk runs on to the end of the list.
        if (!found && GizmoLocomote_GetPieceIndex(g, piece) >= 0)
            found = g;
    });
    return found;
}

// Decides whether a piece may be picked up at all; both the search for a construction and the
// choice of a piece use it, so the two agree on the candidates.
bool Choosable(GizmoLocomote* g, LocomoteCaster* c, const LocomotePiece* p)
{
    if (p->state == kLocoCorrected || p->state == kLocoRespawn || p->state == kLocoRespawnWait)
        return false;
    if (p->state == kLocoPlugged && !(g->options & LOCO_PLUGGED_STAY_ACTIVE))
        return false;
    // A piece without a special also gets -1 and is refused by the next test.
    const int32_t engine = p->special ? LocomoteSpecial_EngineObject(p->special) : -1;
    if (engine == -1)
        return false; // its engine object is switched off
    // Without LOCO_ANY_PIECE_AGAIN, the piece whose engine object the caster remembers as its last
    // is refused: with lastEngineObject 7, a piece with engine object 7 is passed over and one
    // with 8 is taken.
    return (g->options & LOCO_ANY_PIECE_AGAIN) || engine != c->lastEngineObject;
}

// The facing score of a piece: the dot product of the facing axis with the horizontal direction to it.
float Facing(LocomoteCaster* c, const LocomotePiece* p)
{
    float m[16];
    LocomotePart_Matrix(p, m);
    // Elements 12 and 14 are the x and z of the part's translation; height plays no role in the
    // score.
    float d[2] = {m[12] - c->position[0], m[14] - c->position[2]};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    // A piece straight above or below has no horizontal direction. Its zero vector is left as it
    // is, which avoids a division by zero and scores 0, below kFacing. Otherwise, facing along +z,
    // a piece 3 to the side and 4 ahead has length 5 and scores 0.8.
    if (l > 0.0f) {
        d[0] /= l;
        d[1] /= l;
    }
    return d[0] * c->facing[0] + d[1] * c->facing[2];
}

uint32_t LevitateButton(LocomoteCaster* c)
{
    // Worked out anew on each update, because the second condition depends on whether the
    // levitation is already running.
    const bool alternative =
        gLocomoteHighlight.reachTest &&
        (gGameSwitches.controlSetting == 0 ||
         (c->actionId == C().locomoteAction && (c->behaviourFlags & 0x10)));
    return alternative ? kLocomoteAltButton : kLocomoteButton;
}

void EndNow(LocomoteCaster* c)
{
    SetAction(c, -1);
    // Forced in the view whatever the block reports, so later tests in the same update see the
    // levitation as over.
    c->actionId = -1;
    CameraBlend(c, 0.75f, 0.0f);
    // No levitation controller is given, so there is none to stop.
}
} // namespace

// Picks the piece that the character faces most squarely, or null when none reaches the kFacing
// threshold.
LocomotePiece* GizmoLocomote_ChoosePiece(GizmoLocomote* g, LocomoteCaster* c)
{
    if (!g || !c)
        return nullptr;
    LocomotePiece* best = nullptr;
    float bestDot = kFacing;
    for (const auto& p : g->pieces) {
        if (!Choosable(g, c, p.get()))
            continue;
        const float dot = Facing(c, p.get());
        // The first piece may lie exactly on the threshold, but a later one must score strictly
        // higher, so ties stay with the earlier piece: scores of 0.5, 0.9 and 0.9 choose the
        // second.
        if (dot >= bestDot && (!best || dot > bestDot)) {
            best = p.get();
            bestDot = dot;
        }
    }
    return best;
}

// Returns the construction with the best faced piece, not the piece itself; ChoosePiece then finds
// it with the same tests and scores.
GizmoLocomote* GizmoLocomoteManager_FindForCharacter(GizmoLocomoteManager* m, LocomoteCaster* c)
{
    if (!m || !c)
        return nullptr;
    GizmoLocomote* best = nullptr;
    float bestDot = kFacing;
    bool found = false;
    ForEach(m, [&](GizmoLocomote* g) {
        if (!g->IsOn())
            return;
        float use[3];
        GizmoLocomote_GetUsePoint(g, use);
        const float dx = use[0] - c->position[0], dz = use[2] - c->position[2];
        // The character must stand between 0 and useHeight above the use point. With the point at
        // height 2 and a useHeight of 1.5, a character at 3 passes and one at 1 gives -1 and
        // fails. Together with the horizontal radius this makes an upright cylinder.
        const float below = c->position[1] - use[1];
        if (dx * dx + dz * dz > g->useRadius * g->useRadius || below < 0.0f || below > g->useHeight)
            return;
        for (const auto& p : g->pieces) {
            if (!Choosable(g, c, p.get()))
                continue;
            const float dot = Facing(c, p.get());
            if (dot >= bestDot && (!found || dot > bestDot)) {
                best = g;
                bestDot = dot;
                found = true;
            }
        }
    });
    return best;
}

// Puts the caster into the levitate action with the piece as its load and resets the
// construction's lift state. All checks come before the first write, so a refused call changes
// nothing.
void Character_BeginLocomote(GizmoLocomoteManager* m, LocomoteCaster* c, GizmoLocomote* g, LocomotePiece* piece,
                             int32_t reach, int32_t, float* start)
{
    if (!c || !g || !piece)
        return;
    const int32_t index = GizmoLocomote_GetPieceIndex(g, piece);
    if (index < 0)
        return;
    gLiftRamp = 0.0f;
    // Set ahead of SetAction, which updates the id only when there is a character to read it from.
    c->actionId = C().locomoteAction;
    SetAction(c, C().locomoteAction);
    c->actionFloat = 0.1f;
    c->carried = piece;
    // A part without a body keeps the body and mass that the piece already had.
    if (Entity* body = LocomotePart_Body(piece)) {
        piece->body = body;
        piece->mass = LocomoteBody_Mass(body);
    }
    c->reach = static_cast<uint8_t>(reach ? 1 : 0);
    if (reach || gLocomoteHighlight.reachTest)
        CheckUseReach(c, kLocomoteUseKind, g, index);
    float frame[16];
    GizmoLocomote_GetConstructionFrame(g, frame);
    CameraBlend(c, 0.75f, 0.0f);
    // An Idle piece, or a Clicked one resting on something with nothing above, starts 0.1 higher.
    float m4[16];
    LocomotePart_Matrix(piece, m4);
    float at[3] = {m4[12], m4[13], m4[14]};
    LocomotePart* list[8];
    LocomotePart *below[8], *above[8];
    int32_t nb = 0, na = 0;
    // At most eight joined neighbours are fetched, which is also the size of the below and above
    // lists.
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, piece, list, 8, 0);
    GizmoLocomote_SplitNeighbours(g, piece, n, list, &nb, below, &na, above);
    // The raised height goes only into the point handed back through start; the piece itself is
    // not moved here. A Clicked piece at height 5 with one part below and none above reports 5.1.
    if (piece->state == kLocoIdle || (piece->state == kLocoClicked && nb > 0 && na == 0))
        at[1] += 0.1f;
    for (int32_t i = 0; i < 16; ++i)
        g->constructionFrame[i] = frame[i];
    g->liftMode = 0;
    g->carryOffset[0] = g->carryOffset[1] = g->carryOffset[2] = 0.1f;
    g->liftHeight = 0.0f;
    g->frameBounds[0] = g->boundsHalfWidth;
    g->frameBounds[1] = g->boundsHalfDepth;
    g->frameBounds[2] = g->boundsHeight;
    // No levitation controller is given to start at the piece; the piece follows none.
    g->liftHeight = (g->options & LOCO_HIGH_LIFT) ? 1.9f : 0.0f;
    if (start)
        for (int32_t k = 0; k < 3; ++k)
            start[k] = at[k];
    // Comes last because it may replace the liftMode reset above with the mode from the
    // construction's file.
    LocomotePiece_StartLevitate(m, c, piece);
}

// Runs at the start and again on later updates while the use record still names the carried
// piece's construction, so whatever is added here must bear being repeated.
void LocomotePiece_StartLevitate(GizmoLocomoteManager* m, LocomoteCaster* c, LocomotePiece* piece)
{
    GizmoLocomote* g = OwnerOf(m, piece);
    if (!g || !c)
        return;
    // Any other file mode leaves liftMode alone, which right after a start means 0.
    if (g->fileLiftMode == 0 || g->fileLiftMode == 1)
        g->liftMode = static_cast<uint32_t>(g->fileLiftMode);
    if (g->options & LOCO_MARK_HELD)
        g->heldMarks |= 1;
    // The shared lift ramp climbs only while a controller carries, and no levitation controller is built.
    gLiftRamp = 0.0f;
    // No levitation controller is given to take the piece over.
}

float LocomotePiece_LiftSpeed(GizmoLocomote* g)
{
    // A ramp of 0, the value set by each start, makes the result 0 whatever the boost and the
    // construction's factor are. A null construction counts as a factor of 1.
    return (Boosted() ? kBoostSpeed : kNormalSpeed) * (g ? g->liftSpeed : 1.0f) * gLiftRamp;
}

float LocomotePiece_LiftAcceleration() { return kAcceleration; }

// Acts only on a running levitation, so a second call finds the id at -1 and does nothing. A
// non-zero blend delays the camera's return by 0.6.
void Character_EndLocomote(LocomoteCaster* c, int32_t blend)
{
    if (!c || C().locomoteAction < 0 || c->actionId != C().locomoteAction)
        return;
    SetAction(c, -1);
    c->actionId = -1;
    CameraBlend(c, 0.75f, blend ? 0.6f : 0.0f);
    // No levitation controller is given, so there is none to stop.
}

int32_t Character_IsUsingLocomote(GizmoLocomoteManager* m, LocomoteCaster* c, GizmoLocomote* g)
{
    // The negative test matters because an ended action leaves actionId at -1, which would
    // otherwise equal an unset locomoteAction of -1.
    if (!c || !g || c->actionId != C().locomoteAction || C().locomoteAction < 0 || !c->carried)
        return 0;
    // Ownership is looked up from the carried piece and not from the use record, which may name
    // another construction.
    return OwnerOf(m, c->carried) == g ? 1 : 0;
}

// One frame for one caster, split on the action id. A running levitation is held, timed down or
// ended, and the function returns; otherwise permission, the offer of a candidate and the button
// are handled in that order before a start. The view must be filled beforehand, since position,
// buttons and use record are read from it.
void Character_UpdateLocomote(WorldInfo* level, LocomoteCaster* c)
{
    GizmoLocomoteManager* m = ManagerOf(level);
    // Either bit of 0x2010 in the definition flags is enough to bar the character, and so is a
    // running super carry.
    if (!c || !m || C().locomoteAction < 0 || (C().superCarryAction >= 0 && c->actionId == C().superCarryAction) ||
        (c->definitionFlags & 0x2010u))
        return;
    const uint32_t button = LevitateButton(c);
    if (c->actionId == C().locomoteAction) {
        // Starts as true, so the levitation ends when the carried piece has no owner among the
        // manager's constructions or the use record names a different one.
        bool stop = true;
        GizmoLocomote* g = OwnerOf(m, c->carried);
        if (g) {
            const int32_t engine = c->carried->special
                                       ? LocomoteSpecial_EngineObject(c->carried->special)
                                       : -1;
            const bool sameAsLast = !(g->options & LOCO_ANY_PIECE_AGAIN) && engine == c->lastEngineObject;
            LocomotePiece* slot = c->useGizmo == g ? g->Piece(c->useSlot) : nullptr;
            if (slot) {
                const bool unusable = slot->special && !LocomoteSpecial_Visible(slot->special);
                CheckUseReach(c, kLocomoteUseKind, g, c->useSlot);
                LocomotePiece_StartLevitate(m, c, c->carried);
                // An action without an animation has nothing to wait for. Otherwise the buttons
                // and the hold timer are left alone until the animation plays.
                const bool animated = !HasActionAnim(c) || ActionAnimPlaying(c);
                if (animated) {
                    const LocomotePiece* p = c->carried;
                    // These are the states that Choosable refuses. A piece that enters one while
                    // carried is not dropped at once; it only stops refreshing the timer.
                    const bool holdable =
                        p && p->state != kLocoRespawn && p->state != kLocoRespawnWait && p->state != kLocoCorrected &&
                        !(p->state == kLocoPlugged && !(g->options & LOCO_PLUGGED_STAY_ACTIVE));
                    const bool held = c->buttonsHeld & button;
                    const bool cancel = c->buttonsPressed & kLocomoteCancelButton;
                    // The latch keeps the piece up without any button until cancel is pressed; a
                    // held button keeps it up by itself.
                    const bool keep = (c->latch && !cancel) || held;
                    // Holding the button turns a latched levitation into an ordinary one, so
                    // letting go later releases the piece. As keep is already worked out, this
                    // frame is not affected.
                    if (c->latch && held)
                        c->latch = 0;
                    // Zeroing the timer skips the grace time: keep is false here, so the countdown
                    // below runs and ends the action in this same update.
                    if (c->latch && cancel)
                        c->holdTimer = 0.0f;
                    if (keep && (g->flags & kGizmoActive) && holdable && c->holdTimer < kLocomoteHoldGrace) {
                        c->holdTimer = kLocomoteHoldGrace;
                    } else {
                        if (!c->latch && !held && c->holdTimer == kLocomoteHoldGrace)
                            GizmoLocomote_RebuildJoins(g, c->carried, level);
                        // Once the piece is no longer kept, the action lasts until the timer runs
                        // out: 0.25 left with a frameTime of 0.125 ends on the second update.
                        // Holding the button again before that refills the timer, provided the
                        // piece is still holdable and the construction active.
                        c->holdTimer -= C().frameTime;
                        if (c->holdTimer <= 0.0f && c->actionId == C().locomoteAction)
                            EndNow(c);
                    }
                }
                // Decided outside the animation test, so a hidden piece or a changed placement
                // ends the levitation even before the animation plays.
                stop = sameAsLast || unusable || g->placementChanged;
                // Cleared once read, so that one change does not also end the next levitation.
                g->placementChanged = 0;
            }
        }
        // No levitation controller is given to steer the carried piece in its construction's frame.
        if (stop && c->actionId == C().locomoteAction)
            EndNow(c);
        return;
    }
    // Permission.
    bool allowed = C().forceAnim != -1;
    // When the current action forbids use, only a character already using an object under the
    // locomote action may go on.
    if (!ActionAllowsUse(c))
        allowed = allowed && IsUsingObject(c, C().locomoteAction);
    if (gBuilderMode == 1 || !LocomotePermission(c))
        return;
    // The game installs no use veto, so a player may always use the construction.
    if (!allowed)
        return;
    // The candidate.
    if (c->playerDriven && NotUsingGizmo(c)) {
        // This only makes the offer. The use fields of the view were filled before this update, so
        // the piece read from them below is one recorded earlier, and a new offer can be picked up
        // from the next step on.
        if (GizmoLocomote* g = GizmoLocomoteManager_FindForCharacter(m, c))
            if (LocomotePiece* p = GizmoLocomote_ChoosePiece(g, c))
                CheckUseReach(c, kLocomoteUseKind, g, GizmoLocomote_GetPieceIndex(g, p));
    }
    LocomotePiece* piece = c->useKind == kLocomoteUseKind && c->useGizmo ? c->useGizmo->Piece(c->useSlot) : nullptr;
    if (!(c->buttonsPressed & button)) {
        // Without a fresh press, a start is still possible for a character already using an object
        // under the action, if the latch is set and not cancelled or the button is held.
        if (!IsUsingObject(c, C().locomoteAction))
            return;
        if (c->latch) {
            if (c->buttonsPressed & kLocomoteCancelButton) {
                c->holdTimer = 0.0f;
                return;
            }
        } else if (!(c->buttonsHeld & button)) {
            return;
        }
    }
    // The piece came from the use record, so its owner is looked up again among this level's
    // constructions before anything starts.
    if (piece && OwnerOf(m, piece))
        Character_BeginLocomote(m, c, OwnerOf(m, piece), piece, 0, 0, nullptr);
}

// No levitation controller is built, so a held piece has no held point and nothing is written.
void Character_GetLocomoteHoldPoint(LocomoteCaster*, void*, float*) {}

void GizmoLocomote_GetPieceViewPoint(GizmoLocomote*, LocomotePiece* piece, LocomoteCaster*, float* out, int32_t)
{
    if (!piece || !out)
        return;
    float m[16];
    LocomotePart_Matrix(piece, m);
    for (int i = 0; i < 3; ++i)
        out[i] = m[12 + i];
    // With no levitation controller there is no held point to lean toward: the view point stays the piece's own.
}

// Finds the visible piece nearest to the caster's aim on screen. The outputs are written each time
// a piece takes the lead, so they match the returned piece and stay untouched when the result is
// null.
LocomotePiece* GizmoLocomote_FindScreenPiece(GizmoLocomote* g, LocomoteCaster* c, GizmoPieceNode** node,
                                             float* screen)
{
    if (!g || !c)
        return nullptr;
    LocomotePiece* best = nullptr;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < g->PieceCount(); ++i) {
        LocomotePiece* p = g->Piece(i);
        float at[3], s[4];
        if (!p->special || !LocomoteSpecial_Visible(p->special) || !g->GetPartPosition(at, i) ||
            !Project(c, at, s))
            continue;
        const float dx = s[0] - c->screenAim[0], dy = s[1] - c->screenAim[1];
        // The limit applies to each axis separately, which makes a square window around the aim:
        // with the aim at x 0.2, a piece at -0.9 is 1.1 away and drops out.
        if (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f)
            continue;
        const float d = dx * dx + dy * dy;
        if (best && !(d < bestDistance))
            continue;
        best = p;
        bestDistance = d;
        if (screen)
            for (int k = 0; k < 4; ++k)
                screen[k] = s[k];
        if (node)
            *node = GizmoLocomote_GetPieceNode(g, i);
    }
    return best;
}

// Compares the nearest piece of each construction that is on, and drops those with a depth of 0 or
// less or outside the caller's window. Only that one piece per construction is considered, so a
// rejected one is not replaced by its neighbour.
LocomotePiece* GizmoLocomoteManager_FindScreenPiece(GizmoLocomoteManager* m, LocomoteCaster* c, float maxDx,
                                                    float maxDy, GizmoPieceNode** node, int32_t* inRange)
{
    LocomotePiece* best = nullptr;
    float bestDistance = 0.0f;
    if (inRange)
        *inRange = 0;
    ForEach(m, [&](GizmoLocomote* g) {
        if (!g->IsOn() || !c)
            return;
        GizmoPieceNode* found = nullptr;
        float s[4];
        LocomotePiece* p = GizmoLocomote_FindScreenPiece(g, c, &found, s);
        if (!p || !(s[2] > 0.0f))
            return;
        const float dx = s[0] - c->screenAim[0], dy = s[1] - c->screenAim[1];
        const float d = dx * dx + dy * dy;
        // Both limits are exclusive: a piece exactly maxDx away is out.
        if (!(std::fabs(dx) < maxDx) || !(std::fabs(dy) < maxDy) || (best && !(d < bestDistance)))
            return;
        best = p;
        bestDistance = d;
        if (node)
            *node = found;
        // Rewritten with each new best, so the answer belongs to the returned piece's
        // construction. Only horizontal distance counts here, not the height limit that
        // FindForCharacter applies.
        if (inRange) {
            float use[3];
            GizmoLocomote_GetUsePoint(g, use);
            const float ux = use[0] - c->position[0], uz = use[2] - c->position[2];
            *inRange = ux * ux + uz * uz <= g->useRadius * g->useRadius ? 1 : 0;
        }
    });
    return best;
}

namespace {
// What a character's view keeps between frames (the latch, the piece it held last); the rest is filled each frame.
std::unordered_map<const CharacterInstance*, LocomoteCaster> gCasters;

// The construction the character's use record names (this frame's offer first, then the accepted one).
void FillUse(CharacterInstance* c, LocomoteCaster& v)
{
    // Cleared first, because the view outlives the frame and would otherwise keep an old
    // construction when the record is empty or names something else.
    v.useGizmo = nullptr;
    v.useKind = 0;
    v.useSlot = -1;
    const UseLinkRecord* r = Character_UseLink(c);
    if (!r)
        return;
    for (auto [object, info] : {std::pair{r->requestedObject, r->requestedInfo}, std::pair{r->currentObject, r->currentInfo}})
        if (object && UseInfo_Kind(info) == kLocomoteUseKind) {
            // The kind is set even if the cast gives null, so readers have to test useGizmo as
            // well.
            v.useGizmo = dynamic_cast<GizmoLocomote*>(static_cast<GizmoBase*>(object));
            v.useKind = kLocomoteUseKind;
            v.useSlot = (info & kUseInfoHasIndex) ? UseInfo_Index(info) : -1;
            return;
        }
}
} // namespace

void Character_LocomoteStep(WorldInfo* level, CharacterInstance* c)
{
    if (!c || C().locomoteAction < 0)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // Creates the view on the character's first step. References to unordered_map elements survive
    // a rehash, so v stays valid until its own entry is erased.
    LocomoteCaster& v = gCasters[c];
    const bool levitating = a.id == C().locomoteAction;
    v.character = c;
    v.playerDriven = (c->stateFlags & kCharPlayerControlled) != 0;
    v.actionId = a.id;
    v.definitionFlags = c->entry ? c->entry->kindFlags : 0u;
    // The block's object and timer are taken as a piece and a hold time only under the locomote
    // action; under another action they may mean something else.
    v.carried = levitating ? static_cast<LocomotePiece*>(a.object) : nullptr;
    v.holdTimer = levitating ? a.timer : 0.0f;
    FillUse(c, v);
    const GamePadState* pad = c->typeBlock.control;
    v.buttonsHeld = pad ? pad->words[1] : 0u;
    v.buttonsPressed = pad ? pad->requested : 0u;
    std::memcpy(v.position, c->position, sizeof v.position);
    // Sine and cosine make a horizontal vector of unit length, as the facing score expects; yaw 0
    // faces along +z.
    v.facing[0] = Angle_Sin16(c->yaw);
    v.facing[1] = 0.0f;
    v.facing[2] = Angle_Cos16(c->yaw);

    Character_UpdateLocomote(level, &v);

    // The action changes went to the character's own block; the carried piece and the timer live in it.
    if (a.id == C().locomoteAction) {
        // The block is tested again because the update may have begun or ended the action. A piece
        // taken up in this update is stored here, and the next step reads it back.
        a.object = v.carried;
        a.timer = v.holdTimer;
    } else if (!v.latch && v.lastEngineObject < 0) {
        // With no latch and no remembered engine object there is nothing to keep, so the entry
        // goes and the map does not fill with idle characters. It must be the last use of v, which
        // refers into that entry.
        gCasters.erase(c);
    }
}

void LocomoteCharacter_InstallHooks()
{
    // The character side calls the characters, cameras and views directly; the levitation controller's hooks
    // stay empty until one is given.
}

// Answers for player slots 0 and 1 only. The output is written only when the result is true, and
// it is null if the levitation has no piece.
bool Locomote_PlayerLevitating(int32_t player, KuboSpecial** held)
{
    CharacterInstance* c = player == 0 || player == 1 ? PlayerSlots[player] : nullptr;
    if (!c || gLocomoteCaster.locomoteAction < 0 || c->typeBlock.action.id != gLocomoteCaster.locomoteAction)
        return false;
    // The object can be read as a piece because the action id was checked just above.
    const auto* piece = static_cast<const LocomotePiece*>(c->typeBlock.action.object);
    *held = piece ? piece->special : nullptr;
    return true;
}
