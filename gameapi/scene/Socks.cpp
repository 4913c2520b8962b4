/*
 * Keeps a fixed table of socks, stretches of camera path bounded by two or four side tracks, and
 * answers questions about positions along them. Socks_Create carves the table out of a caller's
 * buffer and binds the scene's splines to it, Socks_Load reads text settings into the records, and
 * Socks_BuildGeometry puts angles and segment records further on in a buffer. The distance and
 * advance functions read those segments, so they have no result to give before the geometry is
 * built. While text is being read, the command handlers share the scene and buffer pointers below.
 */
#include "gameapi/scene/Socks.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// What the commands of one block reach besides the current sock.
RyGScene* s_scene = nullptr;
// Points at the caller's own cursor, so space taken by a command is also taken for the caller. Set
// for the length of one Socks_Load.
uint8_t** s_cursor = nullptr;
uint8_t* s_end = nullptr;
// Unlike the three pointers above, this stays set from one load to the next.
SockGameCommandHook s_gameHook = nullptr;

// The argument is the record that Socks_Load passes to RyParDoCommandEx.
SockRecord* Sock(void* argument) { return static_cast<SockRecord*>(argument); }

// A NaN fails both comparisons and comes out unchanged.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The mask works for powers of two alone. With an alignment of 4, 0x1003 becomes 0x1006 and then
// 0x1004, while 0x1004 stays where it is.
uint8_t* AlignUp(uint8_t* p, uintptr_t alignment)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(alignment - 1));
}

// The field is a template argument, so each use in the command table becomes a plain function with
// the signature the parser calls.
template <float SockRecord::*Field>
void SetFloat(RyParser* p, void* a)
{
    Sock(a)->*Field = RyParGetFloat(p);
}

template <float SockRecord::*Field>
void SetAbsFloat(RyParser* p, void* a)
{
    Sock(a)->*Field = std::fabs(RyParGetFloat(p));
}

template <float SockRecord::*Field, uint32_t Flag>
void SetFloatAndFlag(RyParser* p, void* a)
{
    Sock(a)->*Field = RyParGetFloat(p);
    Sock(a)->flags |= Flag;
}

// Sets bits and has no way to clear them, so a flag stays on when a later block for the same sock
// leaves the command out.
template <uint32_t Flag>
void SetFlag(RyParser*, void* a)
{
    Sock(a)->flags |= Flag;
}

template <float (SockRecord::*Field)[3], int Axis>
void SetAxis(RyParser* p, void* a)
{
    (Sock(a)->*Field)[Axis] = RyParGetFloat(p);
}

template <float (SockRecord::*Field)[3]>
void SetVector(RyParser* p, void* a)
{
    for (int i = 0; i < 3; ++i)
        (Sock(a)->*Field)[i] = RyParGetFloat(p);
}

// Reads one number and stores it on all three axes, where SetVector reads three.
template <float (SockRecord::*Field)[3]>
void SetAllThree(RyParser* p, void* a)
{
    const float v = RyParGetFloat(p);
    for (int i = 0; i < 3; ++i)
        (Sock(a)->*Field)[i] = v;
}

// The next word of the line as text; false at the end of the line.
bool NextWord(RyParser* p, char* out, int32_t size)
{
    // An empty word also counts as the end, which is what stops the loops that read word after
    // word.
    return RyParReadWord(p, out, size) && out[0] != 0;
}

// Keeps the outer range from falling below the inner one as it stands now: with an inner range of
// 4, 3 becomes 4 and 6 stays 6. mid_range_inner must therefore come earlier in the block, as it
// does not check again.
void CmdMidRangeOuter(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    const float v = RyParGetFloat(p);
    s->midRangeOuter = (v < 0.0f || v <= s->midRangeInner) ? s->midRangeInner : v;
}

// Case does not matter. A missing or unknown word leaves the flags as they are.
void CmdMidForce(RyParser* p, void* a)
{
    char word[64];
    if (!NextWord(p, word, sizeof word))
        return;
    if (RyStrICmp(word, "y") == 0)
        Sock(a)->flags |= SOCK_MID_FORCE_Y;
    else if (RyStrICmp(word, "xz") == 0)
        Sock(a)->flags |= SOCK_MID_FORCE_XZ;
    else if (RyStrICmp(word, "xyz") == 0)
        Sock(a)->flags &= ~SOCK_MID_FORCE_XZ;
}

void CmdCircuit(RyParser*, void* a) { Sock(a)->circuit = 1; }
void CmdTerrainCamInactive(RyParser*, void* a) { Sock(a)->terrainCamInactive = 1; }

// Overwrites all the ratios, so a block that wants its own y value must give cam_look_ratio_y
// after this command.
void CmdLookRatio(RyParser* p, void* a)
{
    const float v = Clamp01(RyParGetFloat(p));
    for (float& r : Sock(a)->lookRatios)
        r = v;
}

void CmdLookRatioY(RyParser* p, void* a)
{
    const float v = Clamp01(RyParGetFloat(p));
    Sock(a)->lookRatios[1] = v;
    Sock(a)->lookRatios[3] = v;
}

// Writes both split ratios; split_cam_look_ratio_y has to follow it to change the second one.
void CmdSplitLookRatio(RyParser* p, void* a)
{
    const float v = Clamp01(RyParGetFloat(p));
    Sock(a)->splitLookRatios[0] = v;
    Sock(a)->splitLookRatios[1] = v;
}

void CmdSplitLookRatioY(RyParser* p, void* a) { Sock(a)->splitLookRatios[1] = Clamp01(RyParGetFloat(p)); }

// The copy is written with the ratio here and in CmdBehindSetting; a new command that sets one
// must set the other.
void CmdLateralRatio(RyParser* p, void* a)
{
    const float v = RyParGetFloat(p);
    Sock(a)->lateralRatio = v;
    Sock(a)->lateralRatioCopy = v;
}

// One number serves as lateral and vertical ratio. A later command may still replace either of
// them, and the flag stays set.
void CmdBehindSetting(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    const float v = RyParGetFloat(p);
    s->lateralRatio = v;
    s->verticalRatio = v;
    s->lateralRatioCopy = v;
    s->flags |= SOCK_BEHIND_SETTING;
}

// The second number is optional and defaults to the first: "0.5" gives 0.5 and 0.5, while "0.5 0"
// gives 0.5 and 0 and sets the flag. A lone "0" sets it too.
void CmdPullbackRatio(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    const float v = RyParGetFloat(p);
    s->pullbackRatio = v;
    s->pullbackRatio2 = v;
    char word[64];
    if (NextWord(p, word, sizeof word))
        s->pullbackRatio2 = RyStrToFloat(word);
    if (s->pullbackRatio2 == 0.0f)
        s->flags |= SOCK_PULLBACK_XZ;
}

// Has the same effect as cam_pullback_ratio with a second number of 0.
void CmdPullbackRatioXZ(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    s->pullbackRatio = RyParGetFloat(p);
    s->pullbackRatio2 = 0.0f;
    s->flags |= SOCK_PULLBACK_XZ;
}

// Turns degrees into units of 65536 to the full turn: 90 becomes 16384, and -90 becomes -16384,
// which wraps to 49152 in 16 bits. Taking the remainder first keeps the product within 32 bits.
void CmdMoveAngle(RyParser* p, void* a)
{
    const int32_t degrees = RyParGetInt(p) % 360;
    Sock(a)->moveAngle = static_cast<uint16_t>((degrees * 65536) / 360);
    Sock(a)->flags |= SOCK_MOVE_ANGLE;
}

// The number comes before the name on the line and must be read first. Without a name the entry is
// still stored, with an empty one.
void CmdCutPlayerReset(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    const int32_t value = RyParGetInt(p);
    char word[RY_PAR_BUFFER_BYTES];
    if (!NextWord(p, word, sizeof word))
        word[0] = 0;
    // The record holds two; later entries are ignored.
    if (s->resetCount < 0 || s->resetCount >= 2)
        return;
    SockResetEntry& e = s->resets[s->resetCount++];
    e.value = value;
    RyStrNCpy(e.name, word, sizeof e.name);
}

// Each number sets its own bit, so "2 5" adds 0x24 to the mask. Numbers outside the table are
// skipped. The shift needs SOCK_COUNT to be 32 or less. Socks_BuildGeometry later adds more bits
// to the same mask.
void CmdIgnoreSocks(RyParser* p, void* a)
{
    char word[64];
    while (NextWord(p, word, sizeof word)) {
        const int32_t n = RyStrToInt(word);
        if (n >= 0 && n < SOCK_COUNT)
            Sock(a)->ignoreMask |= 1u << n;
    }
}

// A name of more than 15 characters is dropped whole and not cut, so the sock keeps the name it
// had, at first the two digits given by Socks_CreateFromScene.
void CmdName(RyParser* p, void* a)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!NextWord(p, word, sizeof word))
        return;
    if (RyStrLen(word) <= 15)
        RyStrNCpy(Sock(a)->name, word, sizeof Sock(a)->name);
}

// Writes the handles straight into the buffer, since their number is not known until the line
// ends, and moves the cursor past them at the end. Nothing else may take space from the cursor
// meanwhile. A second obj line for a sock replaces the list and does not extend it.
void CmdObj(RyParser* p, void* a)
{
    SockRecord* s = Sock(a);
    if (!s_cursor || !*s_cursor || !s_end)
        return;
    uint8_t* start = AlignUp(*s_cursor, alignof(RyHSpecial));
    RyHSpecial* array = reinterpret_cast<RyHSpecial*>(start);
    uint16_t count = 0;
    char word[RY_PAR_BUFFER_BYTES];
    while (NextWord(p, word, sizeof word)) {
        RyHSpecial h{};
        // An unknown name is passed over without leaving a gap in the array.
        if (!s_scene || !RySpecialFind(s_scene, &h, word))
            continue;
        // Asks for room for one more handle before writing it; the array may end exactly at the
        // end of the buffer. The second test keeps the 16-bit count from wrapping to 0.
        if (start + (count + 1) * sizeof(RyHSpecial) > s_end || count == UINT16_MAX)
            break;
        array[count++] = h;
    }
    // The pointer is set even when no name was found, so readers must go by the count.
    s->objects = array;
    s->objectCount = count;
    *s_cursor = start + count * sizeof(RyHSpecial);
}

void CmdBlend(RyParser* p, void* a) { CamZone_ParseBlend(p, Sock(a)); }

} // namespace

// Adds one blend to the record. The side is 0 for SIDE, 1 for END and -1 when the word is missing
// or unknown. The value is kept in eight bits, so -128 to 127 come through unchanged.
void CamZone_ParseBlend(RyParser* p, SockRecord* s)
{
    if (!p || !s)
        return;
    const int32_t value = RyParGetInt(p);
    char word[64];
    int8_t side = -1;
    if (NextWord(p, word, sizeof word)) {
        if (RyStrICmp(word, "SIDE") == 0)
            side = 0;
        else if (RyStrICmp(word, "END") == 0)
            side = 1;
    }
    // The record holds four; later entries are ignored.
    if (s->blendCount < 0 || s->blendCount >= 4)
        return;
    s->blends[s->blendCount++] = {static_cast<int8_t>(value), side};
}

namespace {

// Hands the rest of the line to the hook, together with the current sock; with no hook set the
// line has no effect.
void CmdGame(RyParser* p, void* a)
{
    if (s_gameHook)
        s_gameHook(p, Sock(a));
}

void CmdRailOffset(RyParser* p, void* a) { Sock(a)->railOffset = RyParGetFloat(p); }
// The count is kept in eight bits, so 0 to 255 fit.
void CmdSegmentsAhead(RyParser* p, void* a) { Sock(a)->camSegmentsAhead = static_cast<uint8_t>(RyParGetInt(p)); }

using S = SockRecord;
// Pairs each word of the text format with its handler. The parser gets no length, so the pair of
// nulls must stay last. cam_rail_offset and cam_arena_offset write the same field, and the later
// line in a block wins.
const RyParCommandEx kSockCommands[] = {
    {"current_speed", SetFloat<&S::currentSpeed>},
    {"mid_range_inner", SetFloat<&S::midRangeInner>},
    {"mid_range_outer", CmdMidRangeOuter},
    {"mid_force_yscale", SetFloat<&S::midForceYScale>},
    {"mid_force_yscale", SetFloat<&S::midForceYScale>},
    {"mid_force", CmdMidForce},
    {"mid_force_down", SetFlag<SOCK_MID_FORCE_DOWN>},
    {"campos_seek", SetAbsFloat<&S::camPosSeek>},
    {"camang_seek", SetAbsFloat<&S::camAngSeek>},
    {"cam_segments_ahead", CmdSegmentsAhead},
    {"cam_vertical_ratio", SetFloat<&S::verticalRatio>},
    {"cam_x_offset", SetAxis<&S::camOffset, 0>},
    {"cam_y_offset", SetAxis<&S::camOffset, 1>},
    {"cam_z_offset", SetAxis<&S::camOffset, 2>},
    {"split_cam_x_offset", SetAxis<&S::splitCamOffset, 0>},
    {"split_cam_y_offset", SetAxis<&S::splitCamOffset, 1>},
    {"split_cam_z_offset", SetAxis<&S::splitCamOffset, 2>},
    {"cam_offset", SetVector<&S::camOffset>},
    {"split_cam_offset", SetVector<&S::splitCamOffset>},
    {"cam_raise_in_y", SetFloat<&S::raiseInY>},
    {"cam_rail_offset", CmdRailOffset},
    {"cam_arena_offset", CmdRailOffset},
    {"offset_blend_x_ratio", SetAxis<&S::offsetBlendRatios, 0>},
    {"offset_blend_y_ratio", SetAxis<&S::offsetBlendRatios, 1>},
    {"offset_blend_z_ratio", SetAxis<&S::offsetBlendRatios, 2>},
    {"split_offset_blend_x_ratio", SetAxis<&S::splitOffsetBlendRatios, 0>},
    {"split_offset_blend_y_ratio", SetAxis<&S::splitOffsetBlendRatios, 1>},
    {"split_offset_blend_z_ratio", SetAxis<&S::splitOffsetBlendRatios, 2>},
    {"offset_blend_ratio", SetAllThree<&S::offsetBlendRatios>},
    {"split_offset_blend_ratio", SetAllThree<&S::splitOffsetBlendRatios>},
    {"cam_dist_to_target", SetFloat<&S::camDistToTarget>},
    {"cam_dist_to_target_xz", SetFloatAndFlag<&S::camDistToTarget, SOCK_CAM_DIST_XZ>},
    {"split_cam_dist_to_target", SetFloat<&S::splitCamDistToTarget>},
    {"split_cam_dist_to_target_xz", SetFloatAndFlag<&S::splitCamDistToTarget, SOCK_SPLIT_CAM_DIST_XZ>},
    {"cam_dist_ratio", SetFloat<&S::camDistRatio>},
    {"split_cam_dist_ratio", SetFloat<&S::splitCamDistRatio>},
    {"cam_blend_time", SetFloat<&S::camBlendTime>},
    {"cam_1player_zoom", SetFloat<&S::onePlayerZoom>},
    {"cam_pullback_ratio", CmdPullbackRatio},
    {"cam_pullback_ratio_xz", CmdPullbackRatioXZ},
    {"split_cam_pullback_ratio", SetFloat<&S::splitPullbackRatio>},
    {"split_cam_pullback_ratio_xz", SetFloatAndFlag<&S::splitPullbackRatio, SOCK_SPLIT_PULLBACK_XZ>},
    {"cam_height_above_terrain", SetFloat<&S::heightAboveTerrain>},
    {"cam_shake", SetFloat<&S::shake>},
    {"cam_scale_lateral", SetFlag<SOCK_SCALE_LATERAL>},
    {"cam_pullback_yref", SetFlag<SOCK_PULLBACK_YREF>},
    {"cam_offset_y_rail", SetFlag<SOCK_CAM_OFFSET_Y_RAIL>},
    {"y_limits", SetFlag<SOCK_Y_LIMITS>},
    {"turn_off", SetFlag<SOCK_TURNED_OFF>},
    {"set_misc_1", SetFlag<SOCK_MISC_1>},
    {"set_misc_2", SetFlag<SOCK_MISC_2>},
    {"circuit", CmdCircuit},
    {"TerrainCamInActive", CmdTerrainCamInactive},
    {"cam_look_ratio", CmdLookRatio},
    {"cam_look_ratio_y", CmdLookRatioY},
    {"split_cam_look_ratio", CmdSplitLookRatio},
    {"split_cam_look_ratio_y", CmdSplitLookRatioY},
    {"cam_lateral_ratio", CmdLateralRatio},
    {"cam_behind_setting", CmdBehindSetting},
    {"move_angle", CmdMoveAngle},
    {"CamCutPlayerReset", CmdCutPlayerReset},
    {"ignore_socks", CmdIgnoreSocks},
    {"name", CmdName},
    {"obj", CmdObj},
    {"blend", CmdBlend},
    {"GAME", CmdGame},
    {"CamCharCloseLift", SetFloat<&S::closeLift>},
    {"CamMinDist", SetFloat<&S::minDist>},
    {"CamRangeOfEffect", SetFloat<&S::rangeOfEffect>},
    {"CamTiltAngChange", SetFloat<&S::tiltAngChange>},
    {"CamTiltAngRate", SetFloat<&S::tiltAngRate>},
    {"CamTiltDist", SetFloat<&S::tiltDist>},
    {"CamTiltHeight", SetFloat<&S::tiltHeight>},
    {"ManCam_MAX_X", SetFloat<&S::manCamMaxX>},
    {"ManCam_MAX_Y", SetFloat<&S::manCamMaxY>},
    {"MaxPoiCamBackoffDist", SetFloat<&S::maxPoiBackoffDist>},
    {"split_backoff_dist", SetFloat<&S::splitBackoffDist>},
    {nullptr, nullptr},
};

// ---- geometry ----

bool Covers(const RySpline* track, int32_t n) { return track && track->points && track->pointCount >= n; }

// A ribbon has null in sides[2] and sides[3], so loops over the sides must stop at this count.
int32_t SideCount(const SockRecord& s) { return (s.flags & SOCK_RIBBON) ? 2 : 4; }

// Makes sure that point indices 0 to n - 1 can be read from each side track the sock uses.
bool SidesCover(const SockRecord& s, int32_t n)
{
    for (int32_t k = 0; k < SideCount(s); ++k)
        if (!Covers(s.sides[k], n))
            return false;
    return true;
}

// Does no range check; callers make sure beforehand that the track covers the index.
void TrackPoint(const RySpline* track, int32_t i, float* out)
{
    const float* p = RySplineGetPoint(track, i);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

// Point i of the track, or the centre of the side tracks without one.
void TrackOrCentre(const SockRecord& s, const RySpline* track, int32_t i, float* out)
{
    if (track) {
        TrackPoint(track, i, out);
        return;
    }
    const int32_t k = SideCount(s);
    // The weights add up to 1, so the sums below are the average of the two or four side points.
    const float w = k == 2 ? 0.5f : 0.25f;
    out[0] = out[1] = out[2] = 0.0f;
    for (int32_t t = 0; t < k; ++t) {
        const float* p = RySplineGetPoint(s.sides[t], i);
        out[0] += p[0] * w;
        out[1] += p[1] * w;
        out[2] += p[2] * w;
    }
}

// Both angles use 65536 units to the turn, and 10430.378 is 65536 divided by two pi. The pitch is
// negated, so a climb of 45 degrees gives about -8192, which the mask wraps to about 57344.
void StepAngles(const float* a, const float* b, int32_t* pitch, int32_t* heading)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    const float h = std::sqrt(dx * dx + dz * dz);
    *pitch = dy == 0.0f ? 0 : static_cast<int32_t>(-std::atan2(dy, h) * 10430.378f) & 0xFFFF;
    *heading = Socks_Angle(dx, dz);
}

// Goes half of the shorter way round. From 65000 to 1000 the difference is -64000, which becomes
// 1536; half of that leads to 65768, and the mask makes it 232. A plain average would give 33000,
// nearly the opposite direction.
int32_t Blend(int32_t in, int32_t out)
{
    int32_t diff = out - in;
    if (diff > 32768)
        diff -= 65536;
    if (diff < -32768)
        diff += 65536;
    return (in + diff / 2) & 0xFFFF;
}

// Unit vector of (r - p) x (q - p). The order of the points decides which way it faces: p at the
// origin, q on +x and r on +y give (0, 0, -1). Points on one line give a zero vector instead of a
// division by zero.
void PlaneNormal(const float* p, const float* q, const float* r, float* out)
{
    float rp[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    float qp[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    float n[3] = {rp[1] * qp[2] - rp[2] * qp[1], rp[2] * qp[0] - rp[0] * qp[2], rp[0] * qp[1] - rp[1] * qp[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        out[k] = len > 0.0f ? n[k] / len : 0.0f;
}

// The box must start either at a real point or turned inside out with infinities, or its old
// values would stay in the result.
void Extend(float* mn, float* mx, const float* p)
{
    for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(mn[k], p[k]);
        mx[k] = std::max(mx[k], p[k]);
    }
}

float Distance(const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The segments of the path: one more for a circuit, never past the records laid out.
int32_t PathSegments(const SockRecord& s)
{
    const int32_t n = s.primary ? s.primary->pointCount : 0;
    // Five points give a segmentCount of 4, so an open path has 4 segments and a circuit 5, which
    // is also the number of records laid out.
    return std::min<int32_t>(s.segmentCount + (s.circuit ? 1 : 0), n);
}

bool Overlap(const float* amin, const float* amax, const float* bmin, const float* bmax, int axis)
{
    // Ranges that just meet at one value count as overlapping.
    return amin[axis] <= bmax[axis] && bmin[axis] <= amax[axis];
}

bool OverlapXZ(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return Overlap(amin, amax, bmin, bmax, 0) && Overlap(amin, amax, bmin, bmax, 2);
}

// Compares the boxes of the segments, not their exact shapes, so two segments may count as
// touching when the tubes themselves do not. Height is looked at only with threeAxes.
bool SegmentsTouch(const SockRecord& a, const SockRecord& b, bool threeAxes)
{
    for (int32_t i = 0; i < PathSegments(a); ++i) {
        const SockSegment& sa = a.segments[i];
        for (int32_t j = 0; j < PathSegments(b); ++j) {
            const SockSegment& sb = b.segments[j];
            if (!OverlapXZ(sa.boundsMin, sa.boundsMax, sb.boundsMin, sb.boundsMax))
                continue;
            if (!threeAxes || Overlap(sa.boundsMin, sa.boundsMax, sb.boundsMin, sb.boundsMax, 1))
                return true;
        }
    }
    return false;
}

// The comparison is strict: a block that would end exactly at the end of the buffer is refused.
bool Room(uint8_t* cursor, uint8_t* end, size_t size) { return cursor + size < end; }

} // namespace

// Takes its arguments in the order of atan2. StepAngles passes dx and dz, so heading 0 looks along
// +z and 16384 along +x. Negative results go through a signed integer first, because converting a
// negative float straight to an unsigned type is undefined; a quarter turn back comes out near
// 49152.
uint16_t Socks_Angle(float y, float x)
{
    if (y == 0.0f)
        return x >= 0.0f ? 0 : 32768;
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(y, x) * 10430.378f));
}

// Set the hook before Socks_Load, as GAME lines are handled while the text is read. Null turns
// them off.
void Socks_SetGameCommandHook(SockGameCommandHook hook) { s_gameHook = hook; }

// Reads blocks between sock_start and sock_end into the records of the table. Fields that a block
// does not mention keep their values, so defaults must already be in place. cursor and end matter
// to the obj command alone and may be null, in which case that command does nothing.
void Socks_Load(SockRecord* table, const char* text, int32_t unused, uint8_t** cursor, uint8_t* end, RyGScene* scene)
{
    (void)unused;
    if (!table || !text || !scene)
        return;
    // Reads at most 65535 bytes; text after that is ignored.
    const uint32_t size = static_cast<uint32_t>(strnlen(text, 65535));
    RyParser* p = RyParOpenMem("socks", const_cast<char*>(text), size);
    if (!p)
        return;
    s_scene = scene;
    s_cursor = cursor;
    s_end = end;
    RyParPushCommandsEx(p, kSockCommands);
    SockRecord* current = nullptr;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p)) {
        if (!NextWord(p, word, sizeof word))
            continue;
        // Outside a block nothing but sock_start is heard. A number outside the table leaves
        // current null, so the lines of that block are skipped up to the next sock_start.
        if (!current) {
            if (RyStrICmp(word, "sock_start") == 0) {
                const int32_t n = RyParGetInt(p);
                if (n >= 0 && n < SOCK_COUNT)
                    current = &table[n];
            }
            continue;
        }
        // Checked before the command lookup, since sock_end is not in the table. Each block needs
        // it: inside a block, a sock_start goes to the command lookup and does not switch socks.
        if (RyStrICmp(word, "sock_end") == 0) {
            current = nullptr;
            continue;
        }
        RyParDoCommandEx(p, current);
    }
    RyParClose(p);
    // These point at the caller's variables and must not be used after the load.
    s_scene = nullptr;
    s_cursor = nullptr;
    s_end = nullptr;
}

// Writes one pitch and heading for each point of the primary track and returns the position after
// them. With a null track it follows the centre of the sides. If a needed track is missing or too
// short, it writes nothing and returns the cursor as it came. It does not know the end of the
// buffer, so the caller checks the room.
uint8_t* Socks_BuildCentreLine(SockRecord* sock, const RySpline* track, uint8_t* cursor)
{
    if (!sock || !sock->primary || !cursor)
        return cursor;
    const int32_t n = sock->primary->pointCount;
    if (n <= 0)
        return cursor;
    if (track ? !Covers(track, n) : !SidesCover(*sock, n))
        return cursor;
    SockAngles* out = reinterpret_cast<SockAngles*>(cursor);
    for (int32_t i = 0; i < n; ++i) {
        float here[3], prev[3], next[3];
        TrackOrCentre(*sock, track, i, here);
        // The indices wrap round: with five points, the one before 0 is 4 and the one after 4 is
        // 0. Open paths do not use the wrapped neighbours.
        TrackOrCentre(*sock, track, (i + n - 1) % n, prev);
        TrackOrCentre(*sock, track, (i + 1) % n, next);
        int32_t pitch = 0, heading = 0;
        // The ends of an open path have one step and take its angles. Other points, and those of a
        // circuit, take the direction halfway between the step in and the step out.
        if (n == 1) {
            // A single point has no step.
        } else if (!sock->circuit && i == 0) {
            StepAngles(here, next, &pitch, &heading);
        } else if (!sock->circuit && i == n - 1) {
            StepAngles(prev, here, &pitch, &heading);
        } else {
            int32_t inPitch, inHeading, outPitch, outHeading;
            StepAngles(prev, here, &inPitch, &inHeading);
            StepAngles(here, next, &outPitch, &outHeading);
            pitch = Blend(inPitch, outPitch);
            heading = Blend(inHeading, outHeading);
        }
        out[i].pitch = static_cast<uint16_t>(pitch);
        out[i].heading = static_cast<uint16_t>(heading);
    }
    return cursor + n * sizeof(SockAngles);
}

// Lays out centre angles, length angles and segments for each active sock, then works out which
// socks can ignore each other. The caller's cursor moves on once all three blocks of a sock fit.
// When room runs out the function returns at once, leaving later socks and the whole second pass
// undone.
void Socks_BuildGeometry(SockRecord* table, uint8_t** cursor, uint8_t* end)
{
    if (!table || !cursor || !*cursor || !end)
        return;
    for (int32_t si = 0; si < SOCK_COUNT; ++si) {
        SockRecord& s = table[si];
        if (!s.active)
            continue;
        const int32_t n = s.primary && s.primary->points ? s.primary->pointCount : 0;
        // Tracks shorter than the primary one cannot be read: the sock stays off.
        if (n <= 0 || !SidesCover(s, n)) {
            s.active = 0;
            continue;
        }
        // A length track that is too short is treated as absent: the angles then follow the centre
        // of the sides, and the lengths are measured between segment centres.
        const RySpline* lengthTrack = Covers(s.lengthTrack, n) ? s.lengthTrack : nullptr;
        uint8_t* c = AlignUp(*cursor, alignof(float));
        const size_t angles = static_cast<size_t>(n) * sizeof(SockAngles);
        if (!Room(c, end, angles))
            return;
        s.centreAngles = reinterpret_cast<SockAngles*>(c);
        c = Socks_BuildCentreLine(&s, s.primary, c);
        if (!Room(c, end, angles))
            return;
        s.lengthAngles = reinterpret_cast<SockAngles*>(c);
        c = Socks_BuildCentreLine(&s, lengthTrack, c);
        // There is a record for each point, although an open path has one segment fewer. The last
        // record closes the ring, and PathSegments leaves it out for open paths.
        const size_t segmentBytes = static_cast<size_t>(n) * sizeof(SockSegment);
        if (!Room(c, end, segmentBytes))
            return;
        s.segments = reinterpret_cast<SockSegment*>(c);
        *cursor = c + segmentBytes;

        const bool tube = !(s.flags & SOCK_RIBBON);
        float distance = 0.0f;
        // Replaces the box from Socks_CreateFromScene; centre and radius keep the values set
        // there. An inside-out box lets the first point set both limits.
        for (int k = 0; k < 3; ++k) {
            s.boundsMin[k] = INFINITY;
            s.boundsMax[k] = -INFINITY;
        }
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = (i + 1) % n;
            SockSegment& g = s.segments[i];
            // The buffer may hold old bytes, and a ribbon does not write its plane normals, so
            // they have to be zeroed here.
            std::memset(&g, 0, sizeof g);
            float A[2][3], B[2][3], C[2][3], D[2][3];
            TrackPoint(s.sides[0], i, A[0]);
            TrackPoint(s.sides[0], j, A[1]);
            TrackPoint(s.sides[1], i, B[0]);
            TrackPoint(s.sides[1], j, B[1]);
            for (int k = 0; k < 3; ++k) {
                g.boundsMin[k] = INFINITY;
                g.boundsMax[k] = -INFINITY;
            }
            if (tube) {
                TrackPoint(s.sides[2], i, C[0]);
                TrackPoint(s.sides[2], j, C[1]);
                TrackPoint(s.sides[3], i, D[0]);
                TrackPoint(s.sides[3], j, D[1]);
                // The planes are the near end, the faces AB, BC, CD and DA, and the far end. The
                // point orders make them agree in direction: with A, B, C, D at (0,0), (1,0),
                // (1,1), (0,1) and the path running along +z, the first is (0,0,-1), the second
                // (0,-1,0) and the last (0,0,1), all outward. A face with four corners need not be
                // flat; three of them decide its plane.
                PlaneNormal(A[0], B[0], D[0], g.planeNormals[0]);
                PlaneNormal(A[1], B[1], B[0], g.planeNormals[1]);
                PlaneNormal(B[1], C[1], C[0], g.planeNormals[2]);
                PlaneNormal(C[1], D[1], D[0], g.planeNormals[3]);
                PlaneNormal(D[1], A[1], A[0], g.planeNormals[4]);
                PlaneNormal(B[1], A[1], C[1], g.planeNormals[5]);
                for (int k = 0; k < 3; ++k) {
                    g.centreStart[k] = (A[0][k] + B[0][k] + C[0][k] + D[0][k]) * 0.25f;
                    g.centreEnd[k] = (A[1][k] + B[1][k] + C[1][k] + D[1][k]) * 0.25f;
                }
                for (int e = 0; e < 2; ++e) {
                    Extend(g.boundsMin, g.boundsMax, C[e]);
                    Extend(g.boundsMin, g.boundsMax, D[e]);
                }
            } else {
                for (int k = 0; k < 3; ++k) {
                    g.centreStart[k] = (A[0][k] + B[0][k]) * 0.5f;
                    g.centreEnd[k] = (A[1][k] + B[1][k]) * 0.5f;
                }
            }
            // The primary track may run outside the sides, so the box has to take it in as well.
            float P[2][3];
            TrackPoint(s.primary, i, P[0]);
            TrackPoint(s.primary, j, P[1]);
            for (int e = 0; e < 2; ++e) {
                Extend(g.boundsMin, g.boundsMax, A[e]);
                Extend(g.boundsMin, g.boundsMax, B[e]);
                Extend(g.boundsMin, g.boundsMax, P[e]);
            }
            if (lengthTrack) {
                float L[2][3];
                TrackPoint(lengthTrack, i, L[0]);
                TrackPoint(lengthTrack, j, L[1]);
                Extend(g.boundsMin, g.boundsMax, L[0]);
                Extend(g.boundsMin, g.boundsMax, L[1]);
                // With a length track, distances along the sock follow that track and not the
                // centre line.
                g.length = Distance(L[0], L[1]);
            } else {
                g.length = Distance(g.centreStart, g.centreEnd);
            }
            // Holds the length of the path before this segment: lengths of 3, 4 and 5 give
            // distances of 0, 3 and 7.
            g.distance = distance;
            distance += g.length;
            // The two corners of a segment's box are enough to take in the whole box. The closing
            // segment joins points already covered, so it does not enlarge the sock's box on an
            // open path.
            Extend(s.boundsMin, s.boundsMax, g.boundsMin);
            Extend(s.boundsMin, s.boundsMax, g.boundsMax);
        }
        s.totalLength = 0.0f;
        if (lengthTrack) {
            const int32_t m = lengthTrack->pointCount;
            // Adds the steps between neighbouring points; the step from the last point back to the
            // first is added below for a circuit.
            for (int32_t i = 0; i + 1 < m; ++i)
                s.totalLength += Distance(RySplineGetPoint(lengthTrack, i), RySplineGetPoint(lengthTrack, i + 1));
            if (s.circuit && m > 1)
                s.totalLength += Distance(RySplineGetPoint(lengthTrack, m - 1), RySplineGetPoint(lengthTrack, 0));
        } else {
            // Stops at PathSegments, so the closing record does not lengthen an open path.
            for (int32_t i = 0; i < PathSegments(s); ++i)
                s.totalLength += s.segments[i].length;
        }
    }
    *cursor = AlignUp(*cursor, 16);

    // Needs the boxes and segments of both socks in a pair, so it runs after the loop above is
    // done. Each pair comes up in both orders, which puts a bit in both masks.
    for (int32_t a = 0; a < SOCK_COUNT; ++a) {
        SockRecord& A = table[a];
        if (!A.active || !A.segments)
            continue;
        for (int32_t b = 0; b < SOCK_COUNT; ++b) {
            const SockRecord& B = table[b];
            if (a == b || !B.active || !B.segments)
                continue;
            // If either sock is a ribbon, height is left out of both the box test and the segment
            // test.
            const bool ribbon = (A.flags & SOCK_RIBBON) || (B.flags & SOCK_RIBBON);
            bool apart = true;
            // The boxes of whole socks are compared first; the costly walk over pairs of segments
            // is needed only when they overlap.
            if (OverlapXZ(A.boundsMin, A.boundsMax, B.boundsMin, B.boundsMax)) {
                if (!ribbon && !Overlap(A.boundsMin, A.boundsMax, B.boundsMin, B.boundsMax, 1))
                    apart = true;
                else
                    apart = !SegmentsTouch(A, B, !ribbon);
            }
            // If socks 0 and 3 lie apart, sock 0 gets bit 3 and sock 3 gets bit 0. Bits set by
            // ignore_socks stay.
            if (apart)
                A.ignoreMask |= 1u << b;
        }
    }
}

// Skips inactive socks and ignores case. When two socks share a name, the lower index wins.
SockRecord* Socks_FindByName(SockRecord* table, const char* name)
{
    if (!table || !name)
        return nullptr;
    for (int32_t i = 0; i < SOCK_COUNT; ++i)
        if (table[i].active && RyStrICmp(table[i].name, name) == 0)
            return &table[i];
    return nullptr;
}

// Sets the same flag as the turn_off command and leaves active and the geometry alone, so
// Socks_TurnOn can undo it without a rebuild.
void Socks_TurnOff(SockRecord* table, int32_t index)
{
    if (table && index >= 0 && index < SOCK_COUNT)
        table[index].flags |= SOCK_TURNED_OFF;
}

void Socks_TurnOn(SockRecord* table, int32_t index)
{
    if (table && index >= 0 && index < SOCK_COUNT)
        table[index].flags &= ~SOCK_TURNED_OFF;
}

// A position halfway along a segment of length 4 that starts at 7 gives 9. The fraction is used as
// it is, without clamping. Bad input gives 0, which is also the answer for the very start.
float Socks_GetTrackDistance(const SockRecord* table, const SockTrackPosition* position)
{
    if (!table || !position || position->sock >= SOCK_COUNT)
        return 0.0f;
    const SockRecord& s = table[position->sock];
    const int32_t n = s.primary ? s.primary->pointCount : 0;
    if (!s.segments || position->segment < 0 || position->segment >= n)
        return 0.0f;
    const SockSegment& g = s.segments[position->segment];
    return g.length * position->fraction + g.distance;
}

// Moves a position forward or, with a negative distance, backward along the path. out may be the
// same object as cursor, because the old position is read before the new one is written. When the
// answer is false, out and point are left untouched.
bool SockCursor_Advance(const SockRecord* table, const SockTrackPosition* cursor, float distance,
                        SockTrackPosition* out, float* point)
{
    if (!table || !cursor || !out || cursor->sock >= SOCK_COUNT)
        return false;
    const SockRecord& s = table[cursor->sock];
    // An open path has a segment between each two points; a circuit one more that closes it.
    const int32_t points = s.primary ? s.primary->pointCount : 0;
    // Without built geometry this is 0, and the function answers false.
    const int32_t n = s.segments ? (s.circuit ? points : points - 1) : 0;
    if (n <= 0 || cursor->segment < 0 || cursor->segment >= n)
        return false;
    // NaN is the one value that differs from itself; it is treated as no movement.
    if (distance != distance)
        distance = 0.0f;
    // Drops whole laps and keeps the sign: on a lap of 10, -23 becomes -3. This is what lets the
    // step limit below suffice for long distances.
    if (s.circuit && s.totalLength > 0.0f)
        distance = std::fmod(distance, s.totalLength);
    int32_t segment = cursor->segment;
    const float fraction = cursor->fraction < 0.0f ? 0.0f : (cursor->fraction > 1.0f ? 1.0f : cursor->fraction);
    // Measured from the start of the current segment. With lengths 3 and 4, 5 in segment 0 becomes
    // 2 in segment 1, and -1 in segment 1 becomes 2 in segment 0.
    float along = s.segments[segment].length * fraction + distance;
    // Every segment is passed at most twice: one lap each way.
    for (int32_t step = 0; step < 2 * n + 2; ++step) {
        const float length = s.segments[segment].length;
        if (along < 0.0f) {
            // An open path stops at its first point here and at its last one below, where a
            // circuit goes on round.
            if (segment == 0 && !s.circuit) {
                along = 0.0f;
                break;
            }
            segment = segment == 0 ? n - 1 : segment - 1;
            along += s.segments[segment].length;
        } else if (along > length) {
            if (segment == n - 1 && !s.circuit) {
                along = length;
                break;
            }
            along -= length;
            segment = segment == n - 1 ? 0 : segment + 1;
        } else {
            break;
        }
    }
    const SockSegment& g = s.segments[segment];
    // Covers the case where the loop used up its steps before along fell within a segment.
    along = along < 0.0f ? 0.0f : (along > g.length ? g.length : along);
    // A segment of zero length has no fraction to compute, so it gives 0.
    const float t = g.length > 0.0f ? along / g.length : 0.0f;
    out->sock = cursor->sock;
    out->segment = segment;
    out->fraction = t;
    // The point lies on the straight line between the segment's two centres, not on the primary
    // track.
    if (point)
        for (int32_t k = 0; k < 3; ++k)
            point[k] = g.centreStart[k] + (g.centreEnd[k] - g.centreStart[k]) * t;
    return true;
}

namespace {

// A view of a scene spline, or null when the scene has none of that name.
const RySpline* SceneTrack(SockTableHeader* h, RyGScene* scene, int32_t n, int32_t slot, const char* prefix)
{
    char name[32];
    // Numbers are padded to two digits, so sock 3 looks for "sock_a_03".
    std::snprintf(name, sizeof name, "%s%.2i", prefix, int(n));
    const RySceneSpline* s = RySceneFindSpline(scene, name);
    if (!s || !s->points.data)
        return nullptr;
    // The view lives in the header and points into the scene's own data, so both must outlive the
    // returned pointer. Each slot holds one view, and a second call for the same slot overwrites
    // it.
    RySpline& v = h->views[n][slot];
    v.name = s->name;
    v.points = &s->points.data[0].x;
    // Takes the smaller of the stated count and the number of points really held, and turns a
    // negative count into 0.
    v.pointCount = static_cast<int16_t>(std::min<int64_t>(std::max<int16_t>(s->pointCount, 0), s->points.count));
    return &v;
}

bool Matches(const RySpline* t, int32_t count) { return t && t->pointCount == count; }

} // namespace

// Places the header and, directly behind it, the table in the caller's buffer, and moves the
// cursor past both. Returns null if they do not fit. With a null scene the table still comes back,
// with no sock active.
SockTableHeader* Socks_Create(uint8_t** cursor, uint8_t* end, RyGScene* scene)
{
    if (!cursor || !*cursor || !end)
        return nullptr;
    *cursor = AlignUp(*cursor, alignof(SockTableHeader));
    uint8_t* start = *cursor;
    const size_t bytes = sizeof(SockTableHeader) + SOCK_COUNT * sizeof(SockRecord);
    // Compares sizes instead of adding to start, so no pointer beyond the buffer is formed.
    if (start >= end || size_t(end - start) <= bytes)
        return nullptr;
    // The records get no constructor call and depend on these zeros; a null primary is how
    // Socks_CreateFromScene knows a record is unused.
    std::memset(start, 0, bytes);
    SockTableHeader* h = new (start) SockTableHeader{};
    h->table = reinterpret_cast<SockRecord*>(start + sizeof(SockTableHeader));
    *cursor = start + bytes;
    Socks_CreateFromScene(h, scene);
    return h;
}

// May be called again with another scene: socks that already have a primary track are passed over.
// The others get their defaults written again, so call this before Socks_Load or the loaded
// settings of those socks are lost.
void Socks_CreateFromScene(SockTableHeader* h, RyGScene* scene)
{
    if (!h || !h->table || !scene)
        return;
    // The position in this list is also the view slot. Entries 5 to 10 must stay in the order of
    // the optional fields filled below.
    static const char* const kPrefixes[12] = {"sock_cam_",   "sock_a_",     "sock_b_",       "sock_c_",
                                              "sock_d_",     "sock_mid_",   "sock_left_",    "sock_right_",
                                              "sock_look_",  "sock_lateral_", "sock_trackin_", "sock_limit_"};
    for (int32_t n = 0; n < SOCK_COUNT; ++n) {
        SockRecord& s = h->table[n];
        if (s.primary)
            continue;
        // Written before the tracks are looked up, so socks that the scene lacks have usable
        // defaults too.
        s.midForceYScale = 1.0f;
        for (float& r : s.lookRatios)
            r = 1.0f;
        s.splitLookRatios[0] = s.splitLookRatios[1] = 1.0f;
        s.camPosSeek = s.camAngSeek = 5.0f;
        s.camBlendTime = 0.5f;
        std::snprintf(s.name, sizeof s.name, "%.2i", int(n));

        const RySpline* primary = SceneTrack(h, scene, n, 0, kPrefixes[0]);
        // One segment needs two points.
        if (!primary || primary->pointCount < 2)
            continue;
        const int32_t count = primary->pointCount;
        const RySpline* a = SceneTrack(h, scene, n, 1, kPrefixes[1]);
        const RySpline* b = SceneTrack(h, scene, n, 2, kPrefixes[2]);
        // Sides a and b are required, with exactly as many points as the primary track. primary is
        // not set yet, so a sock that fails here stays unused and a later call can try again.
        if (!Matches(a, count) || !Matches(b, count))
            continue;
        const RySpline* c = SceneTrack(h, scene, n, 3, kPrefixes[3]);
        const RySpline* d = Matches(c, count) ? SceneTrack(h, scene, n, 4, kPrefixes[4]) : nullptr;
        // Without both c and d the sock becomes a ribbon between a and b; a single extra side is
        // dropped.
        const bool ribbon = !Matches(c, count) || !Matches(d, count);
        s.primary = primary;
        s.sides[0] = a;
        s.sides[1] = b;
        s.sides[2] = ribbon ? nullptr : c;
        s.sides[3] = ribbon ? nullptr : d;
        if (ribbon)
            s.flags |= SOCK_RIBBON;
        const RySpline** optional[6] = {&s.lengthTrack, &s.left, &s.right, &s.look, &s.lateral, &s.trackIn};
        for (int k = 0; k < 6; ++k) {
            // A track with a different number of points is left out, so one index fits all the
            // tracks that are kept.
            const RySpline* t = SceneTrack(h, scene, n, 5 + k, kPrefixes[5 + k]);
            *optional[k] = Matches(t, count) ? t : nullptr;
        }
        // The limit track is not held to the common count, so path indices must not be used on it
        // unchecked.
        s.limit = SceneTrack(h, scene, n, 11, kPrefixes[11]);
        s.segmentCount = static_cast<uint16_t>(count - 1);

        const float* first = RySplineGetPoint(a, 0);
        // Starts the box at a real point, so the origin does not creep into it.
        for (int k = 0; k < 3; ++k)
            s.boundsMin[k] = s.boundsMax[k] = first[k];
        for (int t = 0; t < (ribbon ? 2 : 4); ++t)
            for (int32_t i = 0; i < count; ++i)
                Extend(s.boundsMin, s.boundsMax, RySplineGetPoint(s.sides[t], i));
        for (int k = 0; k < 3; ++k)
            s.centre[k] = (s.boundsMin[k] + s.boundsMax[k]) * 0.5f;
        // Half the smaller ground extent, with height left out: a box of 10 by 4 gives 2.
        s.radius = std::min(s.boundsMax[0] - s.boundsMin[0], s.boundsMax[2] - s.boundsMin[2]) * 0.5f;
        // Set last, when tracks, box and radius are complete. Socks_BuildGeometry may clear it
        // again.
        s.active = 1;
        ++h->activeCount;
    }
}
