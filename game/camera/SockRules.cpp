#include "game/camera/SockRules.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>

SockRecord* gGameSocks = nullptr;
uint16_t gSockGameFlags[SOCK_COUNT] = {};
uint8_t gLevelSideView = 0;
float gPlayersAverageSpeed = 0.0f;

namespace {

bool Capable(const CamPlayer& p) { return p.sideViewCapable || gLevelSideView; }

bool SwitchedOff(int32_t sock) { return (gGameSocks[sock].flags & SOCK_TURNED_OFF) != 0; }

} // namespace

bool Sock_IsSideView(int32_t sock)
{
    return sock >= 0 && sock < SOCK_COUNT && (gSockGameFlags[sock] & kSockSideView);
}

void Sock_ParseGameFlags(RyParser* parser, SockRecord* sock)
{
    if (!parser || !sock || !gGameSocks || sock < gGameSocks || sock >= gGameSocks + SOCK_COUNT)
        return;
    static const struct {
        const char* word;
        uint16_t bit;
    } kWords[] = {{"one_player_only", kSockOnePlayerOnly}, {"two_player_only", kSockTwoPlayerOnly},
                  {"side_view", kSockSideView},            {"split_off", kSockSplitOff},
                  {"splitcoop_vertical", kSockSplitCoopVertical},
                  {"splitcoop_horizontal", kSockSplitCoopHorizontal}};
    uint16_t& flags = gSockGameFlags[sock - gGameSocks];
    char word[64];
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
    const bool two = GameCamN_PlayerCount() > 1 && GameCamN_GetPlayer(1, &second) && second.present;
    for (int32_t i = 0; i < SOCK_COUNT; ++i) {
        if (gSockGameFlags[i] & kSockOnePlayerOnly)
            (two ? Socks_TurnOff : Socks_TurnOn)(gGameSocks, i);
        if (gSockGameFlags[i] & kSockTwoPlayerOnly)
            (two ? Socks_TurnOn : Socks_TurnOff)(gGameSocks, i);
    }
}

int32_t Socks_ListForPlayers(int32_t* out)
{
    if (!gGameSocks || !out)
        return 0;
    int32_t present = 0, qualifying = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        ++present;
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

bool EdgeHeight(const RySpline* s, const SockLocation& at, float* out)
{
    if (!s || !s->points || at.point >= static_cast<uint16_t>(std::max<int16_t>(s->pointCount, 0)))
        return false;
    const int32_t next = at.nextPoint < s->pointCount ? at.nextPoint : at.point;
    const float a = RySplineGetPoint(s, at.point)[1], b = RySplineGetPoint(s, next)[1];
    *out = std::clamp(a + (b - a) * at.fraction, -10000.0f, 10000.0f);
    return true;
}

} // namespace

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
        low = any ? std::min(low, h) : h;
        high = any ? std::max(high, h) : h;
        any = true;
    }
    if (!any)
        return;
    const float y = p.position[1];
    if (y > high - 1.0f)
        velocity[1] += -2.0f * p.moveSpeed * (y - (high - 1.0f)) / 1.0f;
    if (y < low + 1.0f)
        velocity[1] += 2.0f * p.moveSpeed * ((low + 1.0f) - y) / 1.0f;
}

float Character_ApplySockSpeed(const CamPlayer& p, float value, float* velocity)
{
    if (!p.sock || p.sock->sock == -1 || !velocity)
        return 0.0f;
    const float v = (value == 0.0f ? 10.0f : value) * gPlayersAverageSpeed * (1.0f + p.speedModifier);
    const float push[3] = {0.0f, 0.0f, v};
    float a[3], b[3];
    RyVecRotateX(a, push, p.sock->headingPitch);
    RyVecRotateY(b, a, p.sock->headingYaw);
    for (int i = 0; i < 3; ++i)
        velocity[i] += b[i];
    return v;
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
