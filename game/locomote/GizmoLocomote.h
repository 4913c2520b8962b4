#pragma once

// Locomote constructions: loose pieces a character levitates one at a time
// and clicks onto base plates or onto each other by their studs. The pieces
// and base plates are the objects of the gizmo's three animation sets; each
// carries its record here, kept by the gizmo in set order.

#include "game/characters/CharacterGizmoTarget.h" // the type index, gGizmoLocomoteType
#include "game/gizmos/GizmoClassHelpers.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GameAnimSet;
class KuboSpecial;
class Entity;
class GlueJoint;
class NodeGroup;
class EdgeGroup;
class GizmoLocomote;
class GizmoProgress;

// Option bits.
constexpr uint32_t LOCO_DEACTIVATE_WHEN_COMPLETE = 0x1;
constexpr uint32_t LOCO_COMPLETE_AT_PLACES = 0x2;
constexpr uint32_t LOCO_USE_FIRST_PIECE = 0x4;
constexpr uint32_t LOCO_PIECE_USE_CHECK = 0x20;
constexpr uint32_t LOCO_RESPAWN_ON_BASEPLATE = 0x40;
constexpr uint32_t LOCO_BOUNDS_CHECK = 0x100;
constexpr uint32_t LOCO_FRAME_FROM_BASEPLATE = 0x200;
constexpr uint32_t LOCO_FIXED_PLACES = 0x400;
constexpr uint32_t LOCO_MARK_HELD = 0x800;
constexpr uint32_t LOCO_HIDE_PLUGGED = 0x1000;
constexpr uint32_t LOCO_COMPLETE_ALL_CLICKED = 0x2000;
constexpr uint32_t LOCO_PLUGGED_STAY_ACTIVE = 0x4000;
constexpr uint32_t LOCO_ANY_PIECE_AGAIN = 0x8000;
constexpr uint32_t LOCO_AUTO_CLICK = 0x10000;
constexpr uint32_t LOCO_YAW_FROM_BASEPLATE = 0x20000;
constexpr uint32_t LOCO_STUDS_ON_TOP = 0x40000;
constexpr uint32_t LOCO_HIGH_LIFT = 0x80000;

// Piece status bits.
constexpr uint32_t LOCOPIECE_FROM_BELOW = 0x1;
constexpr uint32_t LOCOPIECE_LOWERING = 0x2;
constexpr uint32_t LOCOPIECE_LIFTING = 0x4;
constexpr uint32_t LOCOPIECE_STUDS_DONE = 0x8;

enum LocomotePieceState : uint32_t {
    kLocoIdle = 0,
    kLocoLevitate = 1,
    kLocoClicking = 2,
    kLocoClicked = 3,
    kLocoGlued = 4,
    kLocoCorrecting = 5,
    kLocoCorrected = 6,
    kLocoOutOfBounds = 7,
    kLocoRespawn = 8,
    kLocoRespawnWait = 9,
    kLocoPlugged = 10,
};
constexpr int32_t kLocoStateCount = 11;
// The state's name as the debug display shows it; "" outside the table.
const char* LocomotePiece_StateName(uint32_t state);
// Adds an object the construction's file names to one of its sets (missing
// ones reported with the class and the construction's name).
void GizmoLocomote_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* className,
                                const char* gizmoName);

constexpr int32_t kLocoMaxStuds = 40;
constexpr int32_t kLocoMaxPlateStuds = 256;
constexpr int32_t kLocoClassId = 17;
constexpr int32_t kLocoOutputs = 8;
constexpr int32_t kLocoSectionVersion = 8;

struct LocomoteStud {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t kind = 0; // 0 top stud, 1 socket
};

// The levitation target block: what the piece's levitation aims at.
struct LocomoteLevitateTarget {
    float position[4] = {};
    uint16_t heldYaw = 0;
};

// A piece or a base plate: an object of one of the gizmo's three sets.
enum : uint8_t { kLocoPartPiece = 0, kLocoPartPlate = 1, kLocoPartExtraPlate = 2 };
struct LocomotePart {
    KuboSpecial* special = nullptr; // the set object's special
    uint8_t partKind = kLocoPartPiece;
};

struct LocomotePiece : LocomotePart {
    float highlight = 0.0f;
    float placeMatrix[16] = {};
    std::vector<std::unique_ptr<LocomoteStud>> studsA; // top studs, at most 40
    std::vector<std::unique_ptr<LocomoteStud>> studsB; // sockets underneath, at most 40
    uint32_t state = kLocoIdle;
    float bodyPose[7] = {};
    uint16_t pieceMask = 0;
    uint16_t plateMask = 0;
    LocomoteLevitateTarget levitate;
    float mass = 0.0f;
    Entity* body = nullptr; // the engine object's physics body
    uint32_t frameFlags = 0; // bit 0 highlighted this frame
    float stateTimer = 0.0f;
    float clickPoint[4] = {};
    float clickStud[4] = {};
    GizmoLocomote* owner = nullptr;
    LocomotePart* clickTarget = nullptr;
    LocomotePart* clickTarget2 = nullptr;
    LocomotePart* restingPlate = nullptr;
    uint16_t editorTag = 0;
    uint16_t plugId = 0;
    uint32_t status = 0;
};

struct LocomoteBasePlate : LocomotePart {
    std::vector<std::unique_ptr<LocomoteStud>> studs; // at most 256
    uint32_t flags = 0; // bit 16 studs generated
};

// One stud join: the glue joint between two parts' bodies. The joint belongs
// to the physics scene once added; the record never deletes it.
class KuboStudJoin {
public:
    explicit KuboStudJoin(GlueJoint* j) : joint(j) {}
    virtual ~KuboStudJoin() { joint = nullptr; }
    GlueJoint* joint = nullptr;
};


// A part's special as the construction reads it: its engine object (its body's
// word, -1 without a body), its world matrix, the start pose it keeps from the
// level, its bounding sphere and its box in its own frame, and whether its
// scene object is shown. False (or -1) without a special or scene object.
int32_t LocomoteSpecial_EngineObject(KuboSpecial* special);
bool LocomoteSpecial_Matrix(KuboSpecial* special, float* out);
bool LocomoteSpecial_StartMatrix(KuboSpecial* special, float* out);
bool LocomoteSpecial_BoundingSphere(KuboSpecial* special, float* centre, float* radius);
bool LocomoteSpecial_LocalBounds(KuboSpecial* special, float* min, float* max);
bool LocomoteSpecial_Visible(KuboSpecial* special);

// Read by the per-frame update and the levitation start; the game's start-up fills it.
struct LocomoteHighlight {
    uint8_t enabled = 0;
    uint8_t reachTest = 0;
    float level = 4.0f;
};
extern LocomoteHighlight gLocomoteHighlight;

// The piece list a contraption hands out: its count and a chain of nodes,
// each holding one piece's special. The count need not match the chain.
struct GizmoPieceNode {
    GizmoPieceNode* next = nullptr;
    void* object = nullptr;
};
struct GizmoPieceRecord {
    uint8_t count = 0;
    GizmoPieceNode* first = nullptr;
};

class GizmoLocomote : public GizmoBase {
public:
    GizmoLocomote() = default;
    ~GizmoLocomote() override;
    int32_t GetNumOutputs() override { return kLocoOutputs; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    GameAnimSet* GetAnimObject() override { return pieceSet; }
    const GizmoPieceRecord* GetPieceRecord() { return &pieceRecord; }
    bool IsOn() override { return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible); }
    uint16_t GetEditorTag() override { return editorTag; }
    // World position of piece `part` (set order); false and nothing written past the last piece.
    bool GetPartPosition(float* out, int32_t part);
    uint16_t GetPartTag(int32_t part);

    // The records follow the sets' objects (in set order).
    void SyncRecords();
    int32_t PieceCount() const { return static_cast<int32_t>(pieces.size()); }
    LocomotePiece* Piece(int32_t i) const { return i >= 0 && i < PieceCount() ? pieces[static_cast<size_t>(i)].get() : nullptr; }

    GameAnimSet* pieceSet = nullptr;
    GameAnimSet* plateSet = nullptr;
    GameAnimSet* extraPlateSet = nullptr;
    std::vector<std::unique_ptr<LocomotePiece>> pieces;
    std::vector<std::unique_ptr<LocomoteBasePlate>> plates;
    std::vector<std::unique_ptr<LocomoteBasePlate>> extraPlates;
    std::vector<GizmoObjectRef> pieceRefs, plateRefs, extraPlateRefs; // the file's reference blocks, written back
    uint16_t savedPieceCount = 0;
    // The levitation frame.
    float constructionFrame[16] = {};
    float frameBounds[3] = {};
    float carryOffset[3] = {0.1f, 0.1f, 0.1f};
    float liftHeight = 0.0f;
    uint16_t heldMarks = 0;
    uint32_t liftMode = 0;

    int32_t fileLiftMode = 0;
    uint16_t yawOffset = 0;
    float useRadius = 2.0f;
    float useHeight = 0.55f;
    float boundsHalfWidth = 0.0f;
    float boundsHeight = 0.0f;
    float boundsHalfDepth = 0.0f;
    float liftSpeed = 1.0f;
    float boundsDepth = 1.0f;
    uint32_t options = 0;
    uint32_t placementChanged = 0;
    float reservedFloat = 1.0f;
    float usePointOffset[3] = {};
    uint32_t firstUpdateDone = 0;
    std::vector<std::unique_ptr<KuboStudJoin>> joins; // insertion order
    NodeGroup* navNodeGroup = nullptr;
    EdgeGroup* navEdgeGroup = nullptr;
    // Rebuilt from the piece records by SyncRecords.
    GizmoPieceRecord pieceRecord;
    std::vector<GizmoPieceNode> pieceNodes;
};

class GizmoLocomoteManager : public KuboGizmoManager {
public:
    const char* GetName() const override { return "GizmoLocomoteManager"; }
    int32_t CountObjects(EdClassRecord* record) override;
    void* NextObject(EdClassRecord* record, void* current) override;
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override { return nullptr; }
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;

    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kLocoSectionVersion; }
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
    // The ghost of the three sets moved to the placement, faded to the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    // Marks every special of each piece set with special flag 0x2.
    void MarkSpecials();
    // The navigation switching of every construction.
    void Update(WorldInfo* level, float dt) override;
    // The graph's builder-piece set-up (0x103), navigation set-up (0x101) and clearing.
    void OnGraphEvent103(uint32_t graph) override;
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphCleared(uint32_t graph) override;
    // The debug display, while the switch is on.
    void Draw(WorldInfo* level, float frameTime) override;
    // A spell bolt's target among the pieces that hold to other pieces: the
    // nearest in the bolt's cone; the part index goes into the extra byte.
    GizmoHead* FindTarget(struct CharacterInstance* character, const struct GizmoTargetSearch* search, float* distance,
                          float* point, float* normal, uint8_t* part) override;
    // The piece update of every construction, with at most one highlight sparkle.
    void PostUpdate(WorldInfo* level, float dt) override;

    WorldInfo* levelContainer = nullptr;
    int32_t shownCount = 0; // shown and active constructions of the last pass
};

// The level editor's view of the pieces: the class "GizLocomote" (id 17),
// whose objects are the piece records the manager's walk hands out.
class GizLocomotePieceHelper : public KuboClassHelper {
public:
    GizLocomotePieceHelper() : KuboClassHelper(kLocoClassId) {}
    ~GizLocomotePieceHelper() override = default;
    const char* ClassName() const { return "GizLocomote"; }
    int32_t GizmoType() const { return gGizmoLocomoteType; }
    // The piece's 16-bit editor tag; nothing without a piece.
    uint16_t GetTag(const void* piece) const;
    void SetTag(void* piece, uint16_t tag);
    // The third per-object query: always 0.
    int32_t ObjectQuery(const void*) const { return 0; }
};
extern GizLocomotePieceHelper gGizLocomotePieceHelper;

void GizLocomote_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoLocomoteManager_Create(WorldInfo* level);
void GizmoLocomote_ResetProgress(WorldInfo* level, GizmoProgress* progress);

int32_t GizmoLocomote_IsComplete(GizmoLocomote* gizmo);
int32_t GizmoLocomote_GetPieceIndex(GizmoLocomote* gizmo, const LocomotePiece* piece);
LocomotePiece* GizmoLocomote_FindPieceByEngineObject(GizmoLocomote* gizmo, int32_t engineObject);
int32_t GizmoLocomote_CanUsePiece(GizmoLocomote* gizmo, void* character, void* object, void* aim,
                                  int32_t engineObject);
void GizmoLocomote_GetUsePoint(GizmoLocomote* gizmo, float* out);
void GizmoLocomote_GetConstructionFrame(GizmoLocomote* gizmo, float* out);
int32_t GizmoLocomote_IsOutOfBounds(GizmoLocomote* gizmo, const LocomotePiece* piece);

// The state change and its side effects.
// The object of piece `index` (null for a negative index, an index not below
// the count, or a chain that ends first).
void* GizmoLocomote_GetPieceObject(GizmoBase* gizmo, int32_t index);
// The node reached after `index` steps along the chain; the count is not consulted.
GizmoPieceNode* GizmoLocomote_GetPieceNode(GizmoBase* gizmo, int32_t index);
// The first gizmo of the manager's list whose chain holds the object.
GizmoBase* GizmoLocomote_FindByPieceObject(GizmoManager* manager, const void* object);

void LocomotePiece_SetState(LocomotePiece* piece, uint32_t state, WorldInfo* level);
// Whether the part is a base plate of either base-plate set.
bool GizmoLocomote_IsBasePlate(GizmoLocomote* gizmo, const LocomotePart* part);
// The part's physics body (null without).
Entity* LocomotePart_Body(const LocomotePart* part);

// Stud joins and the join graph.
KuboStudJoin* GizmoLocomote_AddStudJoin(GizmoLocomote* gizmo, LocomotePart* a, LocomotePart* b, const float* anchor,
                                        WorldInfo* level);
void GizmoLocomote_RemovePieceJoins(GizmoLocomote* gizmo, LocomotePart* part, WorldInfo* level);
void GizmoLocomote_RemoveJoinBetween(GizmoLocomote* gizmo, LocomotePart* a, LocomotePart* b, WorldInfo* level);
int32_t GizmoLocomote_GetJoinedNeighbours(GizmoLocomote* gizmo, LocomotePart* part, LocomotePart** out, int32_t max,
                                          int32_t piecesOnly);
KuboStudJoin* GizmoLocomote_FindBaseJoin(GizmoLocomote* gizmo, LocomotePart* part, std::vector<LocomotePart*>* visited);
void GizmoLocomote_SplitNeighbours(GizmoLocomote* gizmo, LocomotePart* part, int32_t count, LocomotePart** neighbours,
                                   int32_t* belowCount, LocomotePart** below, int32_t* aboveCount,
                                   LocomotePart** above);
LocomotePart* GizmoLocomote_FindSupportingBasePlate(GizmoLocomote* gizmo, LocomotePart* part);
void LocomotePiece_UpdateJoinMasks(LocomotePiece* piece);
void GizmoLocomote_RebuildJoins(GizmoLocomote* gizmo, LocomotePiece* piece, WorldInfo* level);
void LocomotePiece_BeginClicking(GizmoLocomote* gizmo, LocomotePiece* piece, const LocomoteStud* pieceStud,
                                 LocomotePart* target, const LocomoteStud* targetStud, WorldInfo* level);
void GizmoLocomote_ClickPieceAt(GizmoLocomote* gizmo, WorldInfo* level, LocomotePiece* piece, const float* matrix);
void GizmoLocomote_KnockLoosePiece(GizmoLocomote* gizmo, KuboSpecial* special, WorldInfo* level);
void GizmoLocomote_OnCollision(KuboSpecial* special, WorldInfo* level);
// A spell bolt's hit on a part: the gizmo it names, the part index, the point and the bolt's direction.
struct LocomoteBoltHit {
    GizmoLocomote* gizmo = nullptr;
    int32_t part = -1;
    float point[3] = {};
    float direction[3] = {};
};
void GizmoLocomote_OnBoltHit(GizmoLocomote* gizmo, KuboSpecial* special, WorldInfo* level, const LocomoteBoltHit* hit);
void GizmoLocomote_OnBoltHitAll(KuboSpecial* special, WorldInfo* level, const LocomoteBoltHit* hit);
// The level side of showing (flag 1) or hiding (flag 0) a scene special: a hidden
// one lets go of every stud join a construction's piece over it holds.
void GizmoLocomote_ReleaseObject(KuboSpecial* special, int32_t flag, WorldInfo* level);

// Contact tests on the studs.
int32_t GizmoLocomote_MatchStud(float tolerance, const LocomotePart* a, const LocomoteStud* studA,
                                const LocomotePart* b, const LocomoteStud* studB, const float* matrixA);
int32_t GizmoLocomote_FindTouchingStuds(GizmoLocomote* gizmo, LocomotePiece* piece, LocomotePart** outParts,
                                        LocomoteStud* outStuds, int32_t max);
int32_t GizmoLocomote_IsYawAligned(GizmoLocomote* gizmo, const LocomotePart* part, const LocomotePart* other,
                                   int32_t tolerance);
int32_t GizmoLocomote_FindClickTarget(GizmoLocomote* gizmo, LocomotePiece* piece, LocomotePart** outTarget,
                                      const LocomoteStud** outPieceStud, const LocomoteStud** outTargetStud,
                                      const float* matrix);
int32_t GizmoLocomote_FindClickTargetAbove(GizmoLocomote* gizmo, LocomotePiece* piece, LocomotePart** outTarget,
                                           const LocomoteStud** outTargetStud, const LocomoteStud** outPieceStud);
int32_t GizmoLocomote_IsClickDone(GizmoLocomote* gizmo, LocomotePiece* piece);
int32_t GizmoLocomote_ClickReachesPlace(GizmoLocomote* gizmo, LocomotePiece* piece, const LocomoteStud* pieceStud,
                                        LocomotePart* target, const LocomoteStud* targetStud);
// The record of the part that owns the body: pieces first, then base plates of the base-plate set.
LocomotePart* GizmoLocomote_PartOfBody(GizmoLocomote* gizmo, const Entity* body, bool withExtra);
// A stud into world space through a matrix.
void LocomoteStud_World(const LocomoteStud* stud, const float* matrix, float* out);
// The part's current matrix; identity at the origin when unknown.
void LocomotePart_Matrix(const LocomotePart* part, float* out);

// Fitting a piece.
int32_t GizmoLocomote_IsPlaceClear(GizmoLocomote* gizmo, LocomotePiece* piece);
// Squares the rotation in the matrix (in and out) to the target part within 3640 units of a quarter turn.
void GizmoLocomote_SnapClickYaw(GizmoLocomote* gizmo, LocomotePart* target, LocomotePart* piece, float* matrix);
// An Idle piece of an auto-click construction clicks onto its own place.
void LocomotePiece_TryRestingClick(GizmoLocomote* gizmo, LocomotePiece* piece, WorldInfo* level);
// A carried piece at full grip clicks down when lowering, up when lifting.
void LocomotePiece_TryCarriedClick(GizmoLocomote* gizmo, LocomotePiece* piece, float grip, WorldInfo* level);
// A Clicking piece fits once arrived, or gives up after 0.5 s.
void LocomotePiece_StepClicking(GizmoLocomote* gizmo, LocomotePiece* piece, WorldInfo* level);
void LocomotePiece_Fit(GizmoLocomote* gizmo, LocomotePiece* piece, WorldInfo* level);
// Fixed places: a piece handled as Levitate this frame starts Correcting near its place; Correcting ends.
void LocomotePiece_StepFixedPlace(GizmoLocomote* gizmo, LocomotePiece* piece, int32_t wasLevitating, WorldInfo* level);

// The steering forces: toward the place, the clicking stud toward the place, and toward the click target.
// Zero without a physics scene or a body. SteerToPlace answers t = min(1, distance / 0.175).
float LocomotePiece_SteerToPlace(GizmoLocomote* gizmo, LocomotePiece* piece, float* force, float, WorldInfo* level);
void LocomotePiece_SteerStudToPlace(GizmoLocomote* gizmo, LocomotePiece* piece, float* force, float, WorldInfo* level);
void LocomotePiece_SteerToClick(GizmoLocomote* gizmo, LocomotePiece* piece, float* force, float, WorldInfo* level);

// The per-frame update of one construction's pieces.
void GizmoLocomote_UpdatePieces(GizmoLocomote* gizmo, WorldInfo* level, float dt);

// Navigation of built constructions: the builder piece's name selects the set-up (1, 3 or 4; 0 for none,
// "Locomote2" and "Locomote5" included); completion opens the node and edge groups, else closes them.
int32_t GizmoLocomote_NavigationKind(const char* builderPieceName);
void GizmoLocomote_UpdateNavigation(GizmoLocomote* gizmo, WorldInfo* level);
// The builder piece's name of a construction (null when it is not builder-placed).
const char* GizmoLocomote_BuilderPieceName(GizmoBase* gizmo);
// The walking-link flags every outward link carries (the game's two words),
// and the three words of the links along a row of piece nodes.
uint32_t GizmoLocomote_NavLinkFlags();
uint32_t GizmoLocomote_NavChainFlags();
// The direction bit (1 +Z, 2 -Z, 4 +X, 8 -X) of a horizontal vector's larger component.
uint32_t GizmoLocomote_DirectionBit(float x, float z);
void GizmoLocomoteManager_SetUpBuilderPieces(GizmoLocomoteManager* manager, uint32_t graph);
void GizmoLocomoteManager_SetUpNavigation(GizmoLocomoteManager* manager, uint32_t graph);
// Node set-ups (graph event 0x103) and link set-ups (0x101); the builder piece is passed through.
void GizmoLocomote_SetUpPieceNodes(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);
void GizmoLocomote_SetUpLump(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);
void GizmoLocomote_SetUpBridge(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);
void GizmoLocomote_LinkSteps(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);
void GizmoLocomote_LinkBridgeEnds(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);
void GizmoLocomote_LinkLumps(uint32_t graph, void* builderPiece, GizmoLocomote* gizmo);

// The debug display: one-frame world texts, the debug lines and the engine's boxes.
extern int32_t gLocomoteDebug;
void GizmoLocomote_DrawDebug(GizmoLocomote* gizmo);
// The part's first count studs in world space as markers of size 0.02: sockets red, top studs blue.
void GizmoLocomote_DrawStuds(const LocomotePart* part, const std::vector<std::unique_ptr<LocomoteStud>>& studs,
                             size_t count);
// The physics mode text of a piece: "Dynamic", "Kinematic: n" or "Glued: n".
void LocomotePiece_ModeText(GizmoLocomote* gizmo, LocomotePiece* piece, char* out, int32_t size);

// Casts the grid of rays at the special's own body; writes at most max studs (out may be null to count).
int32_t GizmoLocomote_GenerateStuds(KuboSpecial* special, LocomoteStud* out, int32_t max, uint32_t kind,
                                    const float* ray, float reach, float lift, int32_t anySurface);
// Studs for every part that has none yet.
void GizmoLocomote_PrepareStuds(GizmoLocomote* gizmo);
// The matrix at which the piece sits on its resting base plate's centre; 1 when it would click there.
int32_t GizmoLocomote_FindRestOnBasePlate(GizmoLocomote* gizmo, WorldInfo* level, LocomotePiece* piece, float* out);
// Moves a piece that has a resting base plate to the matrix (special and engine object).
// The piece's start pose raised by 2.0 and swept down by 10.0 against the base plates and the
// other pieces (not those respawning): the pose where it first touches; 0 when it touches nothing.
int32_t GizmoLocomote_FindRestPlace(GizmoLocomote* gizmo, WorldInfo* level, LocomotePiece* piece, float* out);
void GizmoLocomote_PlaceOnBasePlate(GizmoLocomote* gizmo, WorldInfo* level, LocomotePiece* piece, const float* matrix);
