#include "Pellum/GdiObjects.h"

#include "Pellum/CHWindow.h"
#include "platform/media/display/DisplayManager.h"

#include <cmath>

CHBrush::~CHBrush() = default;
CHPen::~CHPen() = default;

namespace {

constexpr int kStockCount = 21;
HGDIOBJ gStock[kStockCount] = {};

HGDIOBJ MakeStock(int index)
{
    switch (index) {
    case 0: return (new CHBrush(0xFFFFFFFF))->GetHandle();
    case 1: return (new CHBrush(0xFFC0C0C0))->GetHandle();
    case 2: return (new CHBrush(0xFF808080))->GetHandle();
    case 3: return (new CHBrush(0xFF404040))->GetHandle();
    case 4: return (new CHBrush(0xFF000000))->GetHandle();
    case 5: return (new CHBrush(0x00FFFFFF))->GetHandle();
    case 6: return (new CHPen(0, 1, 0xFFFFFFFF))->GetHandle();
    case 7: return (new CHPen(0, 1, 0xFF000000))->GetHandle();
    case 8: return (new CHPen(0, 1, 0x00FFFFFF))->GetHandle();
    case 18: return (new CHBrush(0xFFFFFFFF))->GetHandle();
    case 19: return (new CHPen(0, 1, 0xFFFFFFFF))->GetHandle();
    case 20: return (new CHBrush(0xFF3875D7))->GetHandle(); // the highlight colour
    default: return nullptr; // fonts and palettes are not made here yet
    }
}

THandleRef<CHDeviceContext> DC(HDC dc)
{
    return THandleRef<CHDeviceContext>(dc, kHandleDeviceContext);
}

} // namespace

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index >= kStockCount || index == 9)
        return nullptr;
    if (!gStock[index]) {
        gStock[index] = MakeStock(index);
        if (CHObject* object = AcquireHandle(gStock[index])) // the table's own reference
            object->SetOwned(false);
    }
    return gStock[index];
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object || object == INVALID_HANDLE_VALUE)
        return TRUE;
    CHObject* o = AcquireHandle(object);
    if (!o)
        return FALSE;
    bool shared = o->GetRefCount() > 2 || !o->IsOwned();
    o->Release();
    if (shared)
        return FALSE;
    CloseHandle(object);
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return (new CHBrush(colour))->GetHandle();
}

HANDLE CreatePen(int style, int width, COLORREF colour)
{
    return (new CHPen(style, width, colour))->GetHandle();
}

CHDeviceContext::CHDeviceContext(CHWindow* w) : CHObject(kHandleDeviceContext, CString()), window(w)
{
    brush = GetStockObject(BLACK_BRUSH);
    pen = GetStockObject(BLACK_PEN);
    font = w && w->font ? w->font : GetStockObject(SYSTEM_FONT);
    palette = GetStockObject(DEFAULT_PALETTE);
    stateClip.SetRect(RECT{-32767, -32767, 32767, 32767});
}

CHDeviceContext::~CHDeviceContext() = default;

HDC GetDCEx(HWND hWnd, HRGN clip, DWORD flags)
{
    CHWindow* w = hWnd ? WindowFromHandle(hWnd) : nullptr;
    if (hWnd && !w)
        return nullptr;
    CHDeviceContext* dc = nullptr;
    if (w && w->ownDC) {
        dc = static_cast<CHDeviceContext*>(AcquireHandle(w->ownDC, kHandleDeviceContext));
        if (!dc)
            return nullptr;
    } else {
        dc = new CHDeviceContext(w);
    }
    dc->client = !(flags & DCX_WINDOW);
    if (w) {
        if (flags & DCX_WINDOW) {
            dc->ownClip = w->visible ? CRegionShape(RECT{0, 0, int(w->rect.width), int(w->rect.height)})
                                     : CRegionShape();
        } else if ((flags & DCX_PARENTCLIP) && w->parent) {
            dc->ownClip = WindowVisibleRegion(w->parent, true, false);
            dc->ownClip.Offset(-int(w->rect.x), -int(w->rect.y));
        } else {
            dc->ownClip = WindowVisibleRegion(w, true, true);
        }
    }
    if (clip && clip != reinterpret_cast<HRGN>(1))
        if (THandleRef<CHRegion> region(clip, kHandleRegion); region)
            dc->ownClip = CRegionShape::Combine(dc->ownClip, region->Shape(), RGN_AND);
    return dc->GetHandle();
}

HDC GetDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, 0);
}

HDC GetWindowDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, DCX_WINDOW);
}

int ReleaseDC(HWND, HDC dc)
{
    if (!DC(dc))
        return 0;
    return CloseHandle(dc) ? 1 : 0;
}

HDC CreateOwnedDC(CHWindow* window)
{
    return (new CHDeviceContext(window))->GetHandle();
}

void DeviceContextIntersectClip(HDC handle, const CRegionShape& area)
{
    if (auto dc = DC(handle))
        dc->ownClip = CRegionShape::Combine(dc->ownClip, area, RGN_AND);
}

RECT DeviceContextClipBox(HDC handle)
{
    auto dc = DC(handle);
    return dc ? dc->ownClip.GetBounds() : RECT{0, 0, 0, 0};
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    auto dc = DC(handle);
    if (!dc || !IsValidHandle(object))
        return nullptr;
    CHObject* o = static_cast<CHObject*>(object);
    HGDIOBJ previous = nullptr;
    switch (o->GetType()) {
    case kHandleBitmap:
        previous = dc->bitmap;
        dc->bitmap = object;
        break;
    case kHandleBrush:
        previous = dc->brush;
        dc->brush = object;
        dc->nullBrush = object == GetStockObject(NULL_BRUSH);
        break;
    case kHandleFont:
        previous = dc->font;
        dc->font = object;
        break;
    case kHandlePalette:
        previous = dc->palette;
        dc->palette = object;
        break;
    case kHandlePen:
        previous = dc->pen;
        dc->pen = object;
        dc->nullPen = object == GetStockObject(NULL_PEN);
        break;
    case kHandleRegion:
        previous = dc->region;
        dc->region = object;
        break;
    default:
        return nullptr;
    }
    return previous;
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    auto dc = DC(handle);
    if (!dc)
        return 0;
    COLORREF previous = dc->text;
    dc->text = colour;
    return previous;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    auto dc = DC(handle);
    if (!dc)
        return 0;
    COLORREF previous = dc->background;
    dc->background = colour;
    return previous;
}

int GetDeviceCaps(HDC handle, int index)
{
    auto dc = DC(handle);
    if (!dc)
        return 0;
    CDisplayRef display = GetCurrentDisplay();
    switch (index) {
    case HORZRES: return dc->window ? int(dc->window->rect.width) : display.GetWidth();
    case VERTRES: return dc->window ? int(dc->window->rect.height) : display.GetHeight();
    case BITSPIXEL: return dc->window ? 32 : std::max(16, display.GetDepth());
    case PLANES: return 1;
    case 16: case 18: case 20: case 22: return 255;
    case 24: return 1;
    case LOGPIXELSX: case LOGPIXELSY: return 72;
    default: return 0;
    }
}

BOOL PatBlt(HDC handle, int, int, int, int, DWORD)
{
    // Window contents are drawn by the renderer; a fill has nothing to reach.
    return DC(handle) ? TRUE : FALSE;
}

BOOL GetDeviceGammaRamp(HDC, void* ramp)
{
    if (!ramp)
        return FALSE;
    GammaTable table{};
    if (CDisplayManager::GetGammaTable(GetCurrentDisplay(), table) != noErr)
        return FALSE;
    auto* out = static_cast<WORD*>(ramp);
    for (int i = 0; i < 256; ++i) {
        out[i] = WORD(table.red[i] * 65535.0f);
        out[256 + i] = WORD(table.green[i] * 65535.0f);
        out[512 + i] = WORD(table.blue[i] * 65535.0f);
    }
    return TRUE;
}

BOOL SetDeviceGammaRamp(HDC, const void* ramp)
{
    if (!ramp)
        return FALSE;
    const auto* in = static_cast<const WORD*>(ramp);
    GammaTable table{};
    table.count = 256;
    for (int i = 0; i < 256; ++i) {
        table.red[i] = in[i] * 1.5259022e-5f;
        table.green[i] = in[256 + i] * 1.5259022e-5f;
        table.blue[i] = in[512 + i] * 1.5259022e-5f;
    }
    return CDisplayManager::SetGammaTable(GetCurrentDisplay(), table) == noErr ? TRUE : FALSE;
}
