#pragma once

// The movie draw object as the file reader makes and copies it; its players
// and drawing live with the movie layer.

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIPanel.h"

#include <cstdint>

struct RyMovieStream;

constexpr int32_t kGUIFmvBufferSize = 0x500000;

// One of the GUI's two process-wide movie players.
struct GUIFmvPlayer {
    GUIFixedStringN<256> fileName;
    int32_t state = 5; // 5 never opened, 4 waiting, 1 ready, 0 playing, 2 finished
    float volume = 1.0f;
    float scale[2] = {1.0f, 1.0f};
    uint8_t openFlag = 0;
    uint8_t started = 0;
    uint8_t loop = 0;
    uint8_t running = 0;
    int32_t bufferSize = kGUIFmvBufferSize;
    uint8_t* buffer = nullptr;
    bool bufferFromPool = false;
    RyMovieStream* stream = nullptr;
    int32_t drawCount = 0;
};

// Player 0 or 1 (others: null).
GUIFmvPlayer* GUIFmvPlayer_Get(int32_t index);
// Opens (or reopens) the stream on the record's file; the stream is not started.
void GUIFmvPlayer_Open(GUIFmvPlayer* player);
// The per-frame update: the stream's state, scale and volume.
void GUIFmvPlayer_Update(GUIFmvPlayer* player);
// The same update as the GUI's movie channel step names it.
inline void MovieChannel_Update(GUIFmvPlayer* channel) { GUIFmvPlayer_Update(channel); }
// Closes the stream and gives the buffer back.
void GUIFmvPlayer_Release(GUIFmvPlayer* player);

class GUIFmv : public GUIDrawQuad, public GUIAnimatedModel {
public:
    GUIFmv();
    GUIFmv(const GUIFmv& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float* PropertyTarget(int32_t property) override;
    // "init" fills and opens the player, "play" starts it; always 1.
    int32_t HandleEvent(uint32_t code, void* data) override;
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    float volume = 1.0f;
    float fmvScale[2] = {1.0f, 1.0f};
    uint8_t loop = 0;
    GUIFixedStringN<256> filename;
    int32_t fmvPlayer = 0; // 0 or 1
    GUIFmvPlayer* player = nullptr;
};
