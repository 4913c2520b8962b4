/*
 * Fills a RyMusicPlayer and its current track from album keywords, and computes base-10 logarithms
 * and powers by table lookup. Each handler takes its words from the parser before it looks at the
 * player, so the text is consumed even when there is nowhere to store the value. Levels pass
 * through one shared decibel rule. The log table is built by the first call that needs it, under a
 * mutex, and reused by later calls.
 */
#include "ry2api/ry3d/rydecibel.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparvalues.h"
#include "ry2api/rycore/rypow10.h"
#include "ry2api/rycore/rystring.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr int kLogEntries = 9000;
float* g_logTable;
int g_logNotBuilt = 1;
std::mutex g_logBuild;

float* LogTable()
{
    std::lock_guard<std::mutex> guard(g_logBuild);
    if (g_logNotBuilt || !g_logTable) {
        RyMemInit();
        g_logTable = static_cast<float*>(
            RyMemHeapAlloc(RyMemGlobalHeap(), kLogEntries * sizeof(float), 4, 1, 0, "RyLog10"));
        if (!g_logTable) return nullptr; // tried again on the next call
        // Entry i is log10(1 + i/1000): entry 0 is 0 and entry 1000 is log10(2), about 0.30103.
        for (int i = 0; i < kLogEntries; ++i)
            g_logTable[i] = (float)std::log10((1000.0 + i) / 1000.0);
        // Cleared only once the table is full.
        g_logNotBuilt = 0;
    }
    return g_logTable;
}

float NextValue(RyParser* parser)
{
    return RyParGetFloatExpr(parser);
}

} // namespace

float RyMusicDecibelRule(float v)
{
    // NaN fails both range tests below, so it has to leave here.
    if (std::isnan(v) || v >= 0.0f) return v;
    if (v <= -100.0f) return 0.0f;
    // -20 dB gives 10^-1 = 0.1.
    return RyPow10(v / 20.0f);
}

void RyMusicSetPath(RyParser* parser, void* data)
{
    auto* player = static_cast<RyMusicPlayer*>(data);
    RyParNextWord(parser);
    if (!player) return;
    char word[RY_PAR_BUFFER_BYTES];
    RyParWordText(parser, word, sizeof word);
    const char* from = word;
    // Drops a single leading separator, so "/music/album" is stored as "music/album".
    if (*from == '\\' || *from == '/') ++from;
    RyStrNCpy(player->baseFolder, from, sizeof player->baseFolder);
}

void RyMusicSetGlobalAttenuation(RyParser* parser, void* data)
{
    auto* player = static_cast<RyMusicPlayer*>(data);
    float v = NextValue(parser);
    if (player) player->globalAttenuation = RyMusicDecibelRule(v);
}

void RyMusicSetDuck(RyParser* parser, void* data)
{
    auto* player = static_cast<RyMusicPlayer*>(data);
    float level = NextValue(parser);
    float value = NextValue(parser);
    if (!player || !player->currentTrack) return;
    player->currentTrack->duckLevel = RyMusicDecibelRule(level);
    player->currentTrack->duckSecond = value;
}

void RyMusicAddIndex(RyParser* parser, void* data)
{
    auto* player = static_cast<RyMusicPlayer*>(data);
    float v = NextValue(parser);
    // A full list keeps what it has (and refuses the configuration).
    if (player) RyMusicAddStart(player, v);
}

const RyParCommandEx ryMusicAlbumKeywords[] = {
    {"PATH", RyMusicSetPath},
    {"GLOBALATTENUATION", RyMusicSetGlobalAttenuation},
    {"DUCK", RyMusicSetDuck},
    {"INDEX", RyMusicAddIndex},
    {"IX", RyMusicAddIndex},
    {"STARTPOINT", RyMusicAddIndex},
    {nullptr, nullptr},
};

float RyLog10(float x)
{
    const float* table = LogTable();
    if (!table) return 0.0f;
    if (std::isnan(x)) return x;
    if (x <= 0.0f) return FLT_MAX;
    // Scaling by 0.1 never shrinks infinity, so the loop below would not end.
    if (std::isinf(x)) return x;
    // Scales x into 1000..10000 and tracks the exponent: 0.5 becomes 5000 with e = -1, giving -1 +
    // 0.69897 = -0.30103.
    int e = 3;
    while (x < 1000.0f) {
        x *= 10.0f;
        --e;
    }
    while (x > 10000.0f) {
        x *= 0.1f;
        ++e;
    }
    const float d = x - 1000.0f;
    const int k = (int)d;
    const float f = d - (float)k;
    if (k < kLogEntries - 1) return (float)e + (1.0f - f) * table[k] + f * table[k + 1];
    if (k == kLogEntries - 1) return (float)e + table[kLogEntries - 1];
    // Reached by exactly 10000, which the loop above leaves alone: 3 + 1 = 4.
    return (float)e + 1.0f;
}

float RyPowf(float x, float y)
{
    // Must precede the logarithm, which returns FLT_MAX for 0.
    if (x == 0.0f) return 0.0f;
    return RyPow10(RyLog10(x) * y);
}
