#pragma once

// Camera track cells: corridor volumes of a level cut into segments, with a
// line along which the camera travels. Locating a position finds the cell,
// segment and fraction along it; placing the camera works from that answer.

#include <cstdint>

constexpr int32_t kTrackCells = 32;
constexpr int32_t kTrackCandidates = 4;
constexpr uint8_t kTrackNoCell = 255;

// A point list of the level data: a count and points of three floats.
struct TrackPointList {
    int32_t count;
    const float (*points)[3];
};

struct TrackSegment {
    float boxMin[3];
    float boxMax[3];
    // Planes of the three-dimensional test: normal and offset, inside where
    // n.p + d >= 0; plane 0 is the start plane and plane 1 the end plane.
    float planes[6][4];
    float lineStart[3]; // the camera line when the cell has none of its own
    float lineEnd[3];
};

struct TrackCellParams {
    float viewDistance;     // along the direction at the line point
    float fixedDistance[2]; // of a fixed-direction cell: along, then up
    float followFactor;     // sideways follow of the target
    float heightFactor;     // height follow of the target
    float lag[3];           // per axis, 1 or more jumps
    float heightOffset;
    float lookFactors[2];   // target weight, line weight
    float fov;
    float minHeight;        // above the ground, when positive
    float maxDistance;      // of two players, horizontally
    float approach;         // one player: towards the look-at point
    float lag2[3];          // the lag of the first option byte
    float heightOffset2;
    float pull;             // towards the look-at point, 0 to 1
    float lookDistance;     // when positive: the camera's distance from the look-at point
    uint32_t flags;         // 0x2000 or 0x20000: pull and distance horizontally only
    float blend;            // handed to the camera as it is
};

struct TrackCell {
    TrackPointList edges[2];
    TrackPointList planeLists[2];
    TrackPointList cameraLine;  // optional: one point per segment end
    uint8_t enabled;
    uint8_t closedLoop;
    uint16_t segmentCount;      // without the closing segment of a loop
    float boxMin[3];
    float boxMax[3];
    uint8_t mode;               // bit 0 flat test, bit 5 height cap, bit 7 fixed direction
    uint8_t flags2;             // bit 0 disables the cell
    const TrackSegment* segments;
    int32_t segmentRecords;     // records in segments
    uint32_t deferMask;         // cells deferred in the first pass when this is the hint
    TrackCellParams params;
};

struct TrackCandidate {
    uint8_t cell;
    int32_t segment;
    int32_t nextSegment;        // -1 past the end of an open cell
    float fraction;
    float point[3];
    float distance;             // from the position to the point
    uint16_t pitch;
    uint16_t yaw;
};

struct TrackLocateResult {
    uint8_t cell;               // 255 none
    int32_t segment;            // -1 none
    float fraction;
    float point[3];
    TrackCandidate nearest;
    uint32_t matchMask;
    int32_t candidates;
    uint8_t secondPass;
};

// The candidates of the last locate query, and the forced cell (-1 none).
extern TrackCandidate gTrackCandidates[kTrackCandidates];
extern int32_t gTrackCandidateCount;
extern int32_t gTrackForcedCell;

// The number of segments the cell's point lists and records can hold.
int32_t CameraTrack_SegmentCount(const TrackCell* cell);
// cells holds kTrackCells records, or is null for a level without cells.
void CameraTrack_Locate(const TrackCell* cells, const float* position, int32_t hintCell, int32_t hintSegment,
                        TrackLocateResult* result);
// What a placement works from besides the cells.
struct TrackPlaceRequest {
    const float* target;
    int32_t mode;                       // 1: two players share one view
    const float (*playerPositions)[3];  // playerCount of them, or null
    const float (*playerDirections)[3]; // likewise
    const TrackLocateResult* other;     // the second player's result, or null
    int32_t playerCount;
    uint8_t options[2];                 // options[0]: the second lag set
    const TrackLocateResult* result;
    // Last frame's camera, which the lag moves from; null jumps to the goal.
    const float* previousCamera;
};

// The optional outputs of a placement.
struct TrackPlaceOutputs {
    float fov;
    float blend;
    float playersCentre[3];
    float playersDirection[3];
    int32_t candidates; // the candidates the placement used
};

// Camera position and look-at point from the candidates of the last locate
// query; 1 when a placement was made, 0 with no cells or no cell matched.
int32_t CameraTrack_Place(const TrackCell* cells, const TrackPlaceRequest* request, float* cameraOut,
                          float* lookAtOut, TrackPlaceOutputs* outputs);
// The same for one target and optional players (no lag, no second player).
int32_t CameraTrack_PlaceCamera(const TrackCell* cells, const float* target, const float (*playerPositions)[3],
                                int32_t playerCount, const TrackLocateResult* result, float* cameraOut,
                                float* lookAtOut, float* fovOut);
