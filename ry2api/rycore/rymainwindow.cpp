/*
 * Brings up the display side of the engine: it makes the Direct3D 9 object, derives a shader-model
 * level from the adapter's answers and creates the window the engine draws into. The results are
 * kept in globals such as RyD3D, RyShaderModelLevel and RyMainWindow. RyShaderModelCheck and
 * RyMainWindowPlacement read RyD3D, so RyDirect3DInit has to fill it first. RyCreateMainWindow
 * registers the class, places and creates the window, then hands it to RyAdoptWindow, where a
 * named mutex decides whether it becomes the main window.
 */
#include "ry2api/rycore/rymainwindow.h"

#include "Pellum/CHMutex.h"
#include "Pellum/CHObject.h"
#include "Pellum/GdiObjects.h"
#include "Pellum/WinUser.h"
#include "Pellum/Win32System.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "platform/shell/ShellEngineServices.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/ryglobals.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rywindowproc.h"

#include <cmath>
#include <cstdio>

RyD3DState RyD3D;
// Starting from 0, detection alone ends at 0, 1, 2 or 6; 3, 4 and 5 come only from the
// forceShaderModel setting. 0 and 1 count as below the minimum.
int32_t RyShaderModelLevel;
uint8_t RyIntelWorkaround;
uint8_t RyAtiWorkaround;
uint8_t RyShaderModelChecked;
uint8_t RyShaderModel3;

HWND RyMainWindow;
HWND RyLastAdoptedWindow;
int32_t RyWindowSetupCount;
uint8_t RyMainWindowCreated;
uint8_t RySkipInstanceCheck;

namespace {

constexpr UINT kWmSetIcon = 0x80;
constexpr UINT kSwRestore = 9;
constexpr uint32_t kVendorAti = 0x1002, kVendorNvidia = 0x10DE, kVendorIntel = 0x8086;

// Taking the array by reference lets the compiler supply its length, so an id can be added to a
// table without changing a count.
template <size_t N>
bool OneOf(uint32_t id, const uint32_t (&ids)[N])
{
    for (uint32_t candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

WNDCLASSEXA gWindowClass;

} // namespace

// Overwrites the whole struct, d3d and caps included, so it belongs before RyDirect3DInit. Class 0
// with 4:3 is also what RyDirect3DInit falls back to for a zero height.
void RyD3DStateInit(RyD3DState* state)
{
    *state = RyD3DState{};
    state->adapter = -1;
    state->desktopAspectClass = 0;
    state->desktopAspectRatio = 4.0f / 3.0f;
    state->aspectClass = 0;
    state->aspectRatio = 4.0f / 3.0f;
}

// Picks the nearest of three shapes by ratio: 0 for 4:3, 1 for 16:9, 2 for 16:10. 1280 x 1024 is
// 1.25, which is 0.083 from 4:3, 0.35 from 16:10 and 0.53 from 16:9, so it gives 0.
int32_t RyAspectClassOf(uint32_t width, uint32_t height)
{
    if (height == 0)
        return 0;
    const float r = float(width) / float(height);
    const float d169 = std::fabs(r - 1.7777778f);
    const float d43 = std::fmin(std::fabs(r - 1.3333334f), 1000.0f);
    const float d1610 = std::fabs(r - 1.6f);
    if (std::fmin(d169, d43) > d1610)
        return 2;
    if (d43 > d169)
        return 1;
    return 0;
}

void RyDirect3DInit(RyD3DState* state)
{
    state->d3d = Direct3DCreate9(32);
    if (!state->d3d) {
        RyFatalError(nullptr, "Failed to initialize DirectX");
        // The fatal handler may return, and the calls below would then go through a null d3d.
        return;
    }
    state->d3d->GetDeviceCaps(0, 1 /* D3DDEVTYPE_HAL */, &state->caps);
    state->d3d->GetAdapterIdentifier(0, 0, &state->identifier);
    state->d3d->GetAdapterDisplayMode(0, &state->displayMode);
    const uint32_t width = state->displayMode.Width, height = state->displayMode.Height;
    const int32_t shape = RyAspectClassOf(width, height);
    const float ratio = height ? float(width) / float(height) : 4.0f / 3.0f;
    state->desktopAspectClass = shape;
    state->desktopAspectRatio = ratio;
    state->aspectClass = shape;
    state->aspectRatio = ratio;
}

// Numbers without a case of their own get the English text. The accented letters are single-byte
// codes, not UTF-8.
const char* RyMinimumSpecMessage(int32_t language)
{
    switch (language) {
    case 4:
        return "Das Spiel kann auf diesem System leider nicht ausgef\xFChrt werden.\nDu brauchst eine Shader Model "
               "2-kompatible Grafikkarte.\nDas Spiel wird nun beendet.";
    case 5:
        // The literal is split after \xE9 because a hex escape takes in every hex digit that
        // follows, and the next letter, c, is one. The Spanish text is split before an f for the
        // same reason.
        return "Impossible de lancer ce jeu sur votre ordinateur.\nUne carte graphique compatible avec Shader Model 2 "
               "est n\xE9" "cessaire.\nLe jeu va maintenant \xEAtre ferm\xE9.";
    case 6:
        return "Lo sentimos, pero tu ordenador no puede ejecutar este juego.\nSe necesita una tarjeta gr\xE1" "fica "
               "compatible con Shader Model 2.\nEl juego finalizar\xE1 ahora.";
    case 7:
        return "Purtroppo, il tuo sistema non \xE8 in grado di eseguire il gioco.\n\xC8 necessaria una scheda video che "
               "supporti Shader Model 2.\nIl gioco verr\xE0 chiuso.";
    case 8:
        return "Helaas is je pc niet geschikt voor dit spel.\nJe hebt een grafische kaart met Shader Model "
               "2-ondersteuning nodig.\nHet spel wordt nu afgesloten.";
    case 10:
        return "Beklager, men din maskine kan ikke k\xF8re dette spil.\nDen skal have et grafikkort der underst\xF8tter "
               "Shader Model 2.\nSpillet vil nu blive lukket.";
    default:
        return "Sorry, but your machine is unable to run this game.\nIt requires a graphics card which supports Shader "
               "Model 2.\nThe game will now exit!\n";
    }
}

int RyShaderModelCheck()
{
    if (RyShaderModelChecked)
        return 1;
    // Set before the work, so a call made while the fatal message is up returns at once.
    RyShaderModelChecked = 1;
    const uint32_t vs = RyD3D.caps.VertexShaderVersion, ps = RyD3D.caps.PixelShaderVersion;
    const uint32_t vendor = RyD3D.identifier.VendorId, device = RyD3D.identifier.DeviceId;
    int32_t level = RyShaderModelLevel;
    bool set = false;
    // Direct3D packs a shader version as a type prefix, then major and minor bytes. The three
    // tests therefore ask for above 1.0, at least 2.0 and at least 3.0, and both shader kinds must
    // pass.
    if (vs > 0xFFFE0100u && ps > 0xFFFF0100u) {
        level = 1;
        set = true;
    }
    if (vs > 0xFFFE01FFu && ps > 0xFFFF01FFu)
        level = 3;
    if (vs > 0xFFFE02FFu && ps > 0xFFFF02FFu) {
        level = 6;
        static const uint32_t kAti[] = {0x9400, 0x9401, 0x9402, 0x9403, 0x9405, 0x9442, 0x94C1, 0x94C3, 0x94C4,
                                        0x94C5, 0x94C7, 0x94CC, 0x9501, 0x9505, 0x9507, 0x950F, 0x9513, 0x9515,
                                        0x9586, 0x9587, 0x9588, 0x9589, 0x958E, 0x9590, 0x9596, 0x9597, 0x9598,
                                        0x9599, 0x95C0, 0x95C5, 0x95C7, 0x9610, 0x9612, 0x9614};
        if (vendor == kVendorAti && OneOf(device, kAti))
            RyAtiWorkaround = 1;
    } else if (!set && level == 0) {
        // Reached when no test above set a level. Pixel shaders of 1.0 or more are then enough:
        // vertex 0xFFFE0100 with pixel 0xFFFF0200 gives 2.
        if (ps > 0xFFFF00FFu) {
            level = 2;
        } else if (vendor == kVendorIntel) {
            level = 2;
            static const uint32_t kIntelOld[] = {0x2572, 0x3582, 0x2562, 0x3577};
            if (OneOf(device, kIntelOld))
                RyIntelWorkaround = 1;
        }
    }
    static const uint32_t kNvidiaLow[] = {0x311, 0x312, 0x314, 0x321, 0x322, 0x323, 0x326, 0x341, 0x342, 0x343, 0x344};
    static const uint32_t kIntelLow[] = {0x2582, 0x2772, 0x29B2, 0x2E22};
    // The listed devices are held to 2 whatever their caps report: device 0x311 with 3.0 shaders
    // goes from 6 to 2. For Intel the level is set outright, so a lower one is raised as well.
    if (vendor == kVendorNvidia && OneOf(device, kNvidiaLow) && level > 2)
        level = 2;
    if (vendor == kVendorIntel && OneOf(device, kIntelLow))
        level = 2;
    // Detection folds 3 to 5 into 2. This has to precede the switch, or a forced 3, 4 or 5 would
    // be folded too.
    if (level >= 3 && level <= 5)
        level = 2;
    RyShaderModelLevel = level;

    // The case values are setting codes, not levels: 14 stands for level 2 and 3 for level 6. Most
    // codes return here and so skip the minimum check, while code 1 goes on to it and brings up
    // the message.
    switch (RyEngineSettings.forceShaderModel) {
    case 14: RyShaderModelLevel = 2; return 1;
    case 2: RyShaderModelLevel = 3; return 1;
    case 21: RyShaderModelLevel = 4; return 1;
    case 22: RyShaderModelLevel = 5; return 1;
    case 3: RyShaderModelLevel = 6; return 1;
    case 1: RyShaderModelLevel = 1; break;
    default: break;
    }
    if (RyShaderModelLevel <= 1)
        RyFatalError(nullptr, "%s", RyMinimumSpecMessage(RyLangCurrent));
    return 1;
}

// Each axis is decided separately, and only the sign of a negative setting matters. A 1024 wide
// window on a 1680 wide desktop gets (1680 - 1024) / 2 = 328.
void RyMainWindowPlacement(int32_t* left, int32_t* top)
{
    const RySettings& s = RyEngineSettings;
    *left = s.windowLeft;
    *top = s.windowTop;
    if (*left < 0)
        *left = int32_t((RyD3D.displayMode.Width - uint32_t(s.windowWidth)) / 2u);
    if (*top < 0)
        *top = int32_t((RyD3D.displayMode.Height - uint32_t(s.windowHeight)) / 2u);
}

int RyCreateMainWindow(HINSTANCE instance, int showCommand, int iconId)
{
    // Win32 takes a resource number in place of a name when it is cast to a pointer; 0x7F00 is the
    // standard arrow.
    HICON icon = static_cast<HICON>(LoadIconA(instance, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(iconId))));
    HCURSOR cursor = static_cast<HCURSOR>(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(0x7F00))));

    gWindowClass = WNDCLASSEXA{};
    gWindowClass.cbSize = sizeof gWindowClass;
    gWindowClass.style = 3; // CS_VREDRAW | CS_HREDRAW
    gWindowClass.lpfnWndProc = RyWindowProc;
    gWindowClass.hInstance = instance;
    gWindowClass.hIcon = icon;
    gWindowClass.hCursor = cursor;
    gWindowClass.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(6)); // COLOR_WINDOW + 1
    gWindowClass.lpszClassName = "VendrelWindow";
    gWindowClass.hIconSm = icon;
    if (!RegisterClassExA(&gWindowClass)) {
        MessageBoxA(nullptr, "Window Registration Failed!", "Error!", MB_ICONEXCLAMATION);
        return 0;
    }

    int32_t left, top;
    RyMainWindowPlacement(&left, &top);
    RECT rect{left, top, left + RyEngineSettings.windowWidth, top + RyEngineSettings.windowHeight};
    // Grows the rectangle by the frame and caption, so the client area comes out at the configured
    // size. Only the size is taken from it; left and top go to CreateWindowExA unadjusted.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "VendrelWindow", RyEngineState.title, WS_OVERLAPPEDWINDOW, left, top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance,
                                  nullptr);
    if (!window) {
        MessageBoxA(nullptr, "Window Creation Failed!", "Error!", MB_ICONEXCLAMATION);
        return 0;
    }
    const int adopted = RyAdoptWindow(window, showCommand);
    // The native window is passed on only for an adopted window, and before that window is shown.
    if (adopted == 1) {
        SetGameWindow(Pellum_GetMacWindow(window), 1);
        ShowWindow(window, SW_SHOW);
    }
    SendMessageA(window, kWmSetIcon, 1, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, kWmSetIcon, 0, reinterpret_cast<LPARAM>(icon));
    // Set for a window the guard turned down as well; the return value is what tells adoption.
    RyMainWindowCreated = 1;
    return adopted;
}

int RyAdoptWindow(HWND window, int showCommand)
{
    // Rises ahead of the guard, so refused calls are counted too.
    ++RyWindowSetupCount;
    if (!RySkipInstanceCheck) {
        char name[128];
        // The title is part of the name, so programs with different titles do not block each
        // other. A title over 117 characters no longer fits whole with the prefix and brace.
        std::snprintf(name, sizeof name, "VENDREL-{%s}", RyEngineState.title);
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
        // Must be read right after CreateMutexA, since ReleaseMutex may replace the error value.
        const DWORD error = GetLastError();
        if (mutex)
            ReleaseMutex(mutex); // the handle stays open for the run
        if (error == ERROR_ALREADY_EXISTS) {
            // Non-null only if this process adopted a window earlier; that window is then raised
            // and, if minimised, restored. A second process has its own null copy and just returns
            // 0.
            if (RyMainWindow) {
                BringWindowToTop(RyMainWindow);
                if (IsIconic(RyMainWindow))
                    ShowWindow(RyMainWindow, kSwRestore);
            }
            PellumEmptyCall();
            return 0;
        }
    }
    RyLastAdoptedWindow = window;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Written after the window is shown, so messages handled during ShowWindow and UpdateWindow
    // still meet the former value.
    RyMainWindow = window;
    return 1;
}
