#pragma once

// More small engine entry points the game and the framework call: hooks that
// do nothing here, engine words and switches, the brightness, selection of a
// GUI list, forwarders to a GUI movie object's player, stream command names
// for logs, and two vector utilities.

#include <cstdint>

void RyLoadStageBegin();
void RyLoadStageEnd();
void RyEmptyHookA();
void RyEmptyHookB();
void RyDebugMsg(const char* text, ...);

// Words and bytes of the engine state block that no other record names.
struct RyEngineWords {
    uint32_t wordA;
    uint32_t wordB;
    uint32_t wordC;
    float inverseBrightness = 1.0f;
    uint8_t byteA;
    uint32_t wordD;
    uint32_t wordE;
    uint32_t wordF;
    uint8_t optionBytes[4];
    uint8_t renderOptionByte; // tested with the fourth option byte
    uint8_t settingsByte;     // 0: loaders retry a file with "_lr"
    uint32_t pair[2];
};
extern RyEngineWords ryEngineWords;

uint32_t RyStateGetWordA();
uint32_t RyStateGetWordB();
void RyStateSetWordC(uint32_t word);
// Stores 1 / brightness (remapped towards 1 with the flag), kept within 0.5 to 2.
void RySetBrightness(float brightness, int32_t remap);
void RySetEngineByteA(uint8_t value);
void RySetEngineWordD(uint32_t word);
void RySetEngineWordE(uint32_t word);
uint32_t RyGetEngineWordF();
// An object whose option byte is set, while both engine option bytes are set.
struct RyRenderOptionObject {
    uint8_t option;
};
int32_t RyRenderOptionEnabled(const RyRenderOptionObject* object);
void RySetStateOptionByte1(uint32_t unused, uint8_t value);
void RySetStateOptionByte2(uint32_t unused, uint8_t value);
void RySetStateOptionByte3(uint32_t unused, uint8_t value);
void RySetStateOptionByte4(uint32_t unused, uint8_t value);
uint8_t RyGetSettingsByte();
// The type word of the current file device; 0 without one.
uint32_t RyFileGetDeviceType();
void RySetEngineWordPair(const uint32_t* a, const uint32_t* b);

// Bank tables: per table a bank word for each entry, and per bank three arrays.
struct RyBankTable {
    uint32_t count;
    uint32_t* bankWords;
    uint32_t* arrays[2][3];
};
extern RyBankTable* ryBankTables;
extern uint32_t ryBankTableCount;
void RyToggleBankEntry(uint32_t table, int32_t entry);

// A GUI list: its selected index (-1 none) and the mask of enabled items.
class RyGuiList {
public:
    virtual ~RyGuiList() = default;
    virtual void OnSelectionChanged() {}
    int32_t selected = -1;
    uint32_t enabledMask = 0;
};
int32_t RyListGetSelection(const RyGuiList* list);
void RyListSetSelection(RyGuiList* list, int32_t index);
int32_t RyListHasSelection(const RyGuiList* list);
int32_t RyListItemEnabled(const RyGuiList* list, int32_t index);

// The player interface a GUI movie object holds as its fourth word; its slots
// 7 (stop), 9 (play), 10 (time), 11 (length) and 14 (state 2, 3 or 4).
class RyMoviePlayerInterface {
public:
    virtual ~RyMoviePlayerInterface() = default;
    virtual void Slot1() {}
    virtual void Slot2() {}
    virtual void Slot3() {}
    virtual void Slot4() {}
    virtual void Slot5() {}
    virtual void Slot6() {}
    virtual int32_t Stop() = 0;
    virtual void Slot8() {}
    virtual int32_t Play(int32_t argument) = 0;
    virtual double GetTime() = 0;
    virtual double GetLength() = 0;
    virtual void Slot12() {}
    virtual void Slot13() {}
    virtual int32_t GetState() = 0;
};
struct RyGuiMovie {
    uint32_t words[3];
    RyMoviePlayerInterface* player;
};
int32_t RyFmvStop(RyGuiMovie* movie);
// 2 for the player's 4, 4 for 3, 1 for 2, else 0.
int32_t RyFmvGetState(RyGuiMovie* movie);
int32_t RyFmvPlay(RyGuiMovie* movie, int32_t argument);
double RyFmvGetLength(RyGuiMovie* movie);
double RyFmvGetTime(RyGuiMovie* movie);

// "CMD_OPEN" ... "CMD_HANDLE_DISC_ERROR" for 0 to 5, else "Error : Unknown command!".
const char* RyStreamCommandName(int32_t command);

// The lengths of the matrix's first three rows.
void RyMtxGetScale(float* out, const float* matrix);
float RyVecLengthXZ(const float* vector);
