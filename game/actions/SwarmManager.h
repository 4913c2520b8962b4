#pragma once

// The level's creature-swarm manager: its settings line, the member types,
// the members and their behaviours, the member factory, and the grid,
// chain and formation work of the packs the members are made in.

#include "gameapi/ai/SwarmPaths.h"
#include "gameapi/ai/VadadazPacks.h"
#include "gameapi/framework/cVadadazManagerBaseThing.h"

#include <cstdint>

struct RyParser;
struct LevelRecord;
class cVadadazManager;
struct SwarmPack;

struct VadadazSettings {
    uint8_t testMode = 0;  // 0 none, 1 box test, 2 crowd test
    uint8_t marchTest = 0;
    float density = 1.0f;
    float wavePeriod = 0.0f; // seconds a turn of the crowd's wave; 0 no wave
};

// The level's swarm record; the manager clears its pointer when destroyed.
struct VadadazSwarmRecord {
    cVadadazManager* manager = nullptr;
    VadadazSettings* settings = nullptr;
};
extern VadadazSwarmRecord gLevelSwarm;

// Reads the words of the rest of the parser's line; unknown words are
// ignored and a density or wave word without its number keeps the default.
void VadadazSettings_Read(RyParser* parser, VadadazSettings* settings);
// The level keyword's handler: the level's settings are replaced.
void VadadazManager_LevelKeyword(RyParser* parser, LevelRecord* record);
// Frees the level's settings (the manager, when one exists, keeps none).
void VadadazSwarm_ClearSettings();

// Member types and their animation entries.
constexpr int32_t kVadadazMemberTypes = 10;
constexpr int32_t kVadadazAnimEntries = 12;
enum VadadazAnim : uint8_t { kVadadazIdle = 0, kVadadazClap = 1, kVadadazWalk = 2, kVadadazWave = 4, kVadadazHop = 5 };
constexpr uint8_t kVadadazNoAnimState = 6;
constexpr uint8_t kVadadazNoAnimId = 255;

struct VadadazAnimEntry {
    void* animationSet = nullptr;
    void* model = nullptr;
    float frameCount = 0.0f;
    int32_t animationId = -1;
    uint32_t loop = 0;
};

struct VadadazMemberType {
    uint8_t loaded = 0;
    VadadazAnimEntry entries[kVadadazAnimEntries];
};

// What the level's scene gives a member type's animation entry.
struct VadadazFoundAnim {
    void* animationSet = nullptr;
    void* model = nullptr;
    float frameCount = 0.0f;
    int32_t animationId = -1;
};

// A cell's ground plane in cell units.
struct VadadazGroundPlane {
    float height = 0.0f, slopeX = 0.0f, slopeZ = 0.0f, cross = 0.0f;
};
float VadadazGround_Height(const VadadazGroundPlane& plane, float fx, float fz);
// The ground plane of the swarm grid's cell under (x, z) (the edge cell
// outside the grid) and the fractional cell coordinates; false without a grid.
bool VadadazGrid_CellPlane(const struct SwarmGrid* grid, float x, float z, VadadazGroundPlane* plane, float* fx,
                           float* fz);

enum VadadazBehaviour : uint8_t {
    kVadadazWalkInPlace = 0,
    kVadadazCrowd = 1,
    kVadadazWaveBehaviour = 2,
    kVadadazFollowPath = 3,
    kVadadazHopBehaviour = 4,
};

// An event sent to members (kinds 2 to 5 are the members' own).
struct VadadazMemberEvent {
    int32_t kind = 0;
    const float* objectDirection = nullptr;   // kind 2: the object's direction vector
    const float* characterPosition = nullptr; // kinds 3, 4: the character's position
};

class KrawlyBigBugDovanTest : public KreepyKrawlyMovable<KrawlyBigBugDovanTest> {
public:
    KrawlyBigBugDovanTest() = default;
    KrawlyBigBugDovanTest(KrawlyBigBugDovanTest&& other) noexcept;
    // Leaves the pack's member chain.
    ~KrawlyBigBugDovanTest() override;
    void Relocate(KreepyKrawlyComplexBase* oldAddress) override;
    bool Update(VadadazPack* pack, float dt) override;
    void Draw(const float* matrix) override;

    const VadadazAnimEntry* animation = nullptr;
    float speeds[2] = {};
    uint32_t packValue = 0;
    uint16_t heading = 0;
    uint16_t headingFlags = 0;
    uint8_t behaviour = kVadadazWalkInPlace;
    uint8_t animState = 0;
    uint8_t animId = kVadadazNoAnimId;
    uint8_t restart = 1;
    uint32_t pathValue = 0;
    const VadadazMemberType* type = nullptr;
    float animTime = 0.0f;
    KrawlyBigBugDovanTest* nextInPack = nullptr;
    SwarmPack* pack = nullptr;
    int32_t column = 0, row = 0;
    // Crowd: cycles left, frame rate. Hop: vertical speed, coin, landed.
    int32_t cycles = 0;
    float rate = 0.0f;
    float verticalSpeed = 0.0f;
    uint8_t coin = 0;
    uint8_t landed = 0;
    // Follow path: the path node, the target point (its fourth value the
    // off-path flag) and its squared horizontal distance last step.
    uint8_t offPath = 0;
    int32_t pathNode = -1;
    float target[4] = {};
    float targetDistance = 0.0f;
};

void VadadazMember_Init(KrawlyBigBugDovanTest* member, const VadadazMemberType* types, const float* position,
                        uint16_t heading, int32_t typeIndex);
void VadadazMember_Retire(KrawlyBigBugDovanTest* member);
// Takes other's place in its pack's member chain.
void VadadazMember_TakePlace(KrawlyBigBugDovanTest* member, KrawlyBigBugDovanTest* other);
void VadadazMember_Step(KrawlyBigBugDovanTest* member, float dt);
bool VadadazMember_HandleEvent(KrawlyBigBugDovanTest* member, const VadadazMemberEvent& event);
// The entry's time advanced at rate frames a second; true when it reached
// or passed the end (wrapped when the entry loops).
bool VadadazMember_Advance(KrawlyBigBugDovanTest* member, float dt, float rate);
void VadadazMember_StartAnim(KrawlyBigBugDovanTest* member, uint8_t entry);

// The program-wide member factory.
class cGameKreepyKrawlyComplexHandler : public SwarmMemberFactory {
public:
    virtual uint32_t GetMemberSize() const { return sizeof(KrawlyBigBugDovanTest); }
    virtual uint32_t GetBlockSize(int32_t n) const { return n > 0 ? static_cast<uint32_t>(n) * GetMemberSize() : 0; }
    // n zero-filled members, each made with the member class; null for n
    // below 1 or when memory runs out. The caller destroys the members first.
    virtual KrawlyBigBugDovanTest* AllocateMembers(int32_t n);
    virtual void FreeMembers(void* block);
    uint64_t totalBytes = 0;
};
extern cGameKreepyKrawlyComplexHandler gKreepyKrawlyHandler;

// What the manager reaches of neighbours not built here.
struct VadadazServices {
    // A special object's animation of a name; false when either is missing.
    // Optional: without it no member type loads.
    bool (*findAnimation)(const char* objectName, const char* animationName, VadadazFoundAnim* out) = nullptr;
    // The path spline of a march object (null: it has none).
    const SwarmSpline* (*objectSpline)(void* object) = nullptr;
    // The wave event (kind 3, point 0, strength 1.0) sent to the member groups.
    void (*sendWave)(cVadadazManager* manager, const float* direction) = nullptr;
};

// A member group's steering values, in 16-bit angle units a step.
struct VadadazSteering {
    float fineLimit = 0.0f;
    float fineGain = 0.0f;
    float smallStep = 0.0f;
    float largeStep = 0.0f;
};
// One follow-path step's turn, for the heading direction (dx, dz of the
// table) and the offset to the target; the factor is 3 when lost.
float VadadazSteer_Turn(const VadadazSteering& s, float dirX, float dirZ, float offX, float offZ, float factor);
extern VadadazServices gVadadazServices;
// The swarms' draws from the engine's shared generator: a whole number lo..hi
// (lo when hi is not above it) and a number in [0, 1).
int32_t Vadadaz_RandomInt(int32_t lo, int32_t hi);
float Vadadaz_RandomFloat();
// The scene objects the crowds and marches stand on are the level's paths: those whose names begin with
// the prefix (any case, at most max), a path's name (null none), and its points (at most max).
int32_t Vadadaz_ListLevelPaths(const char* prefix, void** out, int32_t max);
const char* Vadadaz_LevelPathName(void* object);
int32_t Vadadaz_LevelPathPoints(void* object, float (*out)[3], int32_t max);

// A march path seen through the point adjuster its object's name selects
// (the text in braces): "HackY2Corridor" lowers every point whose x is above
// 0 by 1.0, "y2FoyerStairs" changes nothing.
class VadadazAdjustedSpline : public SwarmSpline {
public:
    const char* Name() const override { return source ? source->Name() : nullptr; }
    int32_t PointCount() const override { return source ? source->PointCount() : 0; }
    void PointMatrix(int32_t index, float* out16) const override;
    float PointWidth(int32_t index) const override { return source ? source->PointWidth(index) : 0.0f; }

    const SwarmSpline* source = nullptr;
    uint8_t lowerPositiveX = 0;
};
// A level path as a march's spline: its points, each facing the next along
// the ground (the last facing as the one before it), with no width.
class VadadazPathSpline : public SwarmSpline {
public:
    const char* Name() const override;
    int32_t PointCount() const override;
    void PointMatrix(int32_t index, float* out16) const override;
    float PointWidth(int32_t) const override { return 0.0f; }

    const struct RySceneSpline* path = nullptr;
};

// Puts the adjuster a brace name selects over the path; false (nothing
// installed) for a name that selects none.
bool VadadazAdjustedSpline_Select(VadadazAdjustedSpline* adjusted, const char* braceName, const SwarmSpline* path);

// A pack definition: what a member group is made from (a march object's
// path or a crowd object's chain), with the values its members walk by.
struct VadadazDefinition {
    VadadazDefinition* next = nullptr;
    void* object = nullptr;
    uint8_t march = 0;
    int32_t poolSize = 0;
    char name[32] = {}; // the text in square brackets of the object's name
    float step = 0.02f; // of the path walk that places a march's members
    SwarmSettings settings;
    // Normal and lost speed, per member step.
    float speeds[2] = {0.02f, 0.01f};
    VadadazSteering steering{4.0f, 100.0f, 300.0f, 1200.0f};
    struct VadadazGroup* group = nullptr;
    // A march's point adjuster (the text in braces of its object's name) and
    // the path it shows the group when one is selected.
    char adjuster[32] = {};
    VadadazAdjustedSpline adjustedPath;
    // A march object's own level path when no object spline is installed.
    VadadazPathSpline objectPath;
};

// The member group of a definition: its swarm record (grid, direction
// table, corridor path and the members it draws) and its active flag.
struct VadadazGroup {
    VadadazGroup* next = nullptr;
    VadadazDefinition* definition = nullptr;
    Swarm swarm;
    uint8_t active = 1;
};

// A definition from a scene object, appended to the manager's list; the
// object's name gives the bracket name and the walk step, a march's path
// its grid box. Null when memory runs out.
VadadazDefinition* VadadazDefinition_Create(cVadadazManager* manager, void* object, uint8_t march);
// The group of a definition, made once (through the swarm set-up) and
// appended to the manager's group list; later calls return it.
VadadazGroup* VadadazManager_AddGroup(cVadadazManager* manager, VadadazDefinition* definition);
// The group a member's pack draws from (null: the pack has none).
VadadazGroup* VadadazMember_Group(const KrawlyBigBugDovanTest* member);
// The path of a member's group, its corridor: the node a position belongs to (-1 none), the next target point
// from a node (false none), the node after one, a member put onto a node (position and heading), and the group's
// steering values (false: no group; the walker stays put).
int32_t VadadazCorridor_Node(const KrawlyBigBugDovanTest* member, const float* position);
bool VadadazCorridor_Target(const KrawlyBigBugDovanTest* member, int32_t node, float* out4, const float* position,
                            float lookAhead, float lookAheadLost, bool lost);
int32_t VadadazCorridor_NextNode(const KrawlyBigBugDovanTest* member, int32_t node);
void VadadazCorridor_Place(KrawlyBigBugDovanTest* member, int32_t node);
bool VadadazCorridor_Steering(const KrawlyBigBugDovanTest* member, VadadazSteering* out);

// The special objects member types 0 to 8 are named after.
extern const char* const kVadadazTypeNames[kVadadazMemberTypes];

// The settings a pack is made from, and the pack.
struct VadadazPackSpec {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    char name[48] = {};
    void* chainSource = nullptr;
    void* reserved = nullptr;
    void* pathSource = nullptr;
    uint16_t yaw = 0;
    int32_t columns = 0, rows = 0;
    float spacing = 0.0f;
    uint32_t colour = 0xFF00FF;
    void* memberSystem = nullptr;
    cVadadazManager* manager = nullptr;
    void* handler = nullptr;
};

struct SwarmPack {
    SwarmPack* next = nullptr;
    SwarmPack* prev = nullptr;
    KrawlyBigBugDovanTest* members = nullptr;
    void* memberSystem = nullptr;
    void* handler = nullptr;
    cVadadazManager* manager = nullptr;
    char name[48] = {};
    float placement[16] = {};
    float fitted[16] = {};
    uint32_t colour = 0;
    int16_t yaw = 0, fittedYaw = 0;
    void* chainSource = nullptr;
    void* reserved = nullptr;
    void* pathSource = nullptr;
    int32_t columns = 0, rows = 0;
    float spacing = 0.0f;
    float frameTime = 0.0f;
    uint8_t populated = 0;
    uint32_t actionResult = 0;
    uint32_t packValue = 0;
    // The member store the swarm system steps.
    VadadazPack store;
    VadadazTiming timing;
    void* block = nullptr;
};

void VadadazPack_Init(SwarmPack* pack, const VadadazPackSpec& spec);
// Creates the grid members; does nothing once populated.
void VadadazPack_Populate(SwarmPack* pack);
// Members on the chain points after the first (all facing the first), by
// the settings' density; listed member types chosen at random.
void VadadazPack_PopulateChain(SwarmPack* pack, const float (*points)[3], int32_t pointCount, const int32_t* types,
                               int32_t typeCount, float density);
// Members along the pack's group path, one every step by the density;
// each walks the path from where it stands.
void VadadazPack_PopulatePath(SwarmPack* pack, const int32_t* types, int32_t typeCount, float density);
void VadadazPack_FitFormation(SwarmPack* pack);
// The layout point of a grid column and row before the placement.
void VadadazPack_LayoutPoint(const SwarmPack* pack, int32_t column, int32_t row, float* out3);
// A point transformed by a placement (rows are axes, row 3 the translation).
void VadadazPlacement_Transform(const float* m, const float* p, float* out3);
void VadadazPlacement_Make(float* m, uint16_t yaw, const float* position);
// Destroys the members and frees them and the pack.
void VadadazPack_Free(SwarmPack* pack);
int32_t VadadazPack_MemberCount(const SwarmPack* pack);

// A pack's configuration read from its scene object's name.
struct VadadazTypeList {
    int32_t types[32] = {};
    int32_t count = 0;
    uint8_t wave = 0;
};
void VadadazPack_ParseMemberTypes(VadadazTypeList* list, const VadadazMemberType* types, const char* name);
float VadadazPackName_Step(const char* name);
// The text between open and the next close, at most 31 characters; false
// when there is none.
bool VadadazPackName_Between(const char* name, char open, char close, char* out32);

class cVadadazManager : public cVadadazManagerBaseThing, public SwarmOwner {
public:
    cVadadazManager(LevelContainer* level, VadadazSettings* settings);
    ~cVadadazManager() override;
    const char* GetName() const override { return "VadadazManager"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    void LevelStarted() override;
    // No named swarm resource: the members draw their own types.
    void* FindResource(const char*) override { return nullptr; }

    VadadazMemberType* Types() { return static_cast<VadadazMemberType*>(records); }

    LevelContainer* level = nullptr;
    uint8_t started = 0;
    uint8_t built = 0;
    uint8_t rebuildRequest = 0;
    uint8_t rebuild = 0;
    float rebuildValue = 0.0f;
    uint32_t countdown = 0;
    VadadazSettings* settings = nullptr;
    SwarmPack* packHead = nullptr;
    SwarmPack* packTail = nullptr;
    int32_t packCount = 0;
    uint32_t packValues[3] = {0, 1, 2};
    uint32_t nextPackValue = 0;
    // The swarm system's stepping list (every pack's member store).
    VadadazPackList memberPacks;
    // The frame time the last member step was given.
    float lastMemberStep = 0.0f;
    struct KrawlyCrowdController* crowdController = nullptr;
    struct KrawlyMarchController* marchController = nullptr;
    // The definitions and their member groups (owned).
    VadadazDefinition* definitions = nullptr;
    VadadazGroup* groups = nullptr;
    int32_t groupCount = 0;
};

// Pack handlers: each builds one pack from its scene object.
class KrawlyPackHandler {
public:
    KrawlyPackHandler(cVadadazManager* manager, void* group, void* source);
    KrawlyPackHandler(const KrawlyPackHandler&) = delete;
    KrawlyPackHandler& operator=(const KrawlyPackHandler&) = delete;
    // Removes the handler's pack from the manager's list and frees it.
    virtual ~KrawlyPackHandler();
    virtual void Notify() {}
    virtual void Step();
    virtual void NotifyOther() {}
    virtual bool Build() { return false; }

    void* group = nullptr;
    cVadadazManager* manager = nullptr;
    SwarmPack* pack = nullptr;
    uint8_t enabled = 0, built = 0, builtThisFrame = 1;
    void* source = nullptr;
};

class KrawlyCrowdHandler : public KrawlyPackHandler {
public:
    KrawlyCrowdHandler(cVadadazManager* manager, void* group, void* source, uint16_t yaw)
        : KrawlyPackHandler(manager, group, source), yaw(yaw) {}
    bool Build() override;
    float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t columns = 0, rows = 0;
    uint16_t yaw = 0;
    // The closed track round the stands, made from the source object's spline
    // when the pack is built; empty for a grid crowd.
    LocatorPath track;
};

// A march's pack walks its group's path: without one it is not built.
class KrawlyMarchHandler : public KrawlyPackHandler {
public:
    using KrawlyPackHandler::KrawlyPackHandler;
    bool Build() override;
};

constexpr int32_t kKrawlyHandlers = 100;

struct KrawlyCrowdController {
    cVadadazManager* manager = nullptr;
    int32_t previousState = 0, state = 0;
    KrawlyPackHandler* handlers[kKrawlyHandlers] = {};
    int32_t count = 0;
    float timer = 0.0f;
    int16_t waveAngle = 0;
    uint8_t box = 0, crowd = 0;
};

struct KrawlyMarchController {
    cVadadazManager* manager = nullptr;
    int32_t previousState = 0, state = 0;
    KrawlyPackHandler* handlers[kKrawlyHandlers] = {};
    int32_t count = 0;
};

KrawlyPackHandler* KrawlyCrowd_Create(KrawlyCrowdController* controller, void* object, uint16_t yaw);
KrawlyPackHandler* KrawlyMarch_Create(KrawlyMarchController* controller, void* object);
void KrawlyCrowdController_Step(KrawlyCrowdController* controller, float dt);
void KrawlyMarchController_Step(KrawlyMarchController* controller);
// Unlinks a pack from the manager's lists (the pack is not freed).
void VadadazManager_RemovePack(cVadadazManager* manager, SwarmPack* pack);

// Made at level set-up when the level's swarm record holds settings: joins
// the container as a thing and the framework's listeners.
cVadadazManager* VadadazManager_Create(LevelContainer* level);
void VadadazManager_Update(cVadadazManager* manager, ThingProcessData* data);
void VadadazManager_LoadMemberTypes(cVadadazManager* manager);
void VadadazManager_Clear(cVadadazManager* manager);
// Appends a pack made from those settings to the manager's pack list.
SwarmPack* VadadazManager_AddPack(cVadadazManager* manager, const VadadazPackSpec& spec);

// The level message of a name, scoped to the manager's level (null without
// a level or a name), and a message's value (-1.0 without one).
class KUBOMessage;
KUBOMessage* VadadazManager_FindMessage(cVadadazManager* manager, const char* name);
float VadadazManager_GetMessageValue(const KUBOMessage* message);

// Small string-keyed lists: nodes with a copy of their name and a value.
struct NamedEntry {
    NamedEntry* next = nullptr;
    char* name = nullptr;
    void* value = nullptr;
};
struct NamedEntryList {
    NamedEntry* head = nullptr;
    NamedEntry* tail = nullptr;
};
// The node of exactly that name, else a new node appended with a copy of the
// name and the value (null for a null name or when memory runs out).
NamedEntry* NamedEntryList_FindOrAdd(NamedEntryList* list, const char* name, void* value);
NamedEntry* NamedEntryList_Find(const NamedEntryList* list, const char* name);
void NamedEntry_FreeName(NamedEntry* entry);
// Frees every node and its name.
void NamedEntryList_Free(NamedEntryList* list);
