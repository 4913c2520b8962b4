/*
 * Small free functions that read and write the shared globals ryEngineWords, ryBankTables and
 * ryBankTableCount, or work on a GUI list, a GUI movie or float arrays passed in. Setters store
 * straight into ryEngineWords, and RyRenderOptionEnabled later combines bytes stored there.
 * Functions taking a list, movie or render option object accept null and answer with a neutral
 * value.
 */
#include "ry2api/rycore/ryaccessors3.h"

#include "ry2api/rycore/ryfile/ryfiledevice.h"

#include <cmath>

RyEngineWords ryEngineWords;
RyBankTable* ryBankTables = nullptr;
uint32_t ryBankTableCount = 0;

void RyLoadStageBegin() {}
void RyLoadStageEnd() {}
void RyEmptyHookA() {}
void RyEmptyHookB() {}
void RyDebugMsg(const char*, ...) {}

uint32_t RyStateGetWordA()
{
    return ryEngineWords.wordA;
}

uint32_t RyStateGetWordB()
{
    return ryEngineWords.wordB;
}

void RyStateSetWordC(uint32_t word)
{
    ryEngineWords.wordC = word;
}

void RySetBrightness(float b, int32_t remap)
{
    // The remap keeps a fifth of the distance above 1 and two fifths below it: 3.0 becomes 1.4 and
    // 0.5 becomes 0.8.
    if (remap) b = b >= 1.0f ? 1.0f + (b - 1.0f) * 0.20000005f : 1.0f - (1.0f - b) * 0.19999999f * 2.0f;
    float stored;
    // Both bounds are tested before the division, so zero and negative input end at 2.0 without
    // dividing. NaN fails every comparison, passes through the remap as NaN and is caught by b ==
    // b.
    if (b >= 2.0f)
        stored = 0.5f;
    else if (b <= 0.5f || !(b == b))
        stored = 2.0f;
    else
        stored = 1.0f / b;
    ryEngineWords.inverseBrightness = stored;
}

void RySetEngineByteA(uint8_t value)
{
    ryEngineWords.byteA = value;
}

void RySetEngineWordD(uint32_t word)
{
    ryEngineWords.wordD = word;
}

void RySetEngineWordE(uint32_t word)
{
    ryEngineWords.wordE = word;
}

uint32_t RyGetEngineWordF()
{
    return ryEngineWords.wordF;
}

int32_t RyRenderOptionEnabled(const RyRenderOptionObject* o)
{
    return o && ryEngineWords.renderOptionByte && ryEngineWords.optionBytes[3] && o->option ? 1 : 0;
}

void RySetStateOptionByte1(uint32_t, uint8_t v)
{
    ryEngineWords.optionBytes[0] = v;
}

void RySetStateOptionByte2(uint32_t, uint8_t v)
{
    ryEngineWords.optionBytes[1] = v;
}

void RySetStateOptionByte3(uint32_t, uint8_t v)
{
    ryEngineWords.optionBytes[2] = v;
}

void RySetStateOptionByte4(uint32_t, uint8_t v)
{
    ryEngineWords.optionBytes[3] = v;
}

uint8_t RyGetSettingsByte()
{
    return ryEngineWords.settingsByte;
}

uint32_t RyFileGetDeviceType()
{
    return RyFileDefaultDevice ? RyFileDefaultDevice->m_type : 0;
}

void RySetEngineWordPair(const uint32_t* a, const uint32_t* b)
{
    // A null pointer leaves its word of the pair as it was.
    if (a) ryEngineWords.pair[0] = *a;
    if (b) ryEngineWords.pair[1] = *b;
}

// A negative entry flips the whole table; an entry at or past count does nothing.
void RyToggleBankEntry(uint32_t table, int32_t entry)
{
    if (!ryBankTables || table >= ryBankTableCount) return;
    RyBankTable& t = ryBankTables[table];
    if (!t.bankWords) return;
    auto toggle = [&t](uint32_t e) {
        // Any nonzero word counts as set and goes to 0. The arrays cleared are those of the bank
        // just entered: a word now 1 clears arrays[0][..][e], a word now 0 clears
        // arrays[1][..][e].
        t.bankWords[e] = t.bankWords[e] ? 0 : 1;
        const int bank = t.bankWords[e] == 1 ? 0 : 1;
        for (uint32_t* array : t.arrays[bank])
            if (array) array[e] = 0;
    };
    if (entry < 0) {
        for (uint32_t e = 0; e < t.count; ++e) toggle(e);
    } else if (uint32_t(entry) < t.count) {
        toggle(uint32_t(entry));
    }
}

int32_t RyListGetSelection(const RyGuiList* list)
{
    return list ? list->selected : -1;
}

void RyListSetSelection(RyGuiList* list, int32_t index)
{
    if (!list) return;
    list->selected = index;
    // The index is stored first, so the callback sees the new selection. Clearing with -1 is
    // silent, while setting the same index again notifies again.
    if (index != -1) list->OnSelectionChanged();
}

int32_t RyListHasSelection(const RyGuiList* list)
{
    return list && list->selected != -1 ? 1 : 0;
}

int32_t RyListItemEnabled(const RyGuiList* list, int32_t index)
{
    if (!list) return 0;
    // -1 asks about the current selection. With nothing selected it stays -1 and fails the range
    // test, which also keeps the shift below 32.
    if (index == -1) index = list->selected;
    if (index < 0 || index >= 32) return 0;
    return (list->enabledMask >> index) & 1;
}

int32_t RyFmvStop(RyGuiMovie* movie)
{
    return movie && movie->player ? movie->player->Stop() : 0;
}

int32_t RyFmvGetState(RyGuiMovie* movie)
{
    if (!movie || !movie->player) return 0;
    switch (movie->player->GetState()) {
    case 4: return 2;
    case 3: return 4;
    case 2: return 1;
    default: return 0;
    }
}

int32_t RyFmvPlay(RyGuiMovie* movie, int32_t argument)
{
    return movie && movie->player ? movie->player->Play(argument) : 0;
}

double RyFmvGetLength(RyGuiMovie* movie)
{
    return movie && movie->player ? movie->player->GetLength() : 0.0;
}

double RyFmvGetTime(RyGuiMovie* movie)
{
    return movie && movie->player ? movie->player->GetTime() : 0.0;
}

const char* RyStreamCommandName(int32_t command)
{
    static const char* const kNames[6] = {"CMD_OPEN",  "CMD_OPEN_LOOP", "CMD_REOPEN",
                                          "CMD_REOPEN_LOOP", "CMD_CLOSE", "CMD_HANDLE_DISC_ERROR"};
    return command >= 0 && command < 6 ? kNames[command] : "Error : Unknown command!";
}

void RyMtxGetScale(float* out, const float* m)
{
    for (int r = 0; r < 3; ++r) {
        const float* row = m + r * 4;
        // Rows are four floats apart and the fourth is left out: (3, 4, 0, 9) gives 5. Signs are
        // lost.
        const float sq = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        out[r] = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    }
}

float RyVecLengthXZ(const float* v)
{
    const float sq = v[0] * v[0] + v[2] * v[2];
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}
