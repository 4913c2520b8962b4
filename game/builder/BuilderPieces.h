#pragma once

// A builder level's palette: the pieces files of its sets read into a chain
// of piece records in the level arena, each with its base-map fields.

#include <cstdint>

struct WorldInfo;
struct RyParser;
struct GizmoBase;
class BuilderEditor;
class RYPAKFILE;

struct BuilderIconHandle {
    void* scene = nullptr;
    void* special = nullptr;
};

// Piece flag bits.
constexpr uint32_t kPieceWireFrom = 0x1;
constexpr uint32_t kPieceWireTo = 0x2;
constexpr uint32_t kPieceStartPoint = 0x4;
constexpr uint32_t kPiecePlayer1 = 0x8;
constexpr uint32_t kPiecePlayer2 = 0x10;
constexpr uint32_t kPieceSocketInput = 0x20;
constexpr uint32_t kPieceSocketOutput = 0x40;
constexpr uint32_t kPieceEndDoor = 0x100;
constexpr uint32_t kPieceRaceStart = 0x2000;
constexpr uint32_t kPieceRaceCheckpoint = 0x4000;
constexpr uint32_t kPieceRaceFinish = 0x8000;
constexpr uint32_t kPieceStartInvisible = 0x10000;
constexpr uint32_t kPieceBalloonBlue = 0x80000;
constexpr uint32_t kPieceBalloonGreen = 0x100000;
constexpr uint32_t kPieceCamera = 0x200000;
constexpr uint32_t kPieceToggle = 0x400000;
constexpr uint32_t kPieceSlowCategory = 0x800000;

// The world info's special-piece slots.
enum BuilderSpecialPiece : int32_t {
    kSpecialSocketInput,
    kSpecialSocketOutput,
    kSpecialRaceStart,
    kSpecialRaceCheckpoint,
    kSpecialRaceFinish,
    kSpecialZorezir,
};

struct BuilderPiece {
    BuilderPiece* next;
    const char* nameText;
    const char* hintText;
    GizmoBase* templateGizmo;
    void* owned[2];
    BuilderIconHandle icon;
    BuilderIconHandle iconHighlighted;
    int8_t mapSizeX, mapSizeZ, mapOffsetX, mapOffsetZ;
    float carry[3];
    float global[3];
    int32_t yShift;
    uint8_t* baseMap;
    uint8_t* heightMap;
    int32_t cost;
    uint32_t flags;
    int16_t character;
    int16_t coupleCharacter;
    int8_t items;
    int8_t category;
    uint8_t menu;
    uint8_t tyOffset, ignoreTiles, studSnap, heightSnap, flatten, embed, notOnTop;
    uint16_t unlock;
    uint8_t navMesh;
    uint8_t rotation; // 0 free, 1 about x, 2 about z, 3 none
    char aiScript[16];
    char name[32];
    float renderScale;
};

// Fills the handle from the scene locator of that name in the level's sets, then the builder's;
// false (the handle emptied) when there is none.
bool Builder_FindLocator(WorldInfo* world, const char* name, BuilderIconHandle* out);
// A character-list entry's display-name text when it has one, else its name (null outside the list).
const char* Builder_CharacterName(int32_t index);

void ConfigurePieces(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak);
void ConfigurePiece(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, RyParser* parser, BuilderPiece* piece);
// Applies the base-map defaults to a piece that has none, then reads its
// base-map file when the name is not empty.
void Builder_ReadBaseMap(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, const char* name,
                         BuilderPiece* piece);
// Reads base-map keyword text into a piece (the file's body).
void Builder_ParseBaseMap(WorldInfo* world, RyParser* parser, BuilderPiece* piece);
// The piece flag bits a pieces-file option word sets (0 for no such word).
uint32_t Builder_PieceOptionBits(const char* option);
// One cell word of a map block as its stored byte.
uint8_t Builder_MapCellValue(const char* word);
