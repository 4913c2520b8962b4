#pragma once

// Obstacles: a group of animated scene objects that plays from its start to
// its end when its trigger fires, holds, and plays back. This unit keeps the
// type, its data, outputs, properties, progress and its .giz section; the
// animation set itself lives behind the game animation system.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

constexpr int32_t kObstacleSectionVersion = 35;
constexpr uint32_t kObstacleAllOutputsTrue = 0x800000;
// The game sounds the turning kinds (11 and 12) play.
constexpr int32_t kObstacleTurnSoundFirst = 271;
constexpr int32_t kObstacleTurnSoundLast = 276;

// Runtime flags the reader sets.
constexpr uint32_t kObstacleWaitsCharacter = 0x800;
constexpr uint32_t kObstacleWaitsSpecial = 0x1000;
constexpr uint32_t kObstacleWaitsBlowUp = 0x4000;

// One object of the obstacle's animation set as the file names it.
struct ObstacleObjectRef {
    char name[32] = {};
    float startTime = 0.0f;
    float endTime = 0.0f;
    uint16_t refFlags = 0; // the reference's own flags (format 2 on)
    int16_t recordFlags = 0; // the obstacle's object record flag word
    int32_t engineId = -1; // the engine object id of its body, given by Reset
};

// The destroyable object broken at the end, resolved by name after loading.
struct ObstacleBlowUpRef {
    GizmoBase* gizmo = nullptr;
    char name[32] = {};
};

// The obstacle's own fields, kept apart so that a clone copies them member by member.
struct ObstacleFields {
    float triggerPoint[3] = {};
    float centre[3] = {};
    std::vector<ObstacleObjectRef> objects;
    char triggerCharacterName[16] = {};
    char triggerSpecialName[16] = {};
    float holdTime = 0.0f;
    float holdTimer = 0.0f;
    float triggerRadius = 0.0f;
    float direction = 1.0f;
    float forwardSpeed = 1.0f;
    float returnSpeed = 1.0f;
    float mirrorHeight = 0.0f;
    float radius = 0.0f;
    float pushFrame = 0.0f;
    float requiredWeight = 0.0f;
    float shakeAmount = 0.0f;
    float extraScale = 1.0f;
    float blinkTimer = 0.0f;
    float boxHalfSize[3] = {0.1f, 0.1f, 0.1f};
    uint16_t boxAngle = 0;
    uint32_t obstacleFlags = 0;
    uint32_t gameFlags = 0;
    uint16_t activeFrameStart = 1;
    uint16_t activeFrameEnd = 1;
    float cameraInterest = 0.0f;
    float studOffset[3] = {};
    float studSpread = 1.75f;
    uint16_t studPitch = 0;
    uint16_t studYaw = 0;
    ObstacleBlowUpRef* blowUpRef = nullptr;
    int16_t studFrame = 0;
    uint32_t studValue = 0;
    int16_t startSound = -1;
    int16_t endSound = -1;
    char startSoundName[32] = {};
    char endSoundName[32] = {};
    uint8_t mode = 0;
    uint8_t kind = 0;
    int8_t playerFilter = -1;
    uint8_t maxTriggers = 0;
    uint8_t triggerCount = 0;
    uint8_t subKind = 0;
    uint8_t fillKind = 0;
    uint8_t stateFlags = 0;
    uint32_t runtimeFlags = 0;
    // Kind data: kind 10 its three bytes and item type; kind 12 seconds; kind 13 the counted sources.
    int8_t kind10Bytes[3] = {};
    int16_t itemTypeId = -1;
    float kindSeconds = 0.0f;
    std::uintptr_t countedSource = 0;
    uint8_t targetCount = 0;
    uint8_t currentCount = 0;
    // Who triggered the obstacle this frame: the nearest character, the presence-list owner.
    const void* pusher = nullptr;
    std::uintptr_t triggerSource = 0;
    const void* triggerCharacter = nullptr; // resolved from triggerCharacterName
    uint32_t settleFlags = 0; // bit 0: a stopped set recomputes its play state from its objects
    // The game's special kinds (gameFlags bit 0 wardrobe, bit 1 plant pot): their state words, the
    // attached character and the wardrobe's creature, the linked scene object's name (empty none),
    // the interaction point, the highlight radius and the word the marker pass clears every frame.
    uint32_t potState = 0;      // bit 2 a plant sits in the pot, bit 7 occupied
    uint32_t wardrobeState = 0; // bit 26 destroyed, bit 27 reset, bit 31 finished
    struct CharacterInstance* attached = nullptr;
    struct CharacterInstance* creature = nullptr;
    char sceneObjectName[32] = {};
    float interactionPoint[3] = {};
    float highlightRadius = 0.0f;
    uint32_t frameWord = 0;
    // As a builder race gate: its time allowance in seconds, and bit 26 (the
    // start gate of a running race) and bit 31 (it finished a race).
    float raceAllowance = 0.0f;
    uint32_t raceFlags = 0;
    // Script locks (bit 2 locked open, bit 3 locked shut) and the character that opened it.
    uint8_t lockFlags = 0;
    const struct CharacterInstance* opener = nullptr;
    // Proximity triggering: bit 7 set while a character near it has triggered it, and that character.
    uint8_t proximityTrigger = 0;
    const struct CharacterInstance* proximityCharacter = nullptr;
    // As a builder creature: the item-table row shown for the item it drops (-1 none).
    int16_t shownItemRow = -1;
};
constexpr uint8_t kObstacleLockedOpen = 0x4;
constexpr uint8_t kObstacleLockedShut = 0x8;

// What the presence machine reads of one character; its owner fills it every frame.
struct ObstacleCharacter {
    const void* identity = nullptr;
    const float* point = nullptr; // the point tested against the obstacle
    bool inPlay = false;
    // The character-wide exclusions: exclude byte, excluded type, trigger bit, status bit, action flag.
    bool excluded = false;
    uint8_t playerIndex = 255;
    bool playerControlled = false;
    bool padDriven = false;
    bool computerPlayer = false;
    bool riding = false; // exempt from the standing test
    bool carrying = false;
    bool firstAbility = false;
    bool secondAbility = false;
    int32_t standObjectId = -1;
    int8_t playerGroup = -1;
    uint8_t* touchFlags = nullptr;
    uint8_t weight = 0; // the weight byte of its type parameters
};

class GizmoObstacle : public GizmoBase, public ObstacleFields {
public:
    ~GizmoObstacle() override;
    int32_t GetNumOutputs() override { return 8; }
    uint32_t GetOutput(int32_t index, int32_t ignoreOff) override;
    const char* GetOutputName(int32_t index) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t version) override;
    void SaveExtraData(WorldInfo* level) override;
    int32_t GetNumProperties() override;
    int32_t GetActiveProperty() override { return GetNumProperties() ? 0 : -1; }
    float GetProperty(int32_t index) override;
    void SetProperty(int32_t index, float value) override;
    bool StepProperty(int32_t index, float direction) override;
    void SetActive(int32_t on) override;
    // Two-phase: mode bit 0x1 asks whether the switch would change anything, then it is applied.
    uint32_t Switch(int32_t value, int32_t mode) override;
    void Reset(WorldInfo* level) override;
    // The objects follow the visible bit, except that a builder piece asking to start hidden keeps them
    // hidden while the level builder is not playing.
    void SetVisible(int32_t on) override;
    void SetRenderFlag(int32_t value) override;
    GameAnimSet* GetAnimObject() override { return animSetPtr; }
    // The objects as a build-it pile's bricks: each one's target its matrix at its end time, its
    // start moved out round the position (or, arranged, stacked below the targets).
    bool HasBuildPieces() override { return true; }
    struct GizBuildItArray* BuildPieces(WorldInfo* level, struct GizBuildItArray* array, int32_t arrange) override;
    // An instance's objects, trigger point and box follow its placement, or the scene object it is linked to.
    void OnPlacementChanged() override;
    // The objects' average translation goes to the point (the matrix's translation), each object
    // keeping its offset from that average and its own turn.
    void MoveTo(const float* position) override;
    void SetWorldMatrix(const float* matrix) override;

    // Up is preferred; true when the value changed.
    bool Step(int32_t index, bool up, bool down);
    // The set's play state (0 start, 1 forward, 2 end, 3 back, 4 stopped); -1 without a set.
    int32_t PlayState() const;
    bool BoxKind() const { return kind == 5 || kind == 6 || kind == 13; }
    // Strictly inside the trigger sphere (squared distance to triggerPoint below triggerRadius squared).
    bool InTriggerSphere(const float* point) const;
    // Inside the turned trigger box, which stands on triggerPoint (0.02 below it allowed).
    bool InTriggerBox(const float* point) const;
    // The weight the presence machine needs; above 0 selects weight mode.
    float NeededWeight() const;
    // The stud total a kind-8 obstacle of subKind 0-2 waits for (1 when studValue is 0).
    uint64_t RequiredStuds() const { return studValue ? studValue : 1; }
    bool Destroyed() const { return (stateFlags & 0x80) != 0; }

    GameAnimSet* animSetPtr = nullptr;
    int16_t zoneIndex = -1;
    const void* triggerSpecial = nullptr;
};

// The set's state bits the per-frame machine reads.
constexpr uint32_t kObstacleSetPlaying = 0x1;
constexpr uint32_t kObstacleSetStopped = 0x2; // marked stopped
constexpr uint32_t kObstacleSetListed = 0x4;
constexpr uint32_t kObstacleSetActiveObjects = 0x8;
// The set's flags as those bits; 0 without a set.
uint32_t GizmoObstacle_SetState(GameAnimSet* set);
// The set's start and end frames; false (both left) without a set or objects.
bool GizmoObstacle_FrameRange(GameAnimSet* set, float* start, float* end);
// The objects' average position at the current frame; false without a set or when it cannot be formed.
bool GizmoObstacle_AveragePosition(GameAnimSet* set, float* out);

class GizmoObstacleManager : public GizmoManager {
public:
    // Obstacles with game flags are handed to the game's per-frame hook, before the characters.
    void Update(WorldInfo* level, float frameTime) override;
    // The mirrored objects and the game's draw hook of every drawn obstacle.
    void Draw(WorldInfo* level, float frameTime) override;
    // After the characters: trigger names, each kind's trigger, sounds, shake, studs and the end
    // effects; drives and pulls must be renewed every frame, the presence list is emptied.
    void PostUpdate(WorldInfo* level, float frameTime) override;
    // A bolt that hit a physics body: 1 when the body is one of an obstacle's objects (the bolt is used up).
    uint32_t BoltHit(WorldInfo* level, void* bolt, int32_t arg) override;
    // A bolt's swept path (points from last to first against the bounding spheres): 1 when it met one.
    uint32_t TestBoltOverlap(WorldInfo* level, void* character, const float* points, int32_t count, float pointRadius,
                             const float* boxMin, const float* boxMax, void* bolt, int32_t hitKind, void* out) override;
    // A bolt's aiming target among the live obstacles of the active list (the search words are a
    // GizmoAimSearch): the nearest inside the square, the distance and the bolt type's cone; the
    // out point is its centre and the normal zero.
    GizmoHead* FindTarget(struct CharacterInstance* character, const struct GizmoTargetSearch* search, float* distance,
                          float* point, float* normal, uint8_t* extra) override;
    // The builder's preview: GizmoObstacleManager_DrawAt, the first type argument asking for the characters.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t withCharacters, int32_t) override;
    // Resolves every pending blowUpRef by name among the level's destroyable objects; in the level the
    // level table designates, obstacles named "CHEST_SNAP" settle from their objects.
    void EndLoad(WorldInfo* level) override;
    // Every obstacle's start and end sound; the turning kinds add the game's six turn sounds.
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    // Trigger character names are looked up again at the next late update.
    void ResolveLinks(WorldInfo* level) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kObstacleSectionVersion; }
    // Sections of versions the reader does not know (above 35) are skipped whole.
    bool Load(WorldInfo* level, int32_t fileVersion) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
    // A removed obstacle stops being the current target.
    void OnGizmoRemoved(GizmoBase* gizmo) override;

    GizmoBase* cameraObstacle = nullptr;
    // The obstacle the game marks as its current target, and the seconds it has been one.
    GizmoObstacle* currentTarget = nullptr;
    float currentTargetTimer = 0.0f;
};

// The level builder's fill-layer globals.
struct ObstacleBuilderFill {
    float* fillLevel = nullptr;
    int32_t* fillMode = nullptr;
    float floorLevel = 0.0f;
    bool playing = false; // the builder's mode word is 1
};

// What a swept bolt carries for the obstacles.
struct ObstacleSweepBolt {
    GizmoBase* homingTarget = nullptr; // the gizmo a homing bolt is after (target kind 6), else null
    bool homing = false;
    bool ownerPlayerControlled = false;
    int32_t owner = -1; // the owner's player index
    float radius = 0.0f;
    float strength = 0.0f;
    bool passThrough = false;
    float position[3] = {};
};

// What obstacles need of the sound system and the item types; their owners
// install them. A missing hook answers as an absent neighbour. The animation
// sets are the level's own and are called directly.
struct GizmoObstacleHooks {
    // The game's obstacle hooks, called when gameFlags is non-zero.
    void (*startStop)(GizmoObstacle* obstacle, int32_t starting); // optional: the game installs none
    // The level builder's counter pair 0 or 1 (current, target); false when there is none.
    bool (*builderPair)(WorldInfo* level, int32_t pair, int32_t* current, int32_t* target);
    // Whether the engine object id is one of the obstacle's objects.
    bool (*isOwnObject)(GizmoObstacle* obstacle, int32_t objectId); // optional: none reads the obstacle's records
    // Bolt hits: the game's veto.
    bool (*acceptHit)(WorldInfo* level, GizmoObstacle* obstacle, void* bolt); // optional: none accepts every hit

    // Weight mode: the record flags of the object with that engine id (-1 when none).
    int32_t (*objectFlags)(GizmoObstacle* obstacle, int32_t objectId); // optional: none reads the records
    // The builder-camera rule: the game's builder-camera setting and the level record's flag.
    bool (*builderCamera)(WorldInfo* level);
    // Swept bolts: the game's bolt-hit callback.
    void (*boltHitCallback)(void* character, const float* points, int32_t count); // optional: the game installs none
    // Whether the obstacle is one of the builder's two selected gizmos, and its kind-9 height value.
    bool (*builderSelected)(GizmoObstacle* obstacle, float* height);
    // The play query (-1 none, 0 no, 1 yes) and the builder's stage; the players' fill ability.
    int32_t (*builderPlayQuery)(WorldInfo* level, GizmoObstacle* obstacle);
    int32_t (*builderStage)(WorldInfo* level);
    bool (*playerFillAbility)(WorldInfo* level);
    // The socket holding the gizmo: false when none; its fill value and whether it holds a "BuilderToggleOn".
    bool (*holdingSocket)(WorldInfo* level, GizmoObstacle* obstacle, float* fillValue, bool* holds, bool* toggleOn);
    // The labels: the game's stud icon left of a point.
    void (*drawStudIcon)(float x, float y, float scale, uint8_t alpha); // optional: drawn when the game has an icon
    // Aiming: the character's current target while the game's keep-target aiming option is on
    // (null otherwise).
    const GizmoBase* (*keptAimTarget)(const void* character);
    // The builder's preview characters: the gizmo's builder piece record (its two character ids,
    // -1 none; its scale; its two animation-state slots), false without one; a character's
    // animation state made from its definition (null when the type is not loaded), updated and
    // drawn at a matrix; its first locator's matrix; its table angle.
    bool (*builderCharacters)(GizmoBase* gizmo, int16_t ids[2], float* scale, void*** states);
    void* (*createAnimState)(int16_t character);
    void (*drawAnimState)(void* state, const float* matrix);
    bool (*firstLocator)(void* state, float* matrix);
    int32_t (*tableAngle)(int16_t character);
};
extern GizmoObstacleHooks gGizmoObstacle;
// A destroyable object (blow-up gizmo) of the level by name; null when unknown.
GizmoBase* GizmoObstacle_FindDestroyable(WorldInfo* level, const char* name);
// The break of blowUpRef: at each object's place (obstacle flag 0x200) or once at the centre.
void GizmoObstacle_BreakDestroyable(WorldInfo* level, GizmoObstacle* obstacle);
// A player slot's stud counter; false when the slot has no player.
bool GizmoObstacle_StudCounter(WorldInfo* level, int32_t slot, int64_t* value);
// The player's character when it is player controlled (else null), and its first ability bit.
const void* GizmoObstacle_PlayerCharacter(WorldInfo* level, int32_t player);
bool GizmoObstacle_PlayerHasFirstAbility(WorldInfo* level, int32_t player);
// What a bolt that hit a body carries (false when it hit no body), and what a swept bolt carries.
bool GizmoObstacle_BoltBody(void* bolt, int32_t* bodyId, float* position, int32_t* owner, float* strength);
bool GizmoObstacle_SweepBolt(void* bolt, ObstacleSweepBolt* out);
// A refused bolt turned off the obstacle: its flight mirrored about the direction (a deflected copy).
void GizmoObstacle_DeflectBolt(void* bolt, const float* direction);
// A character's centre point; the trigger scene object's position (false without a matrix).
bool GizmoObstacle_CharacterCentre(void* character, float* out);
bool GizmoObstacle_SpecialPosition(const void* special, float* out);
// Whether the level is the one the level table's global level record designates.
bool GizmoObstacle_DesignatedLevel(WorldInfo* level);
// A presence beyond the characters: the default camera's target (false while no player has the camera).
bool GizmoObstacle_CameraTarget(WorldInfo* level, float* out);
// The default game camera shaken once.
void GizmoObstacle_ShakeCamera();
int32_t GizmoObstacle_ItemTypeByName(const char* name); // -1 when unknown
// The sound list of the level being loaded (else the current one): a sample added once, and a game sound's sample.
void GizmoObstacle_AddSound(int32_t sample);
void GizmoObstacle_AddGameSound(int32_t gameSound);
// With the game's sight check on, whether the sight from the origin to the obstacle's centre is blocked.
bool GizmoObstacle_AimBlocked(const float* origin, GizmoObstacle* obstacle);
// The labels: a world point projected by the current camera with a radius (false behind it), and a text
// printed at a screen point with colour (0xRRGGBB), alpha and flags.
bool GizmoObstacle_Project(const float* point, float radius, float* screenX, float* screenY, float* size);
// The set's objects' count; object i of the set as a brick: its special, its matrix at its end time and
// its radius (false when the set has no such object).
int32_t GizmoObstacle_ObjectCount(GameAnimSet* set);
bool GizmoObstacle_BrickObject(GameAnimSet* set, int32_t object, KuboSpecial** special, float* endMatrix, float* radius);
// Object i's special's world matrix (false when the set has no such object), and set.
bool GizmoObstacle_ObjectMatrix(GameAnimSet* set, int32_t object, float* matrix);
void GizmoObstacle_SetObjectMatrix(GameAnimSet* set, int32_t object, const float* matrix);
void GizmoObstacle_PrintText(const char* text, float x, float y, uint32_t rgb, uint8_t alpha, int32_t flags);
const char* GizmoObstacle_ItemTypeName(int32_t id);
// The level's stud spread: 12.0 when its level record asks for it.
bool GizmoObstacle_WideStudSpread(WorldInfo* level);
bool GizmoObstacle_ZoneVisible(WorldInfo* level, int32_t zone);
// An object the file names, added to the obstacle's set (reported when the level lacks it).
void GizmoObstacle_AddObject(WorldInfo* level, GizmoObstacle* obstacle, const ObstacleObjectRef& object);
int16_t GizmoObstacle_FindZone(WorldInfo* level, const float* position);
bool GizmoObstacle_StartsHidden(GizmoObstacle* obstacle); // the builder piece's option, outside builder play
float GizmoObstacle_Clock();

// The game's values the obstacles read: the hint marked when a weight is met
// (-1 none) and the level record the "CHEST_SNAP" obstacles settle in (null none).
struct GizmoObstacleValues {
    int32_t hintId = -1;
    int32_t excludedType = -1; // characters of this type never count for obstacle triggers (-1 none)
    const struct LevelRecord* designatedLevel = nullptr;
};
extern GizmoObstacleValues gObstacleValues;
// The game's obstacle hint (gObstacleValues.hintId) marked seen; the game's frame counter.
void GizmoObstacle_MarkHint();
uint32_t GizmoObstacle_FrameCount();

// The level builder's and templates' preview at a placement; the alpha is the colour's top byte / 255.
// With characters and obstacleFlags 0x1000000 the objects show their end pose. True when drawn.
// The one or two characters of the gizmo's builder piece at a placement (with turn, the first
// character's table angle taken back); the second stands at the first one's first locator.
void GizmoObstacleManager_DrawBuilderCharacters(GizmoBase* gizmo, const float* position, uint16_t angleX,
                                                uint16_t angleY, uint16_t angleZ, int32_t turn);
bool GizmoObstacleManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                 uint16_t angleZ, float scale, uint32_t colour, bool withCharacters);

// -1 until registration.
extern int32_t GizmoObstacle_TypeId;

void GizObstacle_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoObstacle_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// studValue's step: 100 below 10000, else 10 to the (digits - 2).
uint32_t GizmoObstacle_StudStep(uint32_t value);

// Runtime flags of one frame.
constexpr uint32_t kObstacleDriven = 0x1;
constexpr uint32_t kObstaclePulled = 0x2;

// The presence list of one frame: up to 16 points with their owners.
constexpr int32_t kObstacleMaxPresences = 16;
struct ObstaclePresence {
    uint32_t tag;
    const float* point;
    std::uintptr_t owner;
};
// A null point and entries beyond 16 are ignored.
void GizmoObstacle_AddPresence(const float* point, uint32_t tag, std::uintptr_t owner);
void GizmoObstacle_ClearPresences();
int32_t GizmoObstacle_PresenceCount();
const ObstaclePresence* GizmoObstacle_Presence(int32_t index);

// The level's obstacle manager; null when it has none.
GizmoObstacleManager* GizmoObstacle_Manager(WorldInfo* level);
// The nearest obstacle (by squared distance from point to its position) whose gameFlags share a bit
// with mask, other than excluded; null for a zero mask. liveOnly: visible, active, not destroyed and
// not moving. The distance is written when asked for.
GizmoObstacle* GizmoObstacle_FindByMask(WorldInfo* level, const float* point, uint32_t mask, float* outDistance,
                                        bool liveOnly, const GizmoObstacle* excluded);
// The first visible (and with activeOnly active) obstacle, not destroyed, of that name (any case).
GizmoObstacle* GizmoObstacle_FindByName(WorldInfo* level, const char* name, bool activeOnly);
uint64_t GizmoObstacle_TotalStudValue(GizmoObstacleManager* manager);
// The visible and active obstacle (of that kind, -1 any) nearest to the point: by the objects' current
// average position with useObjects (obstacles without one are skipped), else by the position.
GizmoObstacle* GizmoObstacle_FindNearest(WorldInfo* level, const float* point, bool useObjects, float* outDistance,
                                         int32_t kind);
// The nearest kind-7 obstacle the character may pull (by the objects' current average position).
GizmoObstacle* GizmoObstacle_FindWhipTarget(WorldInfo* level, const ObstacleCharacter* character, bool activeOnly);
// The object carrying the engine id, when the obstacle's objects have ids; null otherwise.
ObstacleObjectRef* GizmoObstacle_FindObject(GizmoObstacle* obstacle, int32_t engineId);
// The engine object id of object i's body: -1 without one, and while the level has no physics scene.
int32_t GizmoObstacle_BodyId(WorldInfo* level, GizmoObstacle* obstacle, int32_t object);
// Whether a sight ray that hit something hit this obstacle (its body, or its sphere for hit-triggered
// obstacles without body ids).
int32_t GizmoObstacle_IsPointInside(GizmoObstacle* obstacle, const float* origin, const float* aimOffset,
                                    const float* hitOffset, int32_t bodyId);
// The current target obstacle and its timer; null (timer 0) when the level has none, or the
// marked obstacle has left the manager.
GizmoObstacle* GizmoObstacle_CurrentTarget(WorldInfo* level, float* timer);
// The camera's obstacle: the first without the builder-camera rule, the second only with it.
GizmoObstacle* GizmoObstacle_GetCameraObstacle(WorldInfo* level);
GizmoObstacle* GizmoObstacle_GetBuilderCameraObstacle(WorldInfo* level);
// A kind-4 drive for this frame: direction above 0 toward the end, below toward the start, 0 stops.
void GizmoObstacle_Drive(GizmoObstacle* obstacle, float direction);

// Centre and radius (at least 0.25) over the objects at the current frame.
bool GizmoObstacle_UpdateBounds(GizmoObstacle* obstacle);
// The obstacle's stud reward, with its bounds made current first.
void GizmoObstacle_SpillStuds(GizmoObstacle* obstacle);
// Breaks the destroyable object the obstacle names and hides its objects.
void GizmoObstacle_BlowUp(GizmoObstacle* obstacle, WorldInfo* level);
// Stops the set; with settleFlags bit 0 its play state is recomputed from its objects.
void GizmoObstacle_StopAndSettle(GizmoObstacle* obstacle);
void GizmoObstacle_JumpToEnd(GizmoObstacle* obstacle);
void GizmoObstacle_ResetToStart(GizmoObstacle* obstacle);
// Held obstacles (stateFlags 0x40) keep their objects' mode off.
void GizmoObstacle_SetHeld(GizmoObstacle* obstacle, int32_t on);
// |end - start| / (speed x 60) seconds; 0 without a set or for a speed of 0.001 or less.
float GizmoObstacle_GetAnimDuration(GizmoObstacle* obstacle);

// Play toward the end (toward the start for a negative direction); Return plays back.
// Obstacles without an animation set are left alone.
void GizmoObstacle_Start(GizmoObstacle* obstacle);
void GizmoObstacle_Return(GizmoObstacle* obstacle);
// The trigger handlers of the kinds that need no presence search; the first two
// answer true when the presence machine is to run after them.
bool GizmoObstacle_TriggerAuto(GizmoObstacle* obstacle);
bool GizmoObstacle_TriggerAfterStart(GizmoObstacle* obstacle);
void GizmoObstacle_TriggerDriven(GizmoObstacle* obstacle, float frameTime);
void GizmoObstacle_TriggerStuds(WorldInfo* level, GizmoObstacle* obstacle);
// Kind 9: the builder's fill layer follows the obstacle's height; outside play it plays or stops by its
// height over the floor. The builder runs the two updates every frame.
void GizmoObstacle_TriggerFill(WorldInfo* level, GizmoObstacle* obstacle);
void GizmoObstacle_UpdateFillLevels(WorldInfo* level, float frameTime);
void GizmoObstacle_UpdateFillToggles(WorldInfo* level);

// The characters the machine considers, described from the game's character list (only the 8 player
// slots when playersOnly); the count written.
int32_t GizmoObstacle_Characters(WorldInfo* level, bool playersOnly, ObstacleCharacter* out, int32_t max);
// The characters the presence machine considers (at most 64). Between Begin and End (one late
// update) each list kind is asked of the character code once.
int32_t GizmoObstacle_Candidates(WorldInfo* level, bool playersOnly, const ObstacleCharacter** out);
void GizmoObstacle_BeginCandidateFrame();
void GizmoObstacle_EndCandidateFrame();
// The presence machine of kinds 1, 2, 5, 6 and 13 (presence mode), then the start / hold / return machine.
void GizmoObstacle_TriggerByPresence(WorldInfo* level, GizmoObstacle* obstacle, float frameTime);

// The names the AI script and game code use for the same operations.
inline void Obstacle_PlayForward(GizmoObstacle* obstacle, int32_t) { GizmoObstacle_Start(obstacle); }
inline void Obstacle_PlayBackward(GizmoObstacle* obstacle) { GizmoObstacle_Return(obstacle); }
// A bolt hit: 1 when the obstacle took it (hit-triggered obstacles start, hit-destroyed ones break).
int32_t GizmoObstacle_TakeHit(WorldInfo* level, GizmoObstacle* obstacle, const float* position, int32_t owner,
                              float strength, void* bolt);
// A whip pull for this frame (direction 1.0 or -1.0); a mode-0 obstacle at its end ignores it
// unless obstacleFlags 0x100 is set.
void GizmoObstacle_Pull(GizmoObstacle* obstacle, const void* character, float direction);
