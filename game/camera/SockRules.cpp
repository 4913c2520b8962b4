/*
 * Keeps a pointer to the current world's sock table and applies the game's rules to it: which
 * socks are on for the present players, which one a character is in, and how a sock pushes on its
 * velocity. GameSocks_Attach sets the pointer the rest reads; without a table the queries return 0
 * and the forces leave velocity alone. Side-view capability, from the player or from the whole
 * level, decides which socks apply to whom. A list switched off for a query must be switched on
 * again afterwards, as Socks_LocateCharacter does, or the table stays altered.
 */
#include "game/camera/SockRules.h"

#include "game/levels/GameWorld.h"
#include "game/camera/CameraPlayers.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SockRecord* gGameSocks = nullptr;
// Any nonzero value makes Capable true for all characters, whatever their own flag says.
uint8_t gLevelSideView = 0;
float gPlayersAverageSpeed = 0.0f;

namespace {
bool s_narrowSocksOn = true;
// The ratio is multiplied by move speed, so where this cap applies the pull is at most three times
// the character's own speed.
constexpr float kMaxMidForce = 3.0f;
} // namespace

namespace {

bool Capable(const CamPlayer& p) { return p.sideViewCapable || gLevelSideView; }

// Reads the table unchecked: callers test gGameSocks and keep the index below SOCK_COUNT first.
bool SwitchedOff(int32_t sock) { return (gGameSocks[sock].flags & SOCK_TURNED_OFF) != 0; }

} // namespace

uint16_t Sock_GameFlags(int32_t sock)
{
    // The range test lets callers pass -1, the value for no sock, and get no flags back.
    return gGameSocks && sock >= 0 && sock < SOCK_COUNT ? gGameSocks[sock].gameFlags : 0;
}

bool Sock_IsSideView(int32_t sock) { return (Sock_GameFlags(sock) & kSockSideView) != 0; }

void GameSocks_Attach(const WorldInfo* world)
{
    gGameSocks = world && world->cameraSocks ? world->cameraSocks->table : nullptr;
}

void GameSocks_Detach(const WorldInfo* world)
{
    // If another world has attached its table in the meantime, this world's unload must not clear
    // it.
    if (world && world->cameraSocks && gGameSocks == world->cameraSocks->table)
        gGameSocks = nullptr;
}

void Sock_ParseGameFlags(RyParser* parser, SockRecord* sock)
{
    // The sock's own word: the loading world's table need not be the current one.
    if (!parser || !sock)
        return;
    static const struct {
        const char* word;
        uint16_t bit;
    } kWords[] = {{"one_player_only", kSockOnePlayerOnly}, {"two_player_only", kSockTwoPlayerOnly},
                  {"side_view", kSockSideView},            {"split_off", kSockSplitOff},
                  {"splitcoop_vertical", kSockSplitCoopVertical},
                  {"splitcoop_horizontal", kSockSplitCoopHorizontal}};
    uint16_t& flags = sock->gameFlags;
    char word[64];
    // Words may come in any order and letter case. Bits are ORed in, so a repeated word does no
    // harm and an unknown one is passed over.
    while (RyParReadWord(parser, word, sizeof word))
        for (const auto& w : kWords)
            if (RyStrICmp(word, w.word) == 0)
                flags |= w.bit;
}

void Socks_ApplyPlayerCountFlags()
{
    if (!gGameSocks)
        return;
    CamPlayer second;
    // A count above one is not enough: the second player, index 1, must also be present.
    const bool two = GameCamN_PlayerCount() > 1 && GameCamN_GetPlayer(1, &second) && second.present;
    for (int32_t i = 0; i < SOCK_COUNT; ++i) {
        // A sock with neither flag is left as it is. With both flags the later test has the last
        // word, so the sock ends up on for two players and off for one.
        if (gGameSocks[i].gameFlags & kSockOnePlayerOnly)
            (two ? Socks_TurnOff : Socks_TurnOn)(gGameSocks, i);
        if (gGameSocks[i].gameFlags & kSockTwoPlayerOnly)
            (two ? Socks_TurnOn : Socks_TurnOff)(gGameSocks, i);
    }
}

// Writes the switched-on socks that don't suit the players into out, which needs room for
// SOCK_COUNT entries, and returns how many. The switching itself is left to the caller.
int32_t Socks_ListForPlayers(int32_t* out)
{
    if (!gGameSocks || !out)
        return 0;
    int32_t present = 0, qualifying = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        ++present;
        // Outside a side-view level a capable player counts only while riding. If one of two
        // players does, 1 of 2 qualifies and the side-view socks are the ones listed.
        if (Capable(p) && (p.ridesOther || gLevelSideView))
            ++qualifying;
        return true;
    });
    if (present == 0)
        return 0;
    // Every player side-view: the other socks go; otherwise the side-view ones.
    const bool sideView = qualifying == present;
    int32_t n = 0;
    for (int32_t i = 0; i < SOCK_COUNT; ++i)
        if (!SwitchedOff(i) && Sock_IsSideView(i) != sideView)
            out[n++] = i;
    return n;
}

void Socks_SwitchOffList(const int32_t* list, int32_t count)
{
    for (int32_t i = 0; list && i < count; ++i)
        Socks_TurnOff(gGameSocks, list[i]);
}

void Socks_SwitchOnList(const int32_t* list, int32_t count)
{
    for (int32_t i = 0; list && i < count; ++i)
        Socks_TurnOn(gGameSocks, list[i]);
}

int32_t GameCam_CharInFlaggedZone(const CamPlayer& p)
{
    return Capable(p) && p.sock && p.sock->sock != -1 && Sock_IsSideView(p.sock->sock) ? 1 : 0;
}

namespace {

// Interpolates an edge's height between the located point and the next one: heights 2 and 6 at
// fraction 0.25 give 3. On false, out is untouched.
bool EdgeHeight(const RySpline* s, const SockLocation& at, float* out)
{
    // A negative point count becomes 0 before the unsigned cast, which would otherwise make it a
    // huge limit. The no-point value 0xFFFF exceeds any int16_t count, so it fails here too.
    if (!s || !s->points || at.point >= static_cast<uint16_t>(std::max<int16_t>(s->pointCount, 0)))
        return false;
    // Past the last point the current one stands in for its successor, which makes the edge level
    // there.
    const int32_t next = at.nextPoint < s->pointCount ? at.nextPoint : at.point;
    const float a = RySplineGetPoint(s, at.point)[1], b = RySplineGetPoint(s, next)[1];
    *out = std::clamp(a + (b - a) * at.fraction, -10000.0f, 10000.0f);
    return true;
}

} // namespace

// Keeps a riding side-view character between the sock's edges by adding to its vertical velocity;
// the position is never changed here.
void Sock_ClampSideViewHeight(const CamPlayer& p, float* velocity)
{
    if (!gGameSocks || !p.sock || !velocity)
        return;
    const SockLocation& at = *p.sock;
    if (at.sock < 0 || at.sock >= SOCK_COUNT || at.lane > 1 || !Sock_IsSideView(at.sock))
        return;
    const SockRecord& sock = gGameSocks[at.sock];
    if ((sock.flags & SOCK_RIBBON) || !p.mayRise || !Capable(p) || !p.ridesOther)
        return;
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (const RySpline* edge : sock.sides) {
        float h;
        if (!EdgeHeight(edge, at, &h))
            continue;
        // The first usable edge seeds both limits, so the initial zeros never count as a height.
        low = any ? std::min(low, h) : h;
        high = any ? std::max(high, h) : h;
        any = true;
    }
    if (!any)
        return;
    const float y = p.position[1];
    // The push starts one unit inside the edge and grows with depth. With high 10, move speed 2
    // and y 9.5 it is -2; at the edge itself it is twice the move speed. If the edges are under
    // two units apart both pushes can apply, and they cancel halfway.
    if (y > high - 1.0f)
        velocity[1] += -2.0f * p.moveSpeed * (y - (high - 1.0f)) / 1.0f;
    if (y < low + 1.0f)
        velocity[1] += 2.0f * p.moveSpeed * ((low + 1.0f) - y) / 1.0f;
}

void Players_UpdateAverageSpeed()
{
    float sum = 0.0f;
    int32_t n = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        sum += p.moveSpeed; // the character code reports a rider's mount speed
        ++n;
        return true;
    });
    gPlayersAverageSpeed = n ? sum / static_cast<float>(n) : 0.0f;
}

int32_t Socks_LocateCharacter(const CamPlayer& p, SockLocation* out, SockTrackPosition* pathResult)
{
    SockLocation none{};
    none.sock = -1;
    none.point = 0xFFFF;
    none.nextPoint = 0xFFFF;
    if (!gGameSocks) {
        if (out)
            *out = none;
        return 0;
    }
    // The socks the character may not stand in go off for the query.
    int32_t list[SOCK_COUNT];
    int32_t n = 0;
    // Socks that are already off stay out of the list, so restoring it can't turn on one that
    // another rule switched off.
    for (int32_t i = 0; i < SOCK_COUNT; ++i)
        if (!SwitchedOff(i) && Sock_IsSideView(i) != Capable(p))
            list[n++] = i;
    Socks_SwitchOffList(list, n);
    const SockLocation* held = p.sock;
    const int32_t found = Socks_Locate(gGameSocks, p.position, held ? held->sock : -1,
                                       held && held->point != 0xFFFF ? held->point : -1, out);
    // Read before the socks come back on, so that the track position belongs to this query.
    if (pathResult)
        Socks_GetPathResult(pathResult);
    Socks_SwitchOnList(list, n);
    return found;
}

float Sock_ApplyMidForce(const CamPlayer& p, float* velocity)
{
    if (!gGameSocks || !p.sock || !velocity)
        return 0.0f;
    const SockLocation& at = *p.sock;
    if (at.sock < 0 || at.sock >= SOCK_COUNT || at.lane > 1 || (Sock_IsSideView(at.sock) && !Capable(p)))
        return 0.0f;
    const SockRecord& sock = gGameSocks[at.sock];
    const float inner = sock.midRangeInner, outer = sock.midRangeOuter;
    const float speed = p.moveSpeed;
    // Vertical-only pull. dy is not normalised, so distance counts twice: with inner 2, outer 4
    // and dy 3 the ratio is 0.5 and the velocity gains 1.5 times the move speed.
    if (sock.flags & SOCK_MID_FORCE_Y) {
        const float dy = at.midPoint[1] - p.position[1];
        if (p.orientationMode == 4 || !(inner > 0.0f) || !(outer > 0.0f) || !(dy * dy >= inner * inner))
            return 0.0f;
        // The loader makes an outer range not above the inner one equal to it: no band to scale over.
        const float r = outer > inner ? (std::fabs(dy) - inner) / (outer - inner) : kMaxMidForce;
        velocity[1] += dy * speed * r;
        return r;
    }
    const bool horizontal = (sock.flags & SOCK_MID_FORCE_XZ) != 0;
    float r = 0.0f;
    if (inner > 0.0f && outer > 0.0f) {
        float offset[3];
        RyVecSub(offset, at.midPoint, p.position);
        if (horizontal)
            offset[1] = 0.0f;
        const float d = RyVecLength(offset);
        if (d < inner)
            return 0.0f;
        // With inner 2 and outer 4, a distance of 3 gives 0.5, 4 gives 1, and 8 or more gives the
        // cap of 3.
        r = outer > inner ? std::min((d - inner) / (outer - inner), kMaxMidForce) : kMaxMidForce;
        // A scale of 1 would change nothing and 0 would divide by zero, so both skip this. The
        // ratio is already fixed, so scaling turns the pull's direction without altering its
        // strength.
        if (!horizontal && sock.midForceYScale != 1.0f && sock.midForceYScale != 0.0f) {
            // The vertical part is scaled in the character's frame.
            float axes[9];
            if (p.orientationMode == 4) {
                std::memcpy(axes, p.axes, sizeof axes);
            } else {
                const float base[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                for (int k = 0; k < 3; ++k) {
                    float a[3];
                    RyVecRotateX(a, base[k], p.sock->headingPitch);
                    RyVecRotateY(&axes[3 * k], a, p.sock->headingYaw);
                }
            }
            float local[3];
            for (int k = 0; k < 3; ++k)
                local[k] = RyVecDot(offset, &axes[3 * k]);
            local[1] /= sock.midForceYScale;
            for (int a = 0; a < 3; ++a)
                offset[a] = axes[a] * local[0] + axes[3 + a] * local[1] + axes[6 + a] * local[2];
        }
        // The distance is at least inner, which is above zero, so there is a direction to
        // normalise.
        RyVecNormalise(offset, offset);
        velocity[0] += offset[0] * r * speed;
        velocity[2] += offset[2] * r * speed;
        if (!horizontal) {
            velocity[1] += offset[1] * r * speed;
            return r;
        }
    }
    // Extra downward pull at or above the middle line. A character within the inner range has
    // already returned, so it gets none, and the returned ratio does not include it.
    if ((sock.flags & SOCK_MID_FORCE_DOWN) && (horizontal || !(inner > 0.0f && outer > 0.0f)) &&
        p.position[1] >= at.midPoint[1]) {
        // With heights adding up to 2 and scale 1, top is 6 above the middle, so 3 above gives
        // half the move speed. If top equals the middle the comparison fails and f is 1, which
        // avoids dividing by zero.
        const float top = at.midPoint[1] + (p.heightAbove + p.heightBelow) * p.scale * 3.0f;
        const float f = p.position[1] < top ? (p.position[1] - at.midPoint[1]) / (top - at.midPoint[1]) : 1.0f;
        velocity[1] -= f * speed;
    }
    return r;
}

namespace {

// Does not test gGameSocks; the caller has to do that first.
bool InNarrowSock(const CamPlayer& p)
{
    return p.sock && p.sock->sock >= 0 && p.sock->sock < SOCK_COUNT &&
           (gGameSocks[p.sock->sock].flags & SOCK_MISC_1) != 0;
}

} // namespace

int32_t Sock_CharacterInNarrowSock(const CamPlayer& p)
{
    const bool levelOn = GameCam_NarrowSocksLevel() ||
                         GameCam_FreeRoam();
    if (!gGameSocks || !levelOn || !s_narrowSocksOn || p.slot < 0)
        return 0;
    // The first two players share the rule: neither counts as in a narrow sock until both are,
    // unless the other is absent. Other slots are judged alone.
    if (p.slot == 0 || p.slot == 1) {
        CamPlayer other;
        if (GameCamN_GetPlayer(1 - p.slot, &other) && other.present && !InNarrowSock(other))
            return 0;
    }
    return InNarrowSock(p) ? 1 : 0;
}

// The word FALSE, in any letter case, leaves narrow socks on; null or any other word turns them
// off.
void Sock_DisableNarrowSocksCommand(const char* word) { s_narrowSocksOn = word && RyStrICmp(word, "FALSE") == 0; }

void Sock_EnableNarrowSocks() { s_narrowSocksOn = true; }
