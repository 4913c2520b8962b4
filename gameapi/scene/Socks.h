#pragma once

// Sock sections: stretches of a level laid out by two (ribbon) or four (tube)
// point tracks, along which characters are carried and for which the game
// camera keeps its own settings. The level loader fills the table from the
// level's "socks" text block, then builds each active sock's segments in the
// level arena. Main thread only.

#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/ryspline.h"

#include <cstdint>

struct RyGScene;
struct RyParser;

constexpr int32_t SOCK_COUNT = 32;

// Flag bits of a sock.
constexpr uint32_t SOCK_RIBBON = 0x1;
constexpr uint32_t SOCK_MID_FORCE_Y = 0x2;
constexpr uint32_t SOCK_MID_FORCE_XZ = 0x4;
constexpr uint32_t SOCK_MID_FORCE_DOWN = 0x8;
constexpr uint32_t SOCK_Y_LIMITS = 0x20;
constexpr uint32_t SOCK_MOVE_ANGLE = 0x40;
constexpr uint32_t SOCK_BEHIND_SETTING = 0x80;
constexpr uint32_t SOCK_TURNED_OFF = 0x100;
constexpr uint32_t SOCK_SCALE_LATERAL = 0x200;
constexpr uint32_t SOCK_PULLBACK_XZ = 0x400;
constexpr uint32_t SOCK_MISC_1 = 0x800;
constexpr uint32_t SOCK_MISC_2 = 0x1000;
constexpr uint32_t SOCK_CAM_DIST_XZ = 0x2000;
constexpr uint32_t SOCK_PULLBACK_YREF = 0x4000;
constexpr uint32_t SOCK_CAM_OFFSET_Y_RAIL = 0x8000;
constexpr uint32_t SOCK_SPLIT_PULLBACK_XZ = 0x10000;
constexpr uint32_t SOCK_SPLIT_CAM_DIST_XZ = 0x20000;

// One segment of a sock, laid out in the level arena.
struct SockSegment {
    float boundsMin[3];
    float boundsMax[3];
    float planeNormals[6][3]; // tube only
    float centreStart[3];
    float centreEnd[3];
    float length;
    float distance; // along the sock at the segment's start
};
static_assert(sizeof(SockSegment) == 128, "a segment is 32 floats");

// A centre-line entry: 16-bit pitch and heading (65536 per turn).
struct SockAngles {
    uint16_t pitch;
    uint16_t heading;
};

struct SockBlendEntry {
    int8_t value;
    int8_t side; // 0 "SIDE", 1 "END", -1 otherwise
};

struct SockResetEntry {
    int32_t value;
    char name[32];
};

struct SockRecord {
    // Point tracks: the primary track gives the segment count; a tube uses
    // the four side tracks, a ribbon A and B.
    const RySpline* primary;
    const RySpline* sides[4];
    const RySpline* lengthTrack;
    const RySpline* left;
    const RySpline* right;
    const RySpline* look;
    const RySpline* lateral;
    const RySpline* trackIn;
    const RySpline* limit;

    uint16_t segmentCount;
    uint8_t active;
    uint8_t circuit;

    SockSegment* segments;
    SockAngles* centreAngles;  // from the primary track
    SockAngles* lengthAngles;  // from the length track or the side tracks

    float boundsMin[3];
    float boundsMax[3];
    float centre[3];
    float radius;

    uint32_t flags;

    uint8_t camSegmentsAhead;
    uint16_t moveAngle;

    float currentSpeed;
    float midRangeInner;
    float midRangeOuter;
    float midForceYScale;

    float lookRatios[4];
    float splitLookRatios[2];
    float camPosSeek;
    float camAngSeek;
    float totalLength;
    float lateralRatio;
    float verticalRatio;
    float lateralRatioCopy;

    float camOffset[3];
    float splitCamOffset[3];
    float railOffset;
    float offsetBlendRatios[3];
    float splitOffsetBlendRatios[3];
    float camDistToTarget;
    float camDistRatio;
    float splitCamDistRatio;
    float splitCamDistToTarget;
    float onePlayerZoom;
    float pullbackRatio;
    float pullbackRatio2;
    float splitPullbackRatio;
    float heightAboveTerrain;
    float raiseInY;
    float shake;

    uint32_t ignoreMask; // bit n: sock n is never considered with this one

    char name[16];

    float camBlendTime;
    RyHSpecial* objects;
    uint16_t objectCount;
    float splitBackoffDist;
    SockBlendEntry blends[4];
    int32_t blendCount;
    float closeLift;
    float minDist;
    float rangeOfEffect;
    float tiltAngChange;
    float tiltAngRate;
    float tiltDist;
    float tiltHeight;
    float manCamMaxX;
    float manCamMaxY;
    int32_t terrainCamInactive;
    float maxPoiBackoffDist;
    int32_t resetCount;
    SockResetEntry resets[2];

    // Framing the level builder sets: a second blend factor, a framing word
    // and the framing scale.
    float camFactor2;
    uint32_t camFramingWord;
    float camScale[3];
    // The game's flags from the sock's "GAME" line (set through the game's sock-command hook).
    uint16_t gameFlags;
};

// A position held by the callers: sock 255 means none.
struct SockTrackPosition {
    uint8_t sock;
    int32_t segment;
    float fraction;
};

// The game's handler of "GAME" lines (the parser and the current sock).
using SockGameCommandHook = void (*)(RyParser* parser, SockRecord* sock);
void Socks_SetGameCommandHook(SockGameCommandHook hook);

// "blend" <integer> <word>: appends (the integer as a byte, 0 "SIDE", 1
// "END", -1 any other word, in any case) to the zone's four entries; a
// fifth is ignored.
void CamZone_ParseBlend(RyParser* parser, SockRecord* sock);

// Parses a "socks" block (text up to its terminator, at most 65535 bytes)
// into the table. Nothing for a missing table, block or scene.
void Socks_Load(SockRecord* table, const char* text, int32_t unused, uint8_t** cursor, uint8_t* end,
                RyGScene* scene);
// Segment geometry and ignore masks of every active sock, in the arena.
void Socks_BuildGeometry(SockRecord* table, uint8_t** cursor, uint8_t* end);
// One sock's centre-line angles from a track (null: the centre of its side
// tracks), written from the cursor on; returns the address after the last.
uint8_t* Socks_BuildCentreLine(SockRecord* sock, const RySpline* track, uint8_t* cursor);

SockRecord* Socks_FindByName(SockRecord* table, const char* name);
void Socks_TurnOff(SockRecord* table, int32_t index);
void Socks_TurnOn(SockRecord* table, int32_t index);
float Socks_GetTrackDistance(const SockRecord* table, const SockTrackPosition* position);
// Moves a track position along its sock's segment centre lines by a distance
// (negative: backwards), round a circuit or held at the ends; the new position
// and the point there. False for a position that is not on a built sock.
bool SockCursor_Advance(const SockRecord* table, const SockTrackPosition* cursor, float distance,
                        SockTrackPosition* out, float* point);
// The character's distance along the race path is the track distance.
inline float Sock_GetDistance(const SockRecord* table, const SockTrackPosition* position)
{
    return Socks_GetTrackDistance(table, position);
}

// The sock table as a level makes it from its scene's named splines. The
// point-list views of the splines the socks use live beside the table.
struct SockTableHeader {
    SockRecord* table;
    int32_t activeCount;
    int32_t word;
    uint8_t byte;
    RySpline views[SOCK_COUNT][12];
};

// Header and table carved from the arena (cursor aligned to 4, and kept so
// on failure), cleared and filled from the scene; null when they do not fit.
SockTableHeader* Socks_Create(uint8_t** cursor, uint8_t* end, RyGScene* scene);
// Fills every sock whose primary track is empty from the scene's splines
// "sock_cam_NN", "sock_a_NN", ... (NN the sock number).
void Socks_CreateFromScene(SockTableHeader* header, RyGScene* scene);

// The 16-bit angle (65536 per turn) of atan2(y, x), truncated.
uint16_t Socks_Angle(float y, float x);

// ---- queries --------------------------------------------------------------

// Where a character or a camera eye stands in the socks: the sock (-1 none),
// the segment it is in (its start and end points), how far along, the point
// on the centre line there and the sock's heading at that point.
struct SockLocation {
    int8_t sock;        // -1 none
    uint8_t lane;       // 0 inside the segment's bounds
    uint16_t point;     // 0xFFFF none
    uint16_t nextPoint;
    float fraction;
    float midPoint[3];
    uint16_t headingPitch;
    uint16_t headingYaw;
};

// Locates a position in the active socks that are switched on; the hinted
// sock and segment are tried first, so a mover keeps its sock where two
// overlap. Fills the location (sock -1 when none) and remembers the path
// result; returns 1 when the position is in a sock.
int32_t Socks_Locate(const SockRecord* table, const float* position, int32_t sockHint, int32_t pointHint,
                     SockLocation* out);
// The track position of the last query (sock 255 when it found none).
void Socks_GetPathResult(SockTrackPosition* out);

// The sock camera for a set of players: inputs, and the values it changes.
struct SockCameraQuery {
    const float* cameraEye;
    int32_t modeChanged;
    const float (*focus)[3];
    const float (*positions)[3];
    SockLocation* const* locations; // each may be null
    int32_t playerCount;
    int32_t split;              // the split-screen settings of the socks apply
    int32_t pullbackUsesOffset; // pull-back along the camera offset, not the level ground
    SockLocation* cameraLocation; // where the resulting eye stands (may be null)
    int32_t overrideSock;         // -1 none
    float eye[3];
    float target[3];
    float blendTime;
    float eyeSeekRate;
    float aimSeekRate;
    float shakeBase;
    uint16_t facingYaws[8];
};

// Bits of the evaluation's result.
constexpr int32_t SOCK_CAMERA_FRAMED = 0x1;   // a sock framed the players
constexpr int32_t SOCK_CAMERA_OVERRIDE = 0x2; // the override sock was used

// The split look inputs stay set until changed: two words, the look Y
// ratio (the aim's vertical part is scaled by it) and a fourth value.
void Socks_SetSplitLookInputs(int32_t first, int32_t second, float lookYRatio, float fourth);
float Socks_GetLookYRatio();

// The camera for the players from the sock they stand in (the override
// sock when it is usable). Without a sock eye and target are left as given.
// The camera location is filled for the resulting eye.
int32_t Socks_EvaluateCamera(const SockRecord* table, SockCameraQuery* query);
