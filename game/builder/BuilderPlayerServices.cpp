#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderPlayerServices.h"

#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoSocket.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/support/GameRandom.h"
#include "platform/foundation/system/Pending.h"

namespace {

void PendingSound(int32_t) { PENDING("GameSfx_Play"); }
void PendingRumble(CharacterInstance*, int32_t) { PENDING("GamePad_RumbleFrames"); }
void PendingJolt(CharacterInstance*, float) { PENDING("GameCam_Jolt"); }
void PendingBlend(CharacterInstance*, float) { PENDING("GameCam_StartBlend"); }
bool PendingProject(int32_t, const float*, float*)
{
    PENDING("VirtualSplitScreen_ProjectToPlayerView");
    return false;
}
void PendingMenuPoint(CharacterInstance*, float* out)
{
    PENDING("Game_ProjectToPlayerScreen");
    out[0] = out[1] = out[2] = 0.0f;
}
int32_t PendingAnimId(int32_t)
{
    PENDING("CharDef_BuilderAnims");
    return -1;
}
void PendingSpeeds(CharacterInstance*, float out[3])
{
    PENDING("CharDef_Speeds");
    out[0] = out[1] = out[2] = 0.0f;
}
CharacterInstance* PendingCreate(int32_t, const float*, uint16_t, const char*)
{
    PENDING("Character_Create");
    return nullptr;
}
void PendingConfigure(CharacterInstance*, float, float, bool, void*) { PENDING("AI_ConfigureCreature"); }
int32_t PendingFallback(BuilderEditor*, WorldInfo*, GizmoBase*, BuilderPiece*, BuilderIconHandle*)
{
    PENDING("Builder_ItemCommandFallback");
    return -1;
}

int32_t GameRandom() { return static_cast<int32_t>(Game_Random()); }

void PendingTutorialChecks(BuilderEditor*, CharacterInstance*) { PENDING("Builder_TutorialChecks"); }
uint32_t PendingClass(CharacterInstance*)
{
    PENDING("Builder_CharacterClassWord");
    return 0;
}
int32_t PendingEntries(BuilderEditor*, WorldInfo*, int32_t, void*)
{
    PENDING("Builder_TemplateEntries");
    return 0;
}
int32_t PendingPieceCount(BuilderEditor*, WorldInfo*, CharacterInstance*)
{
    PENDING("Builder_PieceCount");
    return 0;
}
const char* PendingName(CharacterInstance*)
{
    PENDING("Character_GetDisplayName");
    return nullptr;
}
int32_t PendingAllowsUse(CharacterInstance*)
{
    PENDING("Character_ActionAllowsUse");
    return 0;
}
uint32_t PendingPressed(CharacterInstance*)
{
    PENDING("GamePad_Pressed");
    return 0;
}

CharacterInstance* SlotCharacter(int32_t slot)
{
    return slot >= 0 && slot < kBuilderPlayers ? PlayerSlots[slot] : nullptr;
}
int32_t RestHeight(BuilderEditor* b, GizmoBase* g, const float* pivot, uint16_t yaw)
{
    return Builder_FindRestHeight(b, g, pivot, yaw, 0);
}
int32_t PendingInside(BuilderEditor*, GizmoBase*, const float*, uint16_t)
{
    PENDING("Builder_IsInsideTerrain");
    return 0;
}
void PendingMarkers(GizmoBase*) { PENDING("WorldText_MarkersOff"); }

float PendingKeyFrame(CharacterInstance*, int32_t)
{
    PENDING("CharDef_GetKeyFrame");
    return -1.0f;
}
// An output socket is made from the "ConnectionOut_So" template (direction 0).
GizmoBase* CreateSocket(WorldInfo* world, int32_t output, const float* point, uint16_t yaw, GizmoBase* piece)
{
    return GizmoSocket_Create(world, output ? 0 : 1, point, yaw, piece);
}
GizmoBase* SocketLinked(GizmoBase* socket)
{
    auto* s = dynamic_cast<GizmoSocket*>(socket);
    return s ? s->linked : nullptr;
}

int32_t PendingMenuPieces(BuilderEditor*, WorldInfo*, int32_t, BuilderPiece**, int32_t)
{
    PENDING("Builder_MenuPieces");
    return 0;
}
void PendingRoute(BuilderEditor*, WorldInfo*, CharacterInstance*) { PENDING("Builder_FinishRaceRoute"); }
int32_t PendingPointing(BuilderEditor*, WorldInfo*, CharacterInstance*)
{
    PENDING("Builder_PointingInput");
    return 3;
}
void PendingScreenPoint(CharacterInstance*, float* out)
{
    PENDING("Builder_ScreenPoint");
    out[0] = out[1] = 0.0f;
}

uint32_t PendingHeld(CharacterInstance*)
{
    PENDING("PadReadRepeat");
    return 0;
}
void AutoCommit(BuilderEditor* b, WorldInfo* w) { Builder_UpdateAutoCommit(b, w); }
// The block the load step filled: the save block when one is handed over, else the builder's.
int32_t BuildFromBlock(BuilderEditor* b, WorldInfo* w)
{
    const auto* block = b->saveBlock ? static_cast<const uint8_t*>(b->saveBlock) : b->blockBuffer;
    return Builder_BuildLevelFromBlock(b, w, block, b->imageBuffer);
}
int32_t PendingReady()
{
    PENDING("SaveDevice_Ready");
    return 0;
}

void SupportPass(BuilderEditor* b, WorldInfo* w, int32_t budget) { Builder_SupportPass(b, w, budget, nullptr); }
void PendingSurfaces(WorldInfo*, int32_t*, float*) { PENDING("GizmoObstacle_SurfaceRequests"); }
void PendingSpecials(WorldInfo*, int32_t out[4])
{
    PENDING("SpecialSystem_Counts");
    out[0] = out[1] = out[2] = out[3] = 0;
}
int32_t PadActive(CharacterInstance*) { return 1; }

void PendingPlayRun(BuilderEditor*, WorldInfo*, float) { PENDING("Builder_PlayRunUpdate"); }
void PendingStartPoints(BuilderEditor*, WorldInfo*) { PENDING("Builder_DrawStartPoints"); }
// Straight down through the distance, against every group of the builder's mask.
bool CastDown(const float* from, float radius, float distance, float* travelled)
{
    float displacement[3] = {0.0f, -distance, 0.0f};
    if (!Collision_CastSphere(from, displacement, radius, 1.0f, 0xFF1Fu))
        return false;
    *travelled = -displacement[1];
    return true;
}
void PendingBeam(WorldInfo*, const float*, const float*, uint32_t, float) { PENDING("Builder_DrawBeam"); }
void PendingFootprint(BuilderEditor*, GizmoBase*, const float*, uint16_t) { PENDING("Builder_DrawFootprint"); }
void PendingGhost(GizmoBase*, const float*, uint16_t, uint16_t, int32_t) { PENDING("GizmoManager_DrawGhost"); }
bool PendingProjectWorld(const float*, float*)
{
    PENDING("Camera_ProjectWorldPoint");
    return false;
}
void PendingLabel(const char*, float, float, float) { PENDING("GUIText_PrintAlpha"); }

} // namespace

BuilderPlayerServices gBuilderPlayerServices = {
    .playSound = PendingSound,
    .rumble = PendingRumble,
    .jolt = PendingJolt,
    .blendCamera = PendingBlend,
    .random = GameRandom,
    .projectToView = PendingProject,
    .menuPoint = PendingMenuPoint,
    .animId = PendingAnimId,
    .speeds = PendingSpeeds,
    .createCharacter = PendingCreate,
    .configureCreature = PendingConfigure,
    .itemFallback = PendingFallback,
    .clampToWalls = Builder_ClampToWalls,
    .startPointSnap = Builder_StartPointSnap,
    .tutorialChecks = PendingTutorialChecks,
    .characterClass = PendingClass,
    .templateEntries = PendingEntries,
    .pieceCount = PendingPieceCount,
    .displayName = PendingName,
    .actionAllowsUse = PendingAllowsUse,
    .padPressed = PendingPressed,
    .playerCharacter = SlotCharacter,
    .restHeight = RestHeight,
    .checkFit = Builder_CheckFit,
    .insideTerrain = PendingInside,
    .refreshPiece = Builder_RefreshPiece,
    .markersOff = PendingMarkers,
    .keyFrameTime = PendingKeyFrame,
    .createSocket = CreateSocket,
    .socketLinked = SocketLinked,
    .menuPieces = PendingMenuPieces,
    .finishRaceRoute = PendingRoute,
    .pointingStep = PendingPointing,
    .screenPoint = PendingScreenPoint,
    .padHeld = PendingHeld,
    .autoCommit = AutoCommit,
    .buildFromBlock = BuildFromBlock,
    .saveDeviceReady = PendingReady,
    .holdPrompt = Builder_ShowHoldPrompt,
    .startTestPlay = Builder_StartTestPlay,
    .pieceMarker = Builder_ShowPieceMarker,
    .supportPass = SupportPass,
    .takeSnapshot = Builder_TakeSnapshot,
    .padActive = PadActive,
    .surfaceRequests = PendingSurfaces,
    .specialCounts = PendingSpecials,
    .updateGates = Builder_UpdateGates,
    .playRunUpdate = PendingPlayRun,
    .drawStartPoints = PendingStartPoints,
    .castSphere = CastDown,
    .drawBeam = PendingBeam,
    .drawFootprint = PendingFootprint,
    .drawGhost = PendingGhost,
    .projectWorld = PendingProjectWorld,
    .printLabel = PendingLabel,
};

void Builder_Sound(int32_t sound)
{
    if (sound != -1 && gBuilderPlayerServices.playSound)
        gBuilderPlayerServices.playSound(sound);
}

void Builder_Rumble(CharacterInstance* character, int32_t frames)
{
    if (gBuilderPlayerServices.rumble)
        gBuilderPlayerServices.rumble(character, frames);
}

void Builder_Refuse(CharacterInstance* character, bool sound)
{
    if (sound)
        Builder_Sound(71);
    const int32_t r = gBuilderPlayerServices.random ? gBuilderPlayerServices.random() : 0;
    if (gBuilderPlayerServices.jolt)
        gBuilderPlayerServices.jolt(character, r > 32767 ? 0.2f : -0.2f);
}

void Builder_BlendCamera(CharacterInstance* character, float seconds)
{
    if (gBuilderPlayerServices.blendCamera)
        gBuilderPlayerServices.blendCamera(character, seconds);
}
