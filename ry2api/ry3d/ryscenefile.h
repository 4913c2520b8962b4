#pragma once

// Scene files: the container, the object stream of big-endian chunks, the
// scene record and the file-form records of its chunks, and the loader.
//
// Every reader of the stream meets malformed input by failing the load: the
// stream reader keeps a sticky failure flag, counts are checked against the
// stream bytes left before anything is allocated, back references must name an
// earlier object of the same kind and type, and a failed load releases what it
// took (arena slot, heap blocks, object pages).

#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/rytexanm_gen.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/rymeshread.h"

#include <cstdint>

struct RYMTL;
struct RYMTLDESC;
using RyArena = RyMemArena;

// The engine's default arena: a heap arena over heap 0. Every empty array
// starts on it.
extern RyArena ryDefaultArena;

// A dynamic array whose storage comes from an arena.
template <typename T>
struct RyArenaArray {
    RyArena* arena = &ryDefaultArena;
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// A raw byte block.
struct RyAlignedBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

struct RyPoint3 {
    float x, y, z;
};
struct RyWords2 {
    uint32_t a, b;
};
struct RyWords3 {
    uint32_t w[3];
};
struct RyWords4 {
    uint32_t w[4];
};
struct RyMatrix44 {
    float m[4][4];
};

struct RySceneSpline {
    uint32_t nameOffset = 0; // file form: byte offset into the name table
    const char* name = nullptr;
    RyArenaArray<RyPoint3> points;
    int16_t pointCount = 0;
};

// "BSCB" lists.
struct RyBscbItem {
    uint16_t a, b;
    uint8_t c;
};
struct RyBscbSet {
    uint32_t nameOffset = 0;
    const char* name = nullptr;
    RyArenaArray<RyBscbItem> items;
};
struct RyBscbGroup {
    uint32_t nameOffset = 0; // with `word`, the file form of a special handle
    uint32_t word = 0;
    void* handleScene = nullptr; // run-time handle {scene, special}
    void* handleSpecial = nullptr;
    RyArenaArray<RyBscbSet> sets;
};
struct RyBscbRecord {
    uint32_t version = 0;
    RyArenaArray<RyBscbGroup> groups;
};

struct RyMetaRecord {
    RyArenaArray<RyAlignedBuffer> blocks;
    uint32_t blockCount = 0;
};

// "TXGH".
struct RyTexDesc {
    uint8_t identity[16];
    int32_t width, height;
    uint32_t handleWord;
    uint32_t type;
    uint32_t levels;
    uint32_t depth;
    uint32_t descVersion;
    uint32_t flags; // bit 0 cube, 1-2 texture flags, 3 volume, 4 shared
    uint32_t flags2;
};
struct RyTexHeaderSet {
    RyArenaArray<uint32_t> textureTable;
    RyArenaArray<RyTexDesc> descs;
    RyArenaArray<uint32_t> extra;
};

// "CPUS".
struct RyCpuMeshGroup {
    RyArenaArray<uint16_t> indices;
    RyArenaArray<uint8_t> bytes;
};
struct RyCpuMeshTriangle {
    uint16_t v[3];
};
struct RyCpuMesh {
    RyArenaArray<RyWords3> vertices;
    RyArenaArray<RyCpuMeshGroup> groups;
    RyArenaArray<RyCpuMeshTriangle> triangles;
};

// "DISP". The file stores each command in 6 bytes; in memory it takes the
// project's 16-byte command form with a pointer-sized operand that set-up fills.
struct RyDisplayCommand {
    uint8_t opcode;
    uint8_t size;
    uint16_t spare;
    uint32_t value;   // the operand as stored in the file
    uint64_t operand; // run-time operand (pointer or value)
};
struct RyDisplayLevel {
    uint16_t id = 0;
    RyArenaArray<uint32_t> partIndices;
    RyArenaArray<uint32_t> second;
};
struct RyDisplayCommandRef {
    uint32_t value;
    uint32_t command;
    uint16_t a, b;
};
struct RyDisplayPoint {
    float x, y, z;
    uint32_t w[3];
};
struct RyDisplayPointGroup {
    uint32_t a = 0, b = 0;
    RyArenaArray<RyDisplayPoint> points;
};
struct RySpecial {
    RyMatrix44 matrixA;
    RyMatrix44 matrix;
    float extentA[3];
    uint32_t extentAW;
    float extentB[3];
    uint32_t extentBW;
    float sphereCentre[3];
    float sphereRadius;
    uint32_t firstLevel;
    uint32_t name; // file form: name-table offset
    uint32_t flags;
    RyArenaArray<float> levelDistances;
    int32_t instance;
    uint32_t link; // file form: animated-locator index
    uint16_t u0, u1;
    uint32_t attrib;
    // Run-time forms, filled by set-up.
    const char* namePtr;
    void* levelPtr;
    void* linkPtr;
};
struct RyDisplayData {
    RyAlignedBuffer sourcePath;
    RyArenaArray<RyDisplayCommand> commands;
    RyArenaArray<RyDisplayLevel> levels;
    RyArenaArray<uint16_t> halfTable;
    RyArenaArray<uint32_t> wordTableA;
    RyArenaArray<uint32_t> wordTableB;
    RyArenaArray<uint32_t> wordTableC;
    RyArenaArray<RyWords2> commandPairs;
    RyArenaArray<RyDisplayCommandRef> commandRefs;
    RyArenaArray<RySpecial> specials;
    bool flag = false;
    uint32_t word = 0;
    RyArenaArray<uint8_t> byteTableA;
    RyArenaArray<uint8_t> byteTableB;
    RyArenaArray<RyWords2> pairTable;
    RyArenaArray<uint32_t> wordTableD;
    RyArenaArray<RyMatrix44> matrices;
    RyArenaArray<RyDisplayPointGroup> pointGroups;
};

// "PORT".
struct RyPortal {
    uint32_t firstVertex;
    uint16_t h0;
    uint32_t w0, w1, w2, w3;
    uint16_t h1, h2;
    uint8_t b0;
    uint32_t w4;
    void* firstVertexPtr;
};
struct RyZone {
    uint32_t listA;
    uint32_t firstPlane;
    uint32_t listB;
    uint16_t h0;
    uint8_t planeCount;
    uint8_t b0;
    bool f0, f1, f2;
    uint8_t priority;
    void* listAPtr;
    void* firstPlanePtr;
    void* listBPtr;
};
struct RyPortalSet {
    RyArenaArray<RyPortal> portals;
    RyArenaArray<RyZone> zones;
    RyArenaArray<uint16_t> indexListA;
    RyArenaArray<RyWords4> planes;
    RyArenaArray<RyWords3> vertices;
    RyArenaArray<uint16_t> indexListB;
    uint32_t version = 0;
    uint32_t setupWords[3] = {};
    uint32_t portalCount = 0; // copied from the portals' count after loading
    // Run-time words the render core rebuilds every frame: the portals seen
    // from the camera's zone and that zone.
    struct RyPortalView* visible[16] = {};
    uint32_t visibleCount = 0;
    int32_t cameraZone = -1;
};
// A portal seen from the camera's zone: its clipping planes (four floats each)
// and the zone seen through it.
struct RyPortalView {
    const float* planes;
    int16_t planeCount;
    uint16_t zone;
};

// "IVOL".
struct RyGridSample5 {
    uint32_t w[5];
};
struct RyGridSample4b {
    uint32_t w[4];
    uint8_t b;
};
struct RyGridVolume3 {
    uint32_t id = 0;
    RyMatrix44 matrix{};
    RyMatrix44 inverse{};
    float extent[3] = {};
    uint32_t cellCount[3] = {};
    RyArenaArray<RyGridSample5> samples;
};
struct RyGridVolume2 {
    uint32_t id = 0;
    RyMatrix44 matrix{};
    RyMatrix44 inverse{};
    float extent[2] = {};
    uint32_t cellCount[2] = {};
    RyArenaArray<RyGridSample4b> samples;
};
struct RyGridVolumeIndexed {
    uint32_t id = 0;
    RyMatrix44 matrix{};
    RyMatrix44 inverse{};
    float extent[2] = {};
    uint32_t c0 = 0, c1 = 0, c2 = 0;
    uint32_t word = 0;
    RyArenaArray<uint32_t> indices;
    RyArenaArray<RyGridSample4b> samples;
};
struct RyVolumeSet {
    uint32_t version = 0;
    RyArenaArray<RyGridVolume3> volumes3;
    RyArenaArray<RyGridVolume2> volumes2;
    RyArenaArray<RyGridVolumeIndexed> volumesIndexed;
};

// "UMTL".
struct RyMtlProgramNode {
    uint16_t id = 0xFFFF;
    uint16_t chained = 0;
    uint32_t packed = 0; // a 0-7, b 8-15, c 16-25, d 26-28, e 29-31
    RyMtlProgramNode* next = nullptr;
};
struct RyMtlProgram {
    uint32_t word0 = 0xFFFFFFFFu;
    uint32_t word1 = 0, word2 = 0, word3 = 0;
    RyMtlProgramNode* nodes = nullptr;
    uint32_t word5 = 6;
    uint32_t word6 = 0;
    uint8_t loaded = 0;
    uint32_t extra = 0;
};
struct RyMtlDataBlockSmall {
    uint8_t* data;
    uint32_t size;
    uint8_t* dataCopy;
    uint32_t users[9];
};
struct RyMtlDataBlockLarge {
    uint8_t* data;
    uint32_t size;
    uint8_t* dataCopy;
    uint32_t users[90];
};
struct RyMaterialSet {
    uint32_t declaredCount = 0;
    RyArenaArray<RYMTL> materials;
    uint32_t blockWordA = 0;
    uint32_t blockWordB = 0;
    RyArenaArray<RyMtlDataBlockSmall> blocksA;
    RyArenaArray<RyMtlDataBlockLarge> blocksB;
    uint32_t programCount = 0;
    RyArenaArray<RyMtlProgram*> programs;
    uint32_t spare[3] = {};
};

// Descriptors of the texture animations as the stream stores them.
struct RyTexAnimDesc {
    uint8_t flags;
    uint32_t material;
    uint32_t scriptName;
    uint32_t firstFrame;
    uint32_t frameCount;
};

// Chunks read by other subsystems; their records are opaque here.
using RySceneMeshSet = RyMeshSceneBlock;       // "MESH"
using RySceneWeightedMeshSet = RyWiiMeshBlock; // "WMSH"
struct RySceneLightSet;
struct RyLocatorAnimSet;
struct RyTanbBlock;
struct RySkeletonRecord;

// Run-time display records, built by the set-up pass.
struct RySceneDisplay;
struct RySceneLevel {
    int16_t secondCount;
    uint16_t id;
    uint32_t* partIndices;
    uint32_t* second;
};
struct RySceneCommandRef {
    uint32_t value; // the sort key of the render core's list
    RyDisplayCommand* command;
    // Links and flags of the render core's sorted list (bit 0: listed); zero after set-up.
    RySceneCommandRef* next;
    RySceneCommandRef* prev;
    uint32_t flags;
    uint32_t zero[2];
    RySceneDisplay* owner;
    uint16_t a, b;
};
struct RySceneCommandPair {
    RySceneDisplay* owner;
    uint32_t index;
    uint32_t* state; // six zeroed words of its own
    RyDisplayCommand* start;
    uint32_t zero[8];
    RyDisplayCommand* end;
};
struct RySceneDisplaySecondary {
    RySceneDisplay* display;
    uint32_t count;
    uint32_t* words;
    RySceneDisplaySecondary* link; // the render core's chain
};
struct RySceneDisplay {
    const uint8_t* sourcePath;
    uint32_t commandCount;
    RyDisplayCommand* commands;
    RyWords2* pairs;
    uint32_t levelCount;
    RySceneLevel* levels;
    uint16_t* halves;
    uint32_t zeroA[2];
    uint32_t* wordsA;
    uint32_t* wordsB;
    uint32_t* wordsC;
    uint32_t zeroB[2];
    uint32_t boundsA, boundsB;
    RyWords4* boundsListA;
    RyWords4* boundsListB;
    uint8_t* specialFlags;
    uint32_t pairCount;
    RYMTL** materials;
    RySceneCommandPair** pairRecords;
    uint8_t* pairBits;
    uint32_t refCount;
    RySceneCommandRef* refs;
    uint32_t specialCount;
    RySpecial* specials;
    uint32_t flags; // render-core flags; bit 4 while drawable
    struct RyGScene* scene;
    uint32_t* workBlock;
    uint32_t word;
    uint8_t* bytesA;
    RySceneDisplaySecondary* secondary;
    uint8_t visible; // the render core's visible byte; 1 from registration
};

// Run-time records of a "HGOL" skeleton, made by set-up into the skeleton's
// scene record. Names point into the name table (null for offset 0).
struct RyHSpecial;
struct RySkeletonJoint {
    RyMatrix44 matrix;
    float words[3]; // the stored pivot
    const char* name;
    uint8_t parent;
    uint8_t flags;
};
struct RySkeletonMarker {
    RyMatrix44 matrix;
    const char* name;
    uint8_t byte;
};
// Special handles of a blend record; null where the stored index is negative
// or past the display record's specials.
struct RySkeletonBlendRef {
    const char* name;
    RyHSpecial** listA;
    uint32_t listACount;
    RyHSpecial* specialA;
    RyHSpecial** listB;
    uint32_t listBCount;
    RyHSpecial* specialB;
};
struct RySceneSkeletonRecords {
    uint32_t jointCount = 0;
    RySkeletonJoint* joints = nullptr;
    uint32_t jointMapCount = 0;
    uint8_t* jointMap = nullptr;
    uint32_t markerCount = 0;
    RySkeletonMarker* markers = nullptr;
    uint32_t markerByteCount = 0;
    uint8_t* markerBytes = nullptr;
    uint32_t blendCount = 0;
    RySkeletonBlendRef* blends = nullptr;
    uint32_t bytesBCount = 0;
    uint8_t* bytesB = nullptr;
    uint32_t bytesCCount = 0;
    uint8_t* bytesC = nullptr;
};

// A texture-animation entry after set-up and the reader's fix-ups.
struct RySceneTexAnim {
    RySceneTexAnim* next;
    RySceneTexAnim* prev;
    uint32_t frameIndex; // file form: first frame index
    uint16_t* frames;
    int16_t frameCount;
    uint8_t state;
    uint8_t flags;
    uint32_t materialIndex; // file form: material index
    RYMTL* material;
    RyTexAnimInstance* instance;
    uint32_t zero;
    const char* scriptName;
};

// The size of the work block the render core keeps per scene display.
constexpr uint32_t RY_SCENE_DISPLAY_WORK_BYTES = 64;
// The largest array an index may grow to during set-up.
constexpr uint32_t RY_SCENE_GROW_LIMIT = 65536;

struct RyGScene {
    RyAlignedBuffer infoA;
    RyAlignedBuffer infoB;
    RyAlignedBuffer names;
    RyTexHeaderSet* texHeaders = nullptr;
    RyArenaArray<RySceneSpline> splines;
    RyArenaArray<uint16_t> shortList;
    uint32_t boundsA = 0, boundsB = 0;
    RyArenaArray<RyWords4> boundsListA;
    RyArenaArray<RyWords4> boundsListB;
    RySceneMeshSet* meshes = nullptr;
    RyMaterialSet* materials = nullptr;
    RyArenaArray<RyLightmapRecord>* lightmaps = nullptr;
    RyArenaArray<RyArenaArray<RyCpuMesh>>* cpus = nullptr;
    RyDisplayData display;
    RySceneLightSet* lights = nullptr;
    RyLocatorAnimSet* locatorAnims = nullptr;
    RyArenaArray<RyTexAnimDesc> texAnimDescs;
    RyArenaArray<uint16_t> texAnimFrames;
    RyTanbBlock* texAnimBlocks = nullptr; // "TANB" blocks, read by their owner
    uint32_t texAnimBlockCount = 0;
    uint32_t tanbWord = 0;
    RyPortalSet portals;
    RyBscbRecord bscb;
    RyVolumeSet* volumes = nullptr;
    RySkeletonRecord* skeletons = nullptr; // "HGOL" skeletons, read by their owner
    uint32_t skeletonCount = 0;
    RySceneWeightedMeshSet* wmesh = nullptr;
    RyMetaRecord meta;
    uint32_t version = 0;
    RyArena* arenaSlot = nullptr;
    uint32_t loadMark = 0;
    struct RySkeletonRecord* skeletonEntry = nullptr;
    RyPortalSet* portalSet = nullptr;
    uint32_t* texHandles = nullptr;
    uint32_t texCount = 0;
    uint32_t texAnimCount = 0;
    RySceneTexAnim* texAnims = nullptr;
    uint16_t* texAnimFrameList = nullptr;
    void* animTexSet = nullptr; // made from the "TANB" blocks by their owner (RyTexAnimSet)
    RySceneDisplay* displayRecord = nullptr;
    // Per-instance world bounds of the specials; null when the scene keeps none.
    struct RySceneInstanceData* instanceData = nullptr;
    // The locators' players: one view per curve set of the "ALA3" set (null
    // where the curve set is empty), made by the owner of the curve sets.
    uint16_t curveSetCount = 0;
    struct RySceneAnimView** curveSetViews = nullptr;
    // The run-time records of the skeleton this record stands for.
    RySceneSkeletonRecords skeleton;
    RyGScene* nextSkeleton = nullptr;
    RyGScene* ownerScene = nullptr;
    // Heap-arena blocks of the scene (null for a bump region), freed by
    // RySceneReleaseHeapBlocks.
    void** heapBlocks = nullptr;
    uint32_t heapBlockCount = 0;
};

// Readers of the chunks read outside this file. A new object in one of these
// places fails the load while its reader is missing; the two mesh sets are
// read by the mesh layer's readers and the three animation chunks by their
// own readers unless replaced here. Each returns false on malformed input;
// they read through RySceneArchive.
struct RySceneArchive;
struct RySceneChunkReaders {
    bool (*mesh)(RyGScene* scene, RySceneMeshSet** set, RySceneArchive* archive) = nullptr;
    bool (*weightedMesh)(RyGScene* scene, RySceneWeightedMeshSet** set, RySceneArchive* archive) = nullptr;
    bool (*lights)(RyGScene* scene, RySceneLightSet** set, RySceneArchive* archive) = nullptr;
    bool (*tanb)(RyGScene* scene, RySceneArchive* archive) = nullptr;    // from the chunk header on
    bool (*locators)(RyGScene* scene, RyLocatorAnimSet** set, RySceneArchive* archive) = nullptr;
    bool (*skeletons)(RyGScene* scene, RySceneArchive* archive) = nullptr; // from the array reference word on
    // The animated locator `index` of the scene's locator set, or null past its end.
    void* (*locatorAt)(RyGScene* scene, uint32_t index) = nullptr;
    // The loaded texture-animation script of that name (compared without case), or null.
    const RyTexAnimScript* (*findTexAnimScript)(const char* name) = nullptr;
};
extern RySceneChunkReaders rySceneChunkReaders;

// Stream reading state of one load (lives on the loader's stack).
constexpr uint32_t RY_SCENE_MAX_OBJECTS = 32768;
constexpr uint32_t RY_SCENE_MAX_DEPTH = 16;
constexpr uint32_t RY_SCENE_SLOTS = 512;

// The scene reader's state around the archive. The archive holds the object
// table (its registry, shared with the mesh readers), the chunk version stack
// and the scene's arena slot.
struct RySceneArchive {
    RyArchive archive;
    RyArena* arena = nullptr;
    bool failed = false;
    // Heap blocks taken so far (heap arena only).
    void** heapBlocks = nullptr;
    uint32_t heapBlockCount = 0;
    uint32_t heapBlockCapacity = 0;
};

// Archive primitives. Reads past the stream set the failure flag and give 0.
bool RySceneArchiveRead(RySceneArchive* a, void* destination, uint32_t bytes);
uint32_t RyArchiveReadU32(RySceneArchive* a);
uint16_t RyArchiveReadU16(RySceneArchive* a);
uint8_t RyArchiveReadU8(RySceneArchive* a);
float RyArchiveReadF32(RySceneArchive* a);
// Reads a byte stored as a flag: true for 1 to 127.
bool RyArchiveReadFlag(RySceneArchive* a);
uint32_t RyArchiveChunkBegin(RySceneArchive* a);
void RyArchiveChunkEnd(RySceneArchive* a);
uint32_t RyArchiveVersion(const RySceneArchive* a);
void RyArchiveReadMatrix(RyMatrix44* matrix, RySceneArchive* a);
void RyArchiveReadMatrixPacked(RyMatrix44* matrix, RySceneArchive* a);
// Stream bytes not yet read.
uint32_t RySceneArchiveBytesLeft(RySceneArchive* a);
// Zero-filled memory from the scene's arena; null (and the load failed) when
// the arena runs out.
void* RySceneAlloc(RySceneArchive* a, uint64_t bytes, uint32_t alignment);
// Registers the next object; false (load failed) past the object limit.
bool RyArchiveAddObject(RySceneArchive* a, void* object, uint32_t tag, uint32_t size);
// An aligned block in the stream form.
bool RyAlignedBufferRead(RyAlignedBuffer* block, RySceneArchive* a);
void RyArchiveReadU16Array(RyArenaArray<uint16_t>* array, RySceneArchive* a);

// Chunk readers.
bool RySceneInfoRead(RyGScene* scene, RySceneArchive* a);
bool RyTexHeaderRead(RyTexHeaderSet* set, RySceneArchive* a);
bool RyTexDescRead(RyTexDesc* desc, RySceneArchive* a);
bool RyLightmapRead(RyArenaArray<RyLightmapRecord>* array, RySceneArchive* a);
bool RyCpuMeshRead(RyArenaArray<RyCpuMesh>* element, RySceneArchive* a);
bool RyDisplayRead(RyDisplayData* display, RySceneArchive* a);
bool RySpecialRead(RySpecial* special, RySceneArchive* a);
bool RyMaterialSetRead(RyMaterialSet* set, RySceneArchive* a);
bool RyZoneSetRead(RyPortalSet* set, RySceneArchive* a);
bool RyVolumeSetRead(RyVolumeSet* set, RySceneArchive* a);
bool RySceneReadChunks(RyGScene* scene, RySceneArchive* a);
void RySceneInit(RyGScene* scene);
// The set-up pass: file-form indices and offsets become pointers, and the
// run-time display record is built. False when an index asks an array to grow
// past the limit or the arena runs out.
bool RySceneSetUp(RyGScene* scene, RySceneArchive* a);
// The last item index of "BSCB" set `set` of group `group` (its item count
// minus one). Set-up grows the arrays to the indices the file names; after
// the load a group or set past them gives -1.
int32_t RySceneBscbLastItem(const RyGScene* scene, uint32_t group, uint32_t set);
// Completes the texture-animation entries after set-up: frames, materials,
// scripts and player instances, linked in array order.
bool RySceneTexAnimsLink(RyGScene* scene, RySceneArchive* a);

// Material records: the one-material reader of the stream, and the reader of
// its description; both follow the version of the chunk being read.
bool RyMtlRead(RYMTL* material, RySceneArchive* a);
void RyMtlDescRead(RYMTLDESC* desc, RySceneArchive* a);

// Why the last failed load failed (null before any).
extern const char* rySceneLoadError;

// Loading. Each returns the scene or null.
RyGScene* RySceneRead(RyArena* arena, const char* name, uint32_t fileHandle);
RyGScene* RySceneLoad(uint8_t** arenaPosition, uint8_t* arenaLimit, const char* name);
RyGScene* RySceneLoadFile(uint8_t** arenaPosition, uint8_t* arenaLimit, uint32_t fileHandle);
RyGScene* RySceneLoadLevel(const char* name, uint8_t** arenaPosition, uint8_t* arenaLimit);

// The special-marking option of level loads; returns the previous value.
int RySceneSetSpecialMarking(int on);

// The platform suffix swap of scene names: out receives the name to open.
void RyScenePlatformName(char* out, uint32_t outSize, const char* name);

// Arena slots: 512 copies of the callers' arena descriptors.
extern RyArena rySceneArenaSlots[RY_SCENE_SLOTS];
uint32_t RySceneArenaSlotsInUse();
// Gives a scene's slot back (scene destroy).
void RySceneArenaSlotRelease(RyArena* slot);
// Frees a heap-arena scene's blocks (scene destroy); bump regions own nothing.
void RySceneReleaseHeapBlocks(RyGScene* scene);
