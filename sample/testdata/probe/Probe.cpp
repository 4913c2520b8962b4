// What every walk of the play probe shares: the "saw:" lines, the pad and
// the keys as the player uses them, and frames read back from the device.
#include "sample/testdata/probe/Probe.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "host/hid/HIDManager.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rymainwindow.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "game/characters/CharacterSecurity.h"
#include "game/chartypes/CharList.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "ry2api/rycore/rypad.h"
#include "Pellum/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace probe {

uint32_t gFrames = 0;

void Saw(const char* what, const std::string& detail)
{
    std::printf("saw: %s%s%s\n", what, detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
}

// The pixel a world point lands on through the view-projection (row
// vectors); false behind the eye or outside the picture.
bool PixelOf(const float* viewProjection, const float* point, UINT width, UINT height, UINT* x, UINT* y)
{
    float out[4] = {};
    const float v[4] = {point[0], point[1], point[2], 1.0f};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out[j] += v[i] * viewProjection[i * 4 + j];
    if (!(out[3] > 1e-6f))
        return false;
    const float px = (out[0] / out[3] + 1.0f) * 0.5f * float(width), py = (1.0f - out[1] / out[3]) * 0.5f * float(height);
    if (!(px >= 0.0f && py >= 0.0f && px < float(width) && py < float(height)))
        return false;
    *x = UINT(px);
    *y = UINT(py);
    return true;
}

const RyRenderContext* PlayerViewContext()
{
    for (int n = 0; n < RY_RENDER_CONTEXTS; ++n)
        if (ryRenderContexts[n].active && ryPassSlots[n][0] && ryPassSlots[n][0]->layer != 255)
            return &ryRenderContexts[n];
    return nullptr;
}

// The device's back buffer before its present (render thread), as 0xRRGGBB
// words row by row; false when it cannot be read.
bool ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    Tevra::IDirect3DSurface9* back = nullptr;
    if (!device || device->GetBackBuffer(0, 0, 0, &back) != D3D_OK || !back)
        return false;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    Tevra::IDirect3DSurface9* memory = nullptr;
    D3DLOCKED_RECT locked{};
    bool read = false;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                            nullptr) == D3D_OK &&
        device->GetRenderTargetData(back, memory) == D3D_OK && memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
        const auto* rows = static_cast<const uint8_t*>(locked.pBits);
        pixels->resize(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                (*pixels)[size_t(y) * desc.Width + x] =
                    reinterpret_cast<const uint32_t*>(rows + size_t(y) * size_t(locked.Pitch))[x] & 0xFFFFFFu;
        *width = desc.Width;
        *height = desc.Height;
        memory->UnlockRect();
        read = true;
    }
    if (memory)
        memory->Release();
    back->Release();
    return read;
}

// A frame read back for the main thread to look at.
std::vector<uint32_t> gShot;
UINT gShotWidth = 0, gShotHeight = 0;
std::atomic<bool> gShotTaken{false};
float gShotViewProjection[16] = {};
bool gShotHasView = false;
void TakeShot()
{
    ryFrameEndCallback = nullptr;
    ReadBackBuffer(&gShot, &gShotWidth, &gShotHeight);
    // The view the frame was drawn with: the main thread is building the next one by now.
    const RyRenderContext* view = PlayerViewContext();
    gShotHasView = view != nullptr;
    if (view)
        std::copy(view->viewProjection, view->viewProjection + 16, gShotViewProjection);
    gShotTaken.store(true, std::memory_order_release);
}

void TakePlayerViewShot()
{
    // A frame drawn without the player's view (a pass of a level change) is not the
    // picture asked for: the callback stays for the next frame.
    if (PlayerViewContext())
        TakeShot();
}

bool PlayerViewShotReady()
{
    if (gShotTaken.load(std::memory_order_acquire)) {
        gShotTaken.store(false, std::memory_order_relaxed);
        return true;
    }
    if (!ryFrameEndCallback)
        ryFrameEndCallback = TakePlayerViewShot;
    return false;
}

bool CoinCyan(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return g >= 0x20 && g > 2 * r && b > 2 * r && 4 * std::abs(g - b) <= g;
}

bool GateOrange(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 0x30 && 2 * g < r && 4 * b < r;
}

// The pixels of the shot the test names: their count and the box around them.
std::string ShotPixels(bool (*is)(uint32_t rgb))
{
    int count = 0;
    UINT box[4] = {gShotWidth, gShotHeight, 0, 0};
    for (UINT y = 0; y < gShotHeight; ++y)
        for (UINT x = 0; x < gShotWidth; ++x)
            if (is(gShot[size_t(y) * gShotWidth + x])) {
                ++count;
                box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
            }
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels from %u %u to %u %u of %u %u", count, box[0], box[1], box[2], box[3],
                  gShotWidth, gShotHeight);
    return text;
}

const char* CharListName(int32_t index)
{
    return gCharList && index >= 0 && index < gCharListCount ? gCharList[index].name : "none";
}

std::string PositionText(const float* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", p[0], p[1], p[2]);
    return text;
}

namespace {
// The player's pad: an SDL virtual game controller that the bundle's
// standard pad description covers.
SDL_Joystick* gPad = nullptr;
// The second player's pad, plugged in during play and pulled out again.
SDL_Joystick* gSecondPad = nullptr;

SDL_Joystick* AttachVirtualPad(const char* name)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = 15;
    desc.vendor_id = 0x0707;
    desc.product_id = 0x0808;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
}
} // namespace

// Hands what SDL's pad holds now to the pad controller's thread and waits
// until it has taken it: the frame's pad read that follows sees it.
void PadDeliver()
{
    Tevra::CGamePadController& controller = Tevra::CGamePadController::GetInstance();
    SDL_JoystickUpdate();
    std::promise<void> done;
    host::hid::HIDRunLoopPerform(
        controller.GetRunLoop(), [](void* p) { static_cast<std::promise<void>*>(p)->set_value(); }, &done);
    done.get_future().wait();
}

// The pad as the player holds it: the left stick (-1 to 1, +1 forward) and
// the A button.
void Pad(float stickX, float stickForward, bool a)
{
    if (!gPad)
        return;
    const auto axis = [](float v) { return Sint16(std::clamp(v, -1.0f, 1.0f) * 32767.0f); };
    SDL_JoystickSetVirtualAxis(gPad, SDL_CONTROLLER_AXIS_LEFTX, axis(stickX));
    SDL_JoystickSetVirtualAxis(gPad, SDL_CONTROLLER_AXIS_LEFTY, axis(-stickForward));
    SDL_JoystickSetVirtualButton(gPad, SDL_CONTROLLER_BUTTON_A, a ? 1 : 0);
    PadDeliver();
}

// The B button (the game's action button) held or let go.
void PadB(bool down)
{
    if (!gPad)
        return;
    SDL_JoystickSetVirtualButton(gPad, SDL_CONTROLLER_BUTTON_B, down ? 1 : 0);
    PadDeliver();
}

void PadButton(SDL_GameControllerButton button, bool down)
{
    if (!gPad)
        return;
    SDL_JoystickSetVirtualButton(gPad, button, down ? 1 : 0);
    PadDeliver();
}

// Plugs the pad in; true once the controller has it in its first slot.
bool PadAttach()
{
    if (!gPad) {
        gPad = AttachVirtualPad("Sample Pad");
        if (!gPad) {
            Saw("pad", std::string("not attached: ") + SDL_GetError());
            return false;
        }
    }
    PadDeliver();
    return Tevra::CGamePadController::GetInstance().IsConnected(0);
}

void SecondPad(float stickX, float stickForward, bool a)
{
    if (!gSecondPad)
        return;
    const auto axis = [](float v) { return Sint16(std::clamp(v, -1.0f, 1.0f) * 32767.0f); };
    SDL_JoystickSetVirtualAxis(gSecondPad, SDL_CONTROLLER_AXIS_LEFTX, axis(stickX));
    SDL_JoystickSetVirtualAxis(gSecondPad, SDL_CONTROLLER_AXIS_LEFTY, axis(-stickForward));
    SDL_JoystickSetVirtualButton(gSecondPad, SDL_CONTROLLER_BUTTON_A, a ? 1 : 0);
    PadDeliver();
}

void SecondPadButton(SDL_GameControllerButton button, bool down)
{
    if (!gSecondPad)
        return;
    SDL_JoystickSetVirtualButton(gSecondPad, button, down ? 1 : 0);
    PadDeliver();
}

bool SecondPadAttach()
{
    if (!gSecondPad) {
        gSecondPad = AttachVirtualPad("Sample Pad Two");
        if (!gSecondPad) {
            Saw("second pad", std::string("not attached: ") + SDL_GetError());
            return false;
        }
    }
    PadDeliver();
    return Tevra::CGamePadController::GetInstance().IsConnected(1);
}

bool SecondPadDetach()
{
    if (gSecondPad) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(gSecondPad);
        SDL_JoystickClose(gSecondPad);
        gSecondPad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }
    PadDeliver();
    return !Tevra::CGamePadController::GetInstance().IsConnected(1);
}

// The walker's requested speed and velocity, and what it plays.
std::string StateText(const CharacterInstance* c)
{
    char text[200];
    const GamePadState* pad = c->typeBlock.control;
    std::snprintf(text, sizeof text, "stick %.2f velocity %.3f %.3f %.3f animation %d at %s next %d action %d moves %d %d %d ground %d",
                  pad ? pad->stickMagnitude : 0.0f, c->velocity[0], c->velocity[1], c->velocity[2],
                  int(c->animation.current), PositionText(c->position).c_str(), int(c->animation.next),
                  int(c->typeBlock.action.id), c->defaultActions[0], c->defaultActions[1], c->defaultActions[2], int(c->onGround));
    return text;
}

// Each player slot's character: whether a player drives it, the pad slot it
// reads, and the engine record that slot reads (-1: none).
std::string PadsText()
{
    std::string text;
    for (int slot = 0; slot < 2; ++slot) {
        const CharacterInstance* p = PlayerSlots[slot];
        if (!text.empty())
            text += " / ";
        if (!p) {
            text += "none";
            continue;
        }
        const GamePadState* pad = p->typeBlock.control;
        const int padSlot = pad && gGamePads ? int(pad - gGamePads) : -1;
        const RyPadRecord* record = padSlot >= 0 ? GamePad_EngineRecord(padSlot) : nullptr;
        char one[120];
        std::snprintf(one, sizeof one, "player %d pad %d record %d", Character_IsPlayerControlled(p) ? 1 : 0, padSlot,
                      record ? int(record - RyPadRecords) : -1);
        text += one;
    }
    return text;
}

// A key as the game window gets it from the desktop: through the event loop
// and the Win32 layer's keyboard hook into the keyboard's device state.
void Key(SDL_Scancode code, SDL_Keycode symbol, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = RyMainWindow ? SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(RyMainWindow))) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = symbol;
    SDL_PushEvent(&e);
}

} // namespace probe
