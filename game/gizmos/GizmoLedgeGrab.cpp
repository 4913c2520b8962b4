/*
 * Finds where a character's hands can hold a ledge and places the character there. The search
 * takes the search point into each candidate piece's own frame and keeps two running bests: one
 * for points along a piece and one for bare end points, which is used only when the first is
 * empty. The result's point and angle can then go to the hang set-up, which derives a hang point
 * and stores it in the frame of the piece held. The body position is read from that hang point, so
 * the hang has to be set first.
 */
#include "game/gizmos/GizmoLedgeGrab.h"

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

bool LedgeGrab_CameraCheck = false;
uint16_t (*gLedgeGrabCameraYaw)() = nullptr;

namespace {
constexpr float kFar = 100000.0f;
constexpr float kStopReach = 0.11f;
constexpr float kStopInset = 0.1f;
constexpr float kShortPiece = 0.2f;
constexpr float kPi = 3.14159265358979f;

// For points along a piece the distance is a plain length, but for end points it is squared, so
// the two kinds must not be compared with each other. The starting value therefore also limits end
// points to about 316 units.
struct Candidate {
    float distance = kFar;
    GizmoLedge* ledge = nullptr;
    float point[3] = {};
    uint16_t angle = 0;
};

// Full turn is 0x10000, with 0 along +Z and 0x4000 along +X. The cast through int32_t lets
// negative angles wrap: (-1, 0) gives -16384, which is 0xC000.
uint16_t Angle16(float x, float z)
{
    if (x == 0.0f)
        return z < 0.0f ? 0x8000 : 0;
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(x, z) * 32768.0f / kPi));
}

// The signed 16-bit result is the shortest way round, even across zero: from 0xFFF0 to 0x0010
// gives 32.
int16_t Diff16(uint16_t from, uint16_t to) { return static_cast<int16_t>(static_cast<uint16_t>(to - from)); }

bool Overlaps(const GizmoLedge* l, const float* lo, const float* hi)
{
    // Boxes that merely touch count as overlapping.
    for (int32_t i = 0; i < 3; ++i)
        if (l->boundsMax[i] < lo[i] || l->boundsMin[i] > hi[i])
            return false;
    return true;
}

bool Accepts(const LedgeGrabber* c, const GizmoLedge* l)
{
    if (!(l->flags & kGizmoVisible) || !(l->flags & kGizmoActive))
        return false;
    if (c->playerControlled && (l->ledgeFlags & LedgeFlag_NoPlayers))
        return false;
    return !(l->ledgeFlags & LedgeFlag_Hot) || c->holdsHot;
}

// Refused when the grab point lies more than twice the hang distance to the side of the
// character as seen along the camera.
bool CameraRefuses(bool check, const LedgeGrabber* c, const float* grab)
{
    if (!check || !c)
        return false;
    const float d[3] = {grab[0] - c->position[0], 0.0f, grab[2] - c->position[2]};
    float v[3];
    // Undoing the camera's yaw makes x the sideways axis of the view. Without a yaw callback,
    // world X serves as that axis.
    RyVecRotateY(v, d, -static_cast<int32_t>(gLedgeGrabCameraYaw ? gLedgeGrabCameraYaw() : 0));
    return std::fabs(v[0]) > 2.0f * c->hangDistance;
}

float DistSq(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

void Take(Candidate& best, float distance, GizmoLedge* l, const float* grab, uint16_t angle)
{
    best.distance = distance;
    best.ledge = l;
    best.point[0] = grab[0];
    best.point[1] = grab[1];
    best.point[2] = grab[2];
    best.angle = angle;
}

// Tries one end point; false when the camera check refuses it (the piece is then done).
bool TryEnd(Candidate& best, GizmoLedge* l, const float* local, const float* p, uint16_t angle, bool check,
            const LedgeGrabber* c)
{
    const float d2 = DistSq(local, p);
    // A point that is no nearer is not a refusal, so the caller goes on to the next end. On a tie
    // the earlier find stays.
    if (d2 >= best.distance)
        return true;
    float grab[3];
    l->ToWorld(p, grab);
    if (CameraRefuses(check, c, grab))
        return false;
    Take(best, d2, l, grab, angle);
    return true;
}

void Consider(GizmoLedge* l, const LedgeGrabber* c, const float* point, bool check, Candidate& span, Candidate& end,
              int32_t* outEndStop, int32_t* outStartStop)
{
    // Resolved on each search, so the table row read below matches the current key.
    l->ResolveKind();
    const LedgePieceKind& k = l->Kind();
    const float rel[3] = {point[0] - l->position[0], 0.0f, point[2] - l->position[2]};
    float local[3];
    RyVecRotateY(local, rel, -static_cast<int32_t>(l->angleY));
    // Height is dropped here; differences in height are filtered only by the caller's box test.
    local[1] = 0.0f;
    const float* S = k.start;
    const float* E = k.end;
    const bool player = c && c->playerControlled;

    if (!k.straight) {
        // A player can't take a corner joined on just one side; one joined on both sides or on
        // neither is allowed.
        if (player && ((l->startNeighbour != nullptr) != (l->endNeighbour != nullptr)))
            return;
        // The corner is a quarter circle centred on the start's x and the end's z. With start
        // (-0.1, 0, 0) and end (0, 0, 0.1) the centre is (-0.1, 0.1) and the radius 0.1: angle
        // 0x8000 lands on the start and 0x4000 on the end.
        const float dx = local[0] - S[0], dz = local[2] - E[2];
        const uint16_t a = Angle16(dx, dz);
        const int16_t off = Diff16(k.cornerBisector, a);
        // 0x2000 is 45 degrees, so the arc covers 90 degrees about the bisector. Outside it only
        // the two end points are tried.
        if (off >= -0x2000 && off <= 0x2000) {
            const float r = std::fabs(S[0]);
            const float rad = static_cast<float>(a) * kPi / 32768.0f;
            const float q[3] = {S[0] + r * std::sin(rad), 0.0f, E[2] + r * std::cos(rad)};
            const float dist = std::sqrt(DistSq(local, q));
            if (dist < span.distance) {
                float grab[3];
                l->ToWorld(q, grab);
                if (CameraRefuses(check, c, grab))
                    return;
                uint16_t angle = static_cast<uint16_t>(a + l->angleY);
                // The angle points outwards from the arc's centre. A turn above 0x8000 is a
                // negative 16-bit turn, and such corners use the opposite direction, so 0x6000
                // becomes 0xE000.
                if (k.cornerTurn > 0x8000)
                    angle = static_cast<uint16_t>(angle - 0x8000);
                Take(span, dist, l, grab, angle);
            }
            return;
        }
        if (!TryEnd(end, l, local, S, l->angleY, check, c))
            return;
        // The direction at the far end includes the corner's turn, as it would for a piece
        // continuing from there.
        TryEnd(end, l, local, E, static_cast<uint16_t>(l->angleY + k.cornerTurn), check, c);
        return;
    }

    const float lo = S[0];
    bool clamped = false;
    // Measured to the piece's position before a stop can move the point, so that stops don't alter
    // how pieces rank.
    const float unclamped = std::sqrt(local[0] * local[0] + local[2] * local[2]);
    if (player) {
        const bool lonely = !l->startNeighbour && !l->endNeighbour;
        // A lone piece of 0.2 or less has no room for an inset of 0.1 at both ends, so a stop flag
        // on either side holds the hands at the middle and reports both stops.
        if (lonely && E[0] - S[0] <= kShortPiece) {
            if (l->ledgeFlags & (LedgeFlag_StopAtStart | LedgeFlag_StopAtEnd)) {
                local[0] = (S[0] + E[0]) * 0.5f;
                if (outEndStop)
                    *outEndStop = 1;
                if (outStartStop)
                    *outStartStop = 1;
                clamped = true;
            }
        } else {
            // A stop flag counts only while nothing is joined at that end.
            const bool endStop = (l->ledgeFlags & LedgeFlag_StopAtEnd) && !l->endNeighbour;
            const bool startStop = (l->ledgeFlags & LedgeFlag_StopAtStart) && !l->startNeighbour;
            // The reporting reach is slightly wider than the inset, so hands already held at the
            // stop still report it. With the end at 0.5 they are held at 0.4, and 0.4 + 0.11 still
            // passes 0.5.
            if (endStop && E[0] < local[0] + kStopReach && outEndStop)
                *outEndStop = 1;
            if (startStop && local[0] - kStopReach < S[0] && outStartStop)
                *outStartStop = 1;
            if (endStop && local[0] + kStopInset > E[0]) {
                local[0] = E[0] - kStopInset;
                clamped = true;
                // On a piece too short for both insets, the inset from the opposite end wins.
                if (local[0] < S[0] + kStopInset)
                    local[0] = S[0] + kStopInset;
            } else if (startStop && local[0] - kStopInset < S[0]) {
                local[0] = S[0] + kStopInset;
                clamped = true;
                if (E[0] - kStopInset < local[0])
                    local[0] = E[0] - kStopInset;
            }
        }
    }
    if (lo <= local[0] && local[0] <= E[0]) {
        if (unclamped < span.distance) {
            const float on[3] = {local[0], 0.0f, 0.0f};
            float grab[3];
            l->ToWorld(on, grab);
            if (CameraRefuses(check, c, grab))
                return;
            Take(span, unclamped, l, grab, l->angleY);
        }
        return;
    }
    if (clamped)
        return;
    // Beyond the piece, only the end on that side can be the nearest point.
    TryEnd(end, l, local, local[0] < lo ? S : E, l->angleY, check, c);
}
} // namespace

GizmoLedge* GizmoLedge_FindGrab(LedgeGrabber* character, WorldInfo* level, float* point, const float* boxMin,
                                const float* boxMax, uint16_t* outAngle, int32_t* outEndStop, int32_t* outStartStop,
                                GizmoLedge* onlyLedge)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    GizmoManager* manager = GizmoLedge_TypeId >= 0 && sys ? GizmoSys_GetManager(sys, GizmoLedge_TypeId) : nullptr;
    const bool check = LedgeGrab_CameraCheck;
    // Cleared before the early returns, so a search that fails at once still uses up the request.
    LedgeGrab_CameraCheck = false;
    if (!manager || !point)
        return nullptr;
    if (outEndStop)
        *outEndStop = 0;
    if (outStartStop)
        *outStartStop = 0;
    Candidate span, end;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        // A given piece replaces the list entry and ends the loop after one pass, skipping the
        // acceptance test below.
        GizmoLedge* l = onlyLedge ? onlyLedge : dynamic_cast<GizmoLedge*>(g);
        bool last = onlyLedge != nullptr;
        if (!l)
            continue;
        if (!onlyLedge && character) {
            // An AI character sent to a piece tries that one alone. If the piece is refused, the
            // search ends rather than falling back to others.
            if (!character->playerControlled && character->moveMode == kLedgeMoveModeTarget && character->moveTarget) {
                l = character->moveTarget;
                last = true;
            }
            if (!Accepts(character, l)) {
                if (last)
                    break;
                continue;
            }
        }
        // Leaving out either box corner turns the box test off.
        if ((!boxMin || !boxMax || Overlaps(l, boxMin, boxMax)))
            Consider(l, character, point, check, span, end, outEndStop, outStartStop);
        if (last)
            break;
    }
    // A point along a piece beats an end point however near the latter is. The caller's point is
    // overwritten only once something has been found.
    const Candidate* best = span.ledge ? &span : end.ledge ? &end : nullptr;
    if (!best)
        return nullptr;
    point[0] = best->point[0];
    point[1] = best->point[1];
    point[2] = best->point[2];
    if (outAngle)
        *outAngle = best->angle;
    return best->ledge;
}

GizmoLedge* Ledge_FindGrab(LedgeGrabber* character, WorldInfo* level, float* point, const float* boxMin,
                           const float* boxMax, uint16_t* outAngle, int32_t* outEndStop, int32_t* outStartStop,
                           GizmoLedge* onlyLedge)
{
    return GizmoLedge_FindGrab(character, level, point, boxMin, boxMax, outAngle, outEndStop, outStartStop, onlyLedge);
}

void Character_SetLedgeHang(LedgeGrabber* c, const float* grabPoint, uint16_t facing)
{
    if (!c || !grabPoint)
        return;
    // With the facing locked, the hang point below follows the character's old facing, not the one
    // passed in.
    if (!c->lockFacing)
        c->facing = facing;
    for (int32_t i = 0; i < 3; ++i)
        c->ledgeGrabPoint[i] = grabPoint[i];
    const float f = static_cast<float>(c->facing) * kPi / 32768.0f;
    // The hang point lies behind the grab point along the facing. At facing 0 and hang distance
    // 0.3, a grab at z 5 hangs at z 4.7.
    c->ledgeHangPoint[0] = grabPoint[0] - std::sin(f) * c->hangDistance;
    c->ledgeHangPoint[1] = grabPoint[1];
    c->ledgeHangPoint[2] = grabPoint[2] - std::cos(f) * c->hangDistance;
    GizmoLedge* l = c->actionObject;
    // Without a held piece the two local points keep their earlier values.
    if (!l)
        return;
    const int32_t back = -static_cast<int32_t>(l->angleY);
    // The local hang point carries no height, while the local grab point does.
    const float hang[3] = {c->ledgeHangPoint[0] - l->position[0], 0.0f, c->ledgeHangPoint[2] - l->position[2]};
    RyVecRotateY(c->ledgeHangLocal, hang, back);
    const float grab[3] = {grabPoint[0] - l->position[0], grabPoint[1] - l->position[1], grabPoint[2] - l->position[2]};
    RyVecRotateY(c->ledgeGrabLocal, grab, back);
}

void Character_GetLedgeBodyPos(const LedgeGrabber* c, float* out)
{
    if (!c || !out)
        return;
    const float back[3] = {0.0f, 0.0f, -0.008f};
    float b[3];
    RyVecRotateY(b, back, c->yaw);
    out[0] = c->ledgeHangPoint[0] + b[0];
    // Lowered by the full box height: with a box from -0.1 to 1.7 and a hang point at y 5, the
    // body goes to y 3.2. The step back uses the yaw, which is kept apart from the facing.
    out[1] = c->ledgeHangPoint[1] - (c->bboxMaxY - c->bboxMinY) + b[1];
    out[2] = c->ledgeHangPoint[2] + b[2];
}
