#include "game/vehicles/VehicleAttach.h"

#include "game/characters/CharacterInstance.h"
#include "game/support/GameMaths.h"
#include "game/vehicles/VehicleInstance.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/Entity.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

using namespace kine;

uint16_t Vehicle_DamagePoseIndex(int32_t hitPoints, bool armoured)
{
    int32_t i = hitPoints - 2;
    i = i < 0 ? 0 : (i > 8 ? 8 : i);
    return uint16_t(armoured ? i + 1 : i);
}

void Vehicle_AttachCharacter(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c)
        return;
    vi->savedRadius = c->scaledRadius;
    if (vi->controller && vi->controller->body) {
        const KineVec4& p = vi->controller->body->matrix.row[3];
        float* spawn = c->typeBlock.respawnPoint;
        const float dx = spawn[0] - p.x, dy = spawn[1] - p.y, dz = spawn[2] - p.z;
        if (dx * dx + dy * dy + dz * dz > 0.25f) {
            spawn[0] = p.x;
            spawn[1] = p.y;
            spawn[2] = p.z;
        }
    }
    c->typeBlock.action.id = -1;
    vi->damagePose = vi->previousDamagePose = Vehicle_DamagePoseIndex(c->hitPoints, false);
}

bool Vehicle_DrawMarker(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c || !(c->vehicleFlags & (1u << 5)) || (vi->flags & VEHICLE_PLAYER_DRIVEN) || !vi->controller ||
        !vi->controller->body)
        return false;
    const VehicleServices& s = gVehicleServices;
    const KineVec4& body = vi->controller->body->matrix.row[3];
    float nearest = 1e30f;
    for (int32_t i = 0; i < 2; ++i) {
        float p[3];
        if (s.playerPosition && s.playerPosition(i, p)) {
            const float dx = p[0] - body.x, dy = p[1] - body.y, dz = p[2] - body.z;
            nearest = std::fmin(nearest, dx * dx + dy * dy + dz * dz);
        }
    }
    vi->markerFade = nearest <= 9.0f ? std::fmin(vi->markerFade + Game_FrameTime, 1.0f)
                                     : std::fmax(vi->markerFade - Game_FrameTime, 0.0f);
    const float point[3] = {c->centre[0], c->scale + c->position[1] + 0.3f, c->centre[2]};
    const float pulse = s.pulse ? s.pulse() : 0.0f;
    const int32_t alpha = int32_t(128.0f * (0.8f + 0.2f * pulse));
    if (s.worldText) {
        s.worldText("\xA3", point, 4.0f, 0x1087u, alpha, -1);
        const float raised[3] = {point[0], point[1] + 0.25f, point[2]};
        s.worldText(nullptr, raised, 0.64f, 0x11087u, int32_t(float(alpha) * vi->markerFade), 154);
    }
    return true;
}

void Vehicle_StretchedPartMatrix(const VehicleInstance* vi, KineMatrix& out, const KineVec4& a, const KineVec4& b,
                                 float t)
{
    const KineVec4 d = Sub(b, a);
    const float length = std::sqrt(Dot(d, d));
    const float L = length > 0.0f ? 10.0f * length : 0.0f;
    const KineVec4 D = Normalised(d);
    const KineVec4 U = vi && vi->controller ? vi->controller->bodyMatrix.row[1] : KineVec(0, 1.0f, 0);
    const KineVec4 X = Normalised(Cross(U, D));
    const KineVec4 Z = Normalised(Cross(X, D));
    const KineVec4 Y = Cross(Z, X);
    const float k = 70.0f * t;
    out.row[0] = KineVec(X.x * k, X.y * k, X.z * k, 0);
    out.row[1] = KineVec(Y.x * L, Y.y * L, Y.z * L, 0);
    out.row[2] = KineVec(Z.x * k, Z.y * k, Z.z * k, 0);
    out.row[3] = KineVec(a.x, a.y, a.z, 1.0f);
}
