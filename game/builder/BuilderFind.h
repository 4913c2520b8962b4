#pragma once

// Finding placed pieces around a character or under a screen point, the
// commands a piece offers, the item command it stands for, and the
// characters made from creature pieces when a built level is played.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderPiece;
struct BuilderSnap;
struct BuilderIconHandle;
class GizmoBase;
class BuilderEditor;

// The option kinds of a gizmo's parts (GizmoBase::HasOptionPart and the option switches).
enum BuilderOption : int32_t { kOptionDigIt = 0, kOptionBuildIt = 1, kOptionBlowUp = 2, kOptionSpellIt = 3 };

// Command ids of the builder's command table.
enum BuilderCommand : int32_t {
    kCmdBlowUp = 0,
    kCmdBuildIt = 1,
    kCmdDigIt = 2,
    kCmdSpellIt = 3,
    kCmdLedges = 4,
    kCmdNudge = 5,
    kCmdRotate = 6,
    kCmdRaiseLower = 7,
    kCmdStretch = 8,
    kCmdPickUp = 9,
    kCmdCopy = 10,
    kCmdRepeat = 11,
    kCmdItems = 12,
    kCmdDelete = 13,
    kCmdBasePlateDelete = 14,
    kCmdPlayer1 = 15,
    kCmdPlayer2 = 16,
    kCmdPlayLevel = 17,
    kCmdChange = 26,
    kCmdSocket = 28,
    kCmdCoin = 31,
    kCmdAIMovement = 133,
    kCmdAIReaction = 134,
};

using BuilderPieceFilter = int32_t (*)(const BuilderPiece* piece);

// The nearest visible placed instance whose class shares a bit with mask,
// strictly nearer than the square root of maxDistanceSqr; px, pz (-1: any)
// pin its base-plate cell.
GizmoBase* Builder_FindNearestPiece(BuilderEditor* builder, CharacterInstance* character, float maxDistanceSqr,
                                    int32_t horizontalOnly, int32_t inFront, uint32_t classMask,
                                    GizmoBase* excluded, BuilderPieceFilter filter, int32_t plateX, int32_t plateZ);
// The piece whose marker lies nearest the screen point (x, y) in the player's
// view, within 0.1 across and from 0.1 above to 0.2 below it.
GizmoBase* Builder_PickPieceOnScreen(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                     const float* screenPoint);
// The 192-entry availability row of the gizmo's commands; full 0 leaves out
// what only the action menu offers.
void Builder_FillAvailability(WorldInfo* world, GizmoBase* gizmo, const BuilderSnap* snap, const BuilderPiece* piece,
                              uint8_t* row, int32_t full);
// The item command standing for what the piece gives now (-1 none); out
// (optional) gets that command's icon.
// The item command of a piece without items or character: the item its
// obstacle carries, the plain item row (31) without one, -1 for an item the
// builder's table lacks.
int32_t Builder_ItemCommandFallback(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo, BuilderPiece* piece,
                                    BuilderIconHandle* out);
int32_t Builder_CurrentItemCommand(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo, BuilderPiece* piece,
                                   BuilderIconHandle* out);
void Builder_SpawnPieceCreatures(BuilderEditor* builder, WorldInfo* world);
// 0 when the character came from a piece that now lies under a deadly layer.
int32_t Builder_IsAboveLayer(BuilderEditor* builder, CharacterInstance* character);

// The tutorial's piece filter on a gizmo's (root template's) name.
bool Builder_TutorialAllows(const BuilderEditor* builder, GizmoBase* gizmo);
// The gizmo's piece by its (root) template: cached, else the chain's first
// piece made from that template.
BuilderPiece* Builder_PieceOfTemplate(WorldInfo* world, GizmoBase* gizmo, bool ownWhenNoTemplate);
