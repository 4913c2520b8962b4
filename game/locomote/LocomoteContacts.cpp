// Contact tests on the studs: matches, touching parts, yaw agreement, click
// targets and the end of a click.

#include "game/locomote/GizmoLocomote.h"

#include "game/basics/GameAngles.h"

#include <cmath>

namespace {
// World-space distance, inclusive, within which two studs count as touching.
constexpr float kTouch = 0.04f;
// Yaw tolerances are in units of 0x4000 per quarter turn: 2731 is about 15 degrees, and kDoneYaw's
// 910 about 5.
constexpr int32_t kFindYaw = 2731;
constexpr int32_t kDoneYaw = 910;
constexpr float kUpAgreement = 0.997f;
constexpr float kClickDone = 0.01f;

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Elements 4 to 6 are the matrix's second row, its up axis. The result is the cosine of the angle
// between the two only while both rows have unit length.
float UpDot(const float* a, const float* b) { return a[4] * b[4] + a[5] * b[5] + a[6] * b[6]; }

// Wraps an angle into -0x8000..0x7FFF, so differences can be compared across the wrap: 0xC000
// becomes -0x4000.
int32_t Signed16(int32_t a)
{
    a &= 0xFFFF;
    return a >= 0x8000 ? a - 0x10000 : a;
}

// The yaw of a relative rotation (row vectors), in the sense Gizmo_MatrixFromAngles turns.
int32_t RelativeYaw(const float* m, const float* other)
{
    // r = m x inverse(other): rows of m's rotation expressed in other's axes.
    float r[9];
    // Dotting with other's rows stands in for multiplying by its inverse, which holds only for
    // rotations without scale.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            r[i * 3 + j] = m[i * 4 + 0] * other[j * 4 + 0] + m[i * 4 + 1] * other[j * 4 + 1] + m[i * 4 + 2] * other[j * 4 + 2];
    // A probe quarter turn shows which sign Gizmo_MatrixFromAngles gives element 2 for a positive
    // yaw. Taking the sign from there keeps the measured yaw in step with that function's
    // convention.
    float quarter[16];
    Gizmo_MatrixFromAngles(quarter, 0, 0x4000, 0);
    const float sign = quarter[2] < 0.0f ? -1.0f : 1.0f;
    const float a = std::atan2(sign * r[2], r[0]);
    return Signed16(static_cast<int32_t>(std::lround(a * kAngleUnitsPerRadian)));
}

// A stud against a point already in world space: the matrices are fetched
// once per part, not once per pair of studs (the search tries thousands).
bool Touches(const float* socketWorld, const LocomoteStud* stud, const float* targetMatrix)
{
    float w[3];
    LocomoteStud_World(stud, targetMatrix, w);
    return Distance(socketWorld, w) <= kTouch;
}

// Tries the target's studs against socket S of the piece; on a stud match the studs are written and the
// up axes decide.
bool TryStuds(const LocomoteStud* socket, const float* pieceMatrix, const LocomotePart* target,
              const std::vector<std::unique_ptr<LocomoteStud>>& studs, size_t max, const LocomoteStud** outPieceStud,
              const LocomoteStud** outTargetStud)
{
    float tm[16], ws[3];
    LocomotePart_Matrix(target, tm);
    LocomoteStud_World(socket, pieceMatrix, ws);
    // The loop goes on after a touching stud whose up axes disagree, so the out studs can be
    // written even when the result is false. Callers must go by the return value.
    for (size_t t = 0; t < studs.size() && t < max; ++t) {
        if (!Touches(ws, studs[t].get(), tm))
            continue;
        if (outPieceStud)
            *outPieceStud = socket;
        if (outTargetStud)
            *outTargetStud = studs[t].get();
        if (UpDot(pieceMatrix, tm) > kUpAgreement)
            return true;
    }
    return false;
}
} // namespace

// Row-vector transform: rows 0, 4 and 8 are the part's axes and row 12 its position. With
// unrotated axes and position (5, 0, 0), a stud at (1, 0, 0) lands at (6, 0, 0).
void LocomoteStud_World(const LocomoteStud* s, const float* m, float* out)
{
    for (int32_t c = 0; c < 3; ++c)
        out[c] = s->x * m[c] + s->y * m[4 + c] + s->z * m[8 + c] + m[12 + c];
}

// A given matrixA replaces a's own placement, which lets a caller test a pose the part has not
// taken yet; a itself must still be non-null.
int32_t GizmoLocomote_MatchStud(float tolerance, const LocomotePart* a, const LocomoteStud* studA,
                                const LocomotePart* b, const LocomoteStud* studB, const float* matrixA)
{
    if (!a || !b || !studA || !studB)
        return 0;
    float ma[16], mb[16], wa[3], wb[3];
    if (matrixA)
        for (int32_t i = 0; i < 16; ++i)
            ma[i] = matrixA[i];
    else
        LocomotePart_Matrix(a, ma);
    LocomotePart_Matrix(b, mb);
    LocomoteStud_World(studA, ma, wa);
    LocomoteStud_World(studB, mb, wb);
    return Distance(wa, wb) <= tolerance ? 1 : 0;
}

// Fills outParts and outStuds in parallel and returns the number of entries. Studs are copied,
// while parts stay pointers into the construction. Only distance counts here, not yaw or up axes,
// and a part appears once for each socket that touches it.
int32_t GizmoLocomote_FindTouchingStuds(GizmoLocomote* g, LocomotePiece* piece, LocomotePart** outParts,
                                        LocomoteStud* outStuds, int32_t max)
{
    if (!g || !piece)
        return 0;
    int32_t n = 0;
    float pm[16];
    LocomotePart_Matrix(piece, pm);
    auto list = [&](LocomotePart* part, const std::vector<std::unique_ptr<LocomoteStud>>& studs, size_t cap,
                    const LocomoteStud* socket) {
        float tm[16], ws[3];
        LocomotePart_Matrix(part, tm);
        LocomoteStud_World(socket, pm, ws);
        for (size_t t = 0; t < studs.size() && t < cap; ++t)
            if (Touches(ws, studs[t].get(), tm)) {
                outParts[n] = part;
                outStuds[n] = *studs[t];
                ++n;
                // One entry per socket and part is enough, so the first touching stud ends the
                // search of this part.
                return;
            }
    };
    for (size_t s = 0; s < piece->studsB.size() && s < kLocoMaxStuds && n < max; ++s) {
        const LocomoteStud* socket = piece->studsB[s].get();
        // The lambda writes without checking room, so n < max has to be tested before each call.
        for (const auto& plate : g->plates)
            if (n < max)
                list(plate.get(), plate->studs, kLocoMaxPlateStuds, socket);
        for (const auto& other : g->pieces)
            if (n < max && other.get() != piece && other->state == kLocoClicked && !other->studsA.empty())
                list(other.get(), other->studsA, kLocoMaxStuds, socket);
    }
    return n;
}

// Studs fit at any quarter turn, so the yaw is measured against the nearest multiple of 0x4000.
// With tolerance 910, a yaw of 16000 passes at q = 1 (difference -384), and -16000 passes at q = 3
// (384 after wrapping). The tolerance itself is excluded.
int32_t GizmoLocomote_IsYawAligned(GizmoLocomote*, const LocomotePart* part, const LocomotePart* other,
                                   int32_t tolerance)
{
    if (!part || !other)
        return 0;
    float a[16], b[16];
    LocomotePart_Matrix(part, a);
    LocomotePart_Matrix(other, b);
    const int32_t yaw = RelativeYaw(a, b);
    for (int32_t q = 0; q < 4; ++q) {
        const int32_t d = Signed16(yaw - q * 0x4000);
        if (d > -tolerance && d < tolerance)
            return 1;
    }
    return 0;
}

// Sockets are tried in order, plates before pieces for each, and the first full match wins rather
// than the closest. The out values count only when 1 is returned, since they are also written
// along the way. A given matrix moves the sockets, but yaw is still judged from the piece's own
// placement.
int32_t GizmoLocomote_FindClickTarget(GizmoLocomote* g, LocomotePiece* piece, LocomotePart** outTarget,
                                      const LocomoteStud** outPieceStud, const LocomoteStud** outTargetStud,
                                      const float* matrix)
{
    if (!g || !piece || !outTarget)
        return 0;
    float pm[16];
    if (matrix)
        for (int32_t i = 0; i < 16; ++i)
            pm[i] = matrix[i];
    else
        LocomotePart_Matrix(piece, pm);
    float current[16];
    LocomotePart_Matrix(piece, current);
    // The yaw agreement and the matrices do not change from socket to socket.
    std::vector<char> plateAligned(g->plates.size()), otherAligned(g->pieces.size());
    for (size_t k = 0; k < g->plates.size(); ++k)
        plateAligned[k] = GizmoLocomote_IsYawAligned(g, piece, g->plates[k].get(), kFindYaw) != 0;
    // Sixteen floats per piece, at the same index k as otherAligned.
    std::vector<float> otherMatrix(16 * g->pieces.size());
    for (size_t k = 0; k < g->pieces.size(); ++k) {
        const LocomotePiece* other = g->pieces[k].get();
        // Skipped entries keep their initial 0 in otherAligned, so the piece itself and pieces
        // without studs drop out of the socket loop with no further test.
        if (other == piece || other->studsA.empty())
            continue;
        otherAligned[k] = GizmoLocomote_IsYawAligned(g, piece, other, kFindYaw) != 0;
        LocomotePart_Matrix(other, &otherMatrix[16 * k]);
    }
    for (size_t s = 0; s < piece->studsB.size() && s < kLocoMaxStuds; ++s) {
        const LocomoteStud* socket = piece->studsB[s].get();
        for (size_t k = 0; k < g->plates.size(); ++k) {
            if (!plateAligned[k])
                continue;
            LocomoteBasePlate* plate = g->plates[k].get();
            *outTarget = plate;
            if (TryStuds(socket, pm, plate, plate->studs, kLocoMaxPlateStuds, outPieceStud, outTargetStud))
                return 1;
        }
        // The socket's world point is the same for every candidate piece, so it is computed once
        // here.
        float ws[3];
        LocomoteStud_World(socket, pm, ws);
        for (size_t k = 0; k < g->pieces.size(); ++k) {
            if (!otherAligned[k])
                continue;
            LocomotePiece* other = g->pieces[k].get();
            // The match uses the given matrix; the up axes use the piece's current one.
            const float* tm = &otherMatrix[16 * k];
            for (size_t t = 0; t < other->studsA.size() && t < kLocoMaxStuds; ++t) {
                if (!Touches(ws, other->studsA[t].get(), tm))
                    continue;
                if (outPieceStud)
                    *outPieceStud = socket;
                if (outTargetStud)
                    *outTargetStud = other->studsA[t].get();
                if (UpDot(current, tm) > kUpAgreement) {
                    *outTarget = other;
                    return 1;
                }
            }
        }
    }
    return 0;
}

// The mirror of GizmoLocomote_FindClickTarget: the piece's studsA are tried against the studsB of
// clicked pieces. The two stud outputs come in the opposite order, target first, and share one
// type, so the compiler will not notice a swap.
int32_t GizmoLocomote_FindClickTargetAbove(GizmoLocomote* g, LocomotePiece* piece, LocomotePart** outTarget,
                                           const LocomoteStud** outTargetStud, const LocomoteStud** outPieceStud)
{
    if (!g || !piece || !outTarget)
        return 0;
    float pm[16];
    LocomotePart_Matrix(piece, pm);
    for (size_t t = 0; t < piece->studsA.size() && t < kLocoMaxStuds; ++t)
        for (const auto& other : g->pieces) {
            if (other.get() == piece || other->state != kLocoClicked || other->studsB.empty() ||
                !GizmoLocomote_IsYawAligned(g, piece, other.get(), kFindYaw))
                continue;
            float om[16];
            LocomotePart_Matrix(other.get(), om);
            for (size_t s = 0; s < other->studsB.size() && s < kLocoMaxStuds; ++s) {
                if (!GizmoLocomote_MatchStud(kTouch, piece, piece->studsA[t].get(), other.get(),
                                             other->studsB[s].get(), nullptr))
                    continue;
                if (outTargetStud)
                    *outTargetStud = other->studsB[s].get();
                if (outPieceStud)
                    *outPieceStud = piece->studsA[t].get();
                if (UpDot(pm, om) > kUpAgreement) {
                    *outTarget = other.get();
                    return 1;
                }
                // The up axes belong to the parts, not the studs, so another socket of the same
                // piece could not change the verdict.
                break;
            }
        }
    return 0;
}

// clickStud is in the piece's own space and clickPoint in world space, so the stud is carried
// through the current matrix before comparing. Both position and yaw must agree, and a piece not
// in the clicking state gives 0.
int32_t GizmoLocomote_IsClickDone(GizmoLocomote* g, LocomotePiece* piece)
{
    if (!piece || piece->state != kLocoClicking || !piece->clickTarget)
        return 0;
    float m[16], w[3];
    LocomotePart_Matrix(piece, m);
    const LocomoteStud stud{piece->clickStud[0], piece->clickStud[1], piece->clickStud[2], 0};
    LocomoteStud_World(&stud, m, w);
    return Distance(w, piece->clickPoint) <= kClickDone &&
                   GizmoLocomote_IsYawAligned(g, piece, piece->clickTarget, kDoneYaw)
               ? 1
               : 0;
}

int32_t GizmoLocomote_ClickReachesPlace(GizmoLocomote*, LocomotePiece* piece, const LocomoteStud* pieceStud,
                                        LocomotePart* target, const LocomoteStud* targetStud)
{
    if (!piece || !pieceStud || !target || !targetStud)
        return 0;
    float pm[16], tm[16], wp[3], wt[3];
    LocomotePart_Matrix(piece, pm);
    LocomotePart_Matrix(target, tm);
    LocomoteStud_World(pieceStud, pm, wp);
    LocomoteStud_World(targetStud, tm, wt);
    // Where the piece would stand if shifted, without turning, until its stud meets the target's.
    // On one axis, a piece at 10 with its stud at 11 and the target stud at 11.5 ends at 10.5.
    const float moved[3] = {pm[12] + wt[0] - wp[0], pm[13] + wt[1] - wp[1], pm[14] + wt[2] - wp[2]};
    // Compares the third rows, the forward axes; for unit rows 0.95 allows about 18 degrees.
    // Unlike the yaw test, a quarter turn away from the place does not pass.
    const float dot = pm[8] * piece->placeMatrix[8] + pm[9] * piece->placeMatrix[9] + pm[10] * piece->placeMatrix[10];
    return Distance(moved, piece->placeMatrix + 12) < 0.025f && dot >= 0.95f ? 1 : 0;
}
