/*
 * Implements device contexts, the objects selected into them, drawing into memory bitmaps, the
 * gamma ramp and cursors. A context stores plain handles, and each drawing call resolves them
 * again, builds a clip, locks the bitmap and writes 32-bit pixels. Contexts that belong to a
 * window accept drawing calls but leave the pixels to the renderer. Stock objects, the gamma state
 * and the current cursor are shared by the whole process.
 */
#include "Pellum/GdiObjects.h"

#include "Pellum/CHWindow.h"
#include "platform/media/display/DisplayManager.h"

#include "Pellum/CHBitmap.h"
#include "Pellum/CWindowManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CHBrush::~CHBrush() = default;
CHPen::~CHPen() = default;

namespace {

// Valid indices run from 0 to 20; index 9 has no object.
constexpr int kStockCount = 21;
HGDIOBJ gStock[kStockCount] = {};

// Creates a new object per call, so it is reached only through GetStockObject, which keeps the
// result. The entries with a zero top byte are the null brush and pen, which SelectObject
// recognises by handle and not by colour.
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
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
        return CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    case 15: return (new CHPalette)->GetHandle();
    default: return nullptr;
    }
}

// Resolves a handle to a context and yields an empty reference for a null or wrong-typed handle,
// which callers test before use.
THandleRef<CHDeviceContext> DC(HDC dc)
{
    return THandleRef<CHDeviceContext>(dc, kHandleDeviceContext);
}

} // namespace

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index >= kStockCount || index == 9)
        return nullptr;
    // Created on first use and then kept, so an index gives the same handle each time.
    // SelectObject relies on that when it compares with NULL_BRUSH and NULL_PEN.
    if (!gStock[index]) {
        gStock[index] = MakeStock(index);
        // The reference acquired here is deliberately not released, and marking the object as not
        // owned makes DeleteObject refuse it, so one caller cannot destroy a stock object that
        // others use.
        if (CHObject* object = AcquireHandle(gStock[index])) // the table's own reference
            object->SetOwned(false);
    }
    return gStock[index];
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Null and invalid handles count as already deleted and report success.
    if (!object || object == INVALID_HANDLE_VALUE)
        return TRUE;
    CHObject* o = AcquireHandle(object);
    if (!o)
        return FALSE;
    // The limit is 2 and not 1 because AcquireHandle just added a reference of its own: one for
    // the handle plus this one. A higher count means that something else still holds the object,
    // so it is kept and FALSE returned.
    bool shared = o->GetRefCount() > 2 || !o->IsOwned();
    // Gives back the temporary reference before CloseHandle; the ownership test has to come
    // earlier, while the object is certain to exist.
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

namespace {
HGDIOBJ DefaultBitmap()
{
    // The initialiser runs once, on first use, and makes a 1 by 1 bitmap of 32 bits shared by new
    // contexts. Being not owned, it cannot be removed by DeleteObject. The pixel conversion tables
    // are set up at the same moment, so creating any context prepares them.
    static HGDIOBJ bitmap = [] {
        BITMAPINFOHEADER header{40, 1, 1, 1, 32, 0, 0, 0, 0, 0, 0};
        auto* b = new CHBitmap(header, nullptr, 0, nullptr, true, nullptr, nullptr, 0, 4);
        b->SetOwned(false);
        for (int index : {BLACK_BRUSH, SYSTEM_FONT, BLACK_PEN, DEFAULT_PALETTE})
            if (CHObject* o = static_cast<CHObject*>(GetStockObject(index)))
                o->SetOwned(false);
        InitPixelConversionTables();
        return b->GetHandle();
    }();
    return bitmap;
}
} // namespace

// A context starts with an object in each of these slots, so the first SelectObject has something
// to return and drawing code finds valid defaults. The window's own font is preferred to the
// system font.
CHDeviceContext::CHDeviceContext(CHWindow* w) : CHObject(kHandleDeviceContext, CString()), window(w)
{
    bitmap = DefaultBitmap();
    brush = GetStockObject(BLACK_BRUSH);
    pen = GetStockObject(BLACK_PEN);
    font = w && w->font ? w->font : GetStockObject(SYSTEM_FONT);
    palette = GetStockObject(DEFAULT_PALETTE);
    // Covers the 16-bit coordinate range, so in practice it limits nothing until it is narrowed.
    stateClip.SetRect(RECT{-32767, -32767, 32767, 32767});
}

CHDeviceContext::~CHDeviceContext() = default;

// Returns a context for a window, or a windowless one for a null handle; a handle that matches no
// window gives null. A window with its own context gets that same one back each time, others a new
// one. The clip is worked out afresh on every call, so an earlier narrowing does not persist.
HDC GetDCEx(HWND hWnd, HRGN clip, DWORD flags)
{
    CHWindow* w = hWnd ? WindowFromHandle(hWnd) : nullptr;
    if (hWnd && !w)
        return nullptr;
    CHDeviceContext* dc = nullptr;
    if (w && w->ownDC) {
        // The reference taken here goes with the returned handle and is not released in this
        // function; the caller ends its use through ReleaseDC.
        dc = static_cast<CHDeviceContext*>(AcquireHandle(w->ownDC, kHandleDeviceContext));
        if (!dc)
            return nullptr;
    } else {
        dc = new CHDeviceContext(w);
    }
    dc->client = !(flags & DCX_WINDOW);
    if (w) {
        if (flags & DCX_WINDOW) {
            // Window coordinates start at 0,0, so the clip is the window's size without its
            // position. A hidden window gets an empty region.
            dc->ownClip = w->visible ? CRegionShape(RECT{0, 0, int(w->rect.width), int(w->rect.height)})
                                     : CRegionShape();
        } else if ((flags & DCX_PARENTCLIP) && w->parent) {
            dc->ownClip = WindowVisibleRegion(w->parent, true, false);
            // The parent's region is in the parent's coordinates. For a child at 10,20 the shift
            // by -10,-20 moves the parent's point 10,20 to the child's 0,0.
            dc->ownClip.Offset(-int(w->rect.x), -int(w->rect.y));
        } else {
            dc->ownClip = WindowVisibleRegion(w, true, true);
        }
    }
    // The value 1 is a special marker and not a region object, so it is filtered out before the
    // handle is resolved. A real region can only narrow the clip worked out above.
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

// The window argument is ignored. The handle is checked to be a context first, so that passing
// another kind of object does not close it.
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
    // Narrows the clip already there and never widens it; the next GetDCEx for the same context
    // replaces it.
    if (auto dc = DC(handle))
        dc->ownClip = CRegionShape::Combine(dc->ownClip, area, RGN_AND);
}

RECT DeviceContextClipBox(HDC handle)
{
    auto dc = DC(handle);
    return dc ? dc->ownClip.GetBounds() : RECT{0, 0, 0, 0};
}

// The slot is chosen by the object's type, and the handle it held is returned so the caller can
// select it back. No reference is taken here, so the object must outlive its selection. An invalid
// handle or a type without a slot gives null and changes nothing.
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
        // The flag is needed because PatBlt forces its colour opaque: the null brush, 0x00FFFFFF,
        // would otherwise paint white.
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

// Window contexts report the window's size and 32 bits, others the size and depth of the current
// display, with a depth of at least 16. A handle that is not a context, or an index not listed,
// gives 0.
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

namespace {

// The clip a drawing call of the context obeys, in its own coordinates.
CRegionShape DrawingClip(CHDeviceContext* dc)
{
    CRegionShape clip = dc->stateClip;
    // A selected region that no longer resolves is skipped, so it does not limit drawing.
    if (dc->region)
        if (THandleRef<CHRegion> region(dc->region, kHandleRegion); region)
            clip = CRegionShape::Combine(clip, region->Shape(), RGN_AND);
    if (!dc->ownClip.IsEmpty())
        clip = CRegionShape::Combine(clip, dc->ownClip, RGN_AND);
    return clip;
}

} // namespace

// Fills a rectangle with the context's brush. FALSE is returned only for a bad context; a window,
// a null brush or an unusable bitmap counts as success with nothing drawn.
BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    auto dc = DC(handle);
    if (!dc)
        return FALSE;
    // Window contents are drawn by the renderer; fills reach memory contexts.
    if (dc->window || dc->nullBrush)
        return TRUE;
    THandleRef<CHBitmap> bitmap(dc->bitmap, kHandleBitmap);
    THandleRef<CHBrush> brush(dc->brush, kHandleBrush);
    if (!bitmap || !brush)
        return TRUE;
    THandleRef<CHPalette> palette(dc->palette, kHandlePalette);
    // The brush may hold a palette index, which the context's palette turns into a colour. The top
    // byte is then set, since the bitmap's pixels are stored opaque.
    COLORREF colour = 0xFF000000u | ResolveColour(brush->colour, palette.Get());
    CRegionShape clip = DrawingClip(dc.Get());
    uint32_t* pixels = bitmap->Lock(false);
    if (!pixels)
        return TRUE;
    int w = bitmap->Width(), h = bitmap->Height();
    // Limits the loop to the bitmap: x = -2 with a width of 5 fills columns 0 to 2. This has to
    // happen before pixels are indexed, because the clip need not match the bitmap's size.
    int left = std::max(0, x), top = std::max(0, y);
    int right = std::min(w, x + width), bottom = std::min(h, y + height);
    for (int row = top; row < bottom; ++row)
        for (int col = left; col < right; ++col) {
            if (!clip.Contains(col, row))
                continue;
            uint32_t& p = pixels[size_t(row) * size_t(w) + size_t(col)];
            // PATINVERT flips the colour bits and keeps the pixel opaque, so doing it twice
            // restores the original colour. Any other operation is treated as a plain fill.
            p = rop == PATINVERT ? (0xFF000000u | ((p ^ colour) & 0xFFFFFF)) : colour;
        }
    bitmap->Unlock();
    return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
    auto dc = DC(handle);
    if (!dc || !rect)
        return FALSE;
    if (dc->window)
        return TRUE;
    THandleRef<CHBitmap> bitmap(dc->bitmap, kHandleBitmap);
    if (!bitmap)
        return TRUE;
    // The rectangle joins the clip, so an area with nothing visible is found before the bitmap is
    // locked.
    CRegionShape clip = CRegionShape::Combine(DrawingClip(dc.Get()), CRegionShape(*rect), RGN_AND);
    if (clip.IsEmpty())
        return TRUE;
    uint32_t* pixels = bitmap->Lock(false);
    if (!pixels)
        return TRUE;
    int w = bitmap->Width(), h = bitmap->Height();
    for (int row = std::max(0, rect->top); row < std::min(h, rect->bottom); ++row)
        for (int col = std::max(0, rect->left); col < std::min(w, rect->right); ++col)
            if (clip.Contains(col, row)) {
                uint32_t& p = pixels[size_t(row) * size_t(w) + size_t(col)];
                // Inverts the colour bits only: 0xFF102030 becomes 0xFFEFDFCF. Inverting the top
                // byte too would make the pixel transparent.
                p = 0xFF000000u | (~p & 0xFFFFFF);
            }
    bitmap->Unlock();
    return TRUE;
}

// Copies or combines pixels between two bitmaps. The source is passed as a bitmap handle, and the
// source context serves only to supply the background colour for ROP_MAKEMASK. A missing bitmap or
// a failed lock still reports success; only a bad target context gives FALSE.
BOOL BitmapTransfer(HDC handle, HDC sourceHandle, HANDLE sourceBitmap, const RECT& from, const RECT& to, DWORD rop)
{
    auto dc = DC(handle);
    if (!dc)
        return FALSE;
    if (dc->window)
        return TRUE; // window contents belong to the renderer
    THandleRef<CHBitmap> source(sourceBitmap, kHandleBitmap);
    THandleRef<CHBitmap> target(dc->bitmap, kHandleBitmap);
    if (!source || !target)
        return TRUE;
    // These operations combine source and target at 1:1 and ignore the target's size; other codes
    // are plain copies and may stretch.
    bool software = rop == SRCAND || rop == SRCPAINT || rop == 0x00220326u || rop == ROP_MAKEMASK;
    // Pixels of this colour become black in the mask and the rest white. Without a valid source
    // context the key stays opaque black.
    COLORREF key = 0xFF000000u;
    if (rop == ROP_MAKEMASK)
        if (auto sdc = DC(sourceHandle))
            key = 0xFF000000u | sdc->background;
    CRegionShape clip = DrawingClip(dc.Get());
    bool same = source.Get() == target.Get();
    uint32_t* dst = target->Lock(false);
    if (!dst)
        return TRUE;
    std::vector<uint32_t> copy;
    const uint32_t* src = nullptr;
    // When a bitmap is copied onto itself, the source is read from a snapshot. Otherwise
    // overlapping areas, as in scrolling, would read pixels already overwritten, and the bitmap
    // would have to be locked twice.
    if (same) {
        copy.assign(dst, dst + size_t(target->Width()) * size_t(target->Height()));
        src = copy.data();
    } else {
        src = source->Lock(true);
    }
    int sw = source->Width(), sh = source->Height(), dw = target->Width(), dh = target->Height();
    int fromW = from.right - from.left, fromH = from.bottom - from.top;
    int toW = to.right - to.left, toH = to.bottom - to.top;
    // Empty or mirrored rectangles draw nothing; the check also keeps zero out of the divisions
    // below.
    if (src && fromW > 0 && fromH > 0 && toW > 0 && toH > 0) {
        // Software operations do not scale: row i of the source meets row i.
        int width = software ? fromW : toW, height = software ? fromH : toH;
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j) {
                int dx = to.left + j, dy = to.top + i;
                // Nearest-pixel scaling: going from 2 to 4 columns, j of 0, 1, 2, 3 reads source
                // columns 0, 0, 1, 1. The product is 64-bit so that large sizes do not overflow.
                int sx = from.left + (software ? j : int(int64_t(j) * fromW / toW));
                int sy = from.top + (software ? i : int(int64_t(i) * fromH / toH));
                // Checked per pixel because either rectangle may stick out of its bitmap; such
                // pixels are skipped without shifting the others.
                if (dx < 0 || dy < 0 || dx >= dw || dy >= dh || sx < 0 || sy < 0 || sx >= sw || sy >= sh)
                    continue;
                if (!clip.Contains(dx, dy))
                    continue;
                // Rows are stored without padding, so the index is the row times the bitmap's own
                // width plus the column.
                uint32_t s = src[size_t(sy) * size_t(sw) + size_t(sx)];
                uint32_t& d = dst[size_t(dy) * size_t(dw) + size_t(dx)];
                switch (rop) {
                case SRCAND: d = 0xFF000000u | (d & s); break;
                case SRCPAINT: d = 0xFF000000u | (d | s); break;
                case 0x00220326u: d = 0xFF000000u | (d & ~s); break;
                case ROP_MAKEMASK: d = (0xFF000000u | s) == key ? 0xFF000000u : 0xFFFFFFFFu; break;
                default: d = s; break;
                }
            }
    }
    // A snapshot was never locked, so the source is unlocked only when it is a separate bitmap
    // whose lock succeeded.
    if (!same && src)
        source->Unlock();
    target->Unlock();
    return TRUE;
}

// Both rectangles get the same width and height, so the stretching code in BitmapTransfer runs at
// 1:1.
BOOL BitBlt(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sx, int sy, DWORD rop)
{
    auto source = DC(sourceHandle);
    if (!source)
        return FALSE;
    return BitmapTransfer(handle, sourceHandle, source->bitmap, RECT{sx, sy, sx + width, sy + height},
                          RECT{x, y, x + width, y + height}, rop);
}

namespace {

// The game's ramp is on the display only while the game has the focus: the
// display's own ramp comes back on focus loss and at exit (a ramp is
// display-wide for every application).
struct GammaState {
    // Set once the display's own ramp has been captured in original. It must come before the first
    // change, or the game's ramp would be kept as the original.
    bool saved = false;
    GammaTable original{};
    // True once a ramp was accepted, whether or not it is on the display; applied tells whether it
    // is there now.
    bool requested = false;
    GammaTable wanted{};
    bool applied = false;
};
GammaState gGamma;

// Runs at exit and does nothing if focus loss has already restored the ramp.
void RestoreGammaAtExit()
{
    if (gGamma.applied && gGamma.saved)
        CDisplayManager::SetGammaTable(GetCurrentDisplay(), gGamma.original);
    gGamma.applied = false;
}

} // namespace

void Pellum_GammaFocusChanged(bool focused)
{
    // Nothing to swap until the game has set a ramp.
    if (!gGamma.requested || !gGamma.saved)
        return;
    // The applied flag makes repeated notices harmless, and it stays false if the display refuses
    // the ramp, so the next focus gain tries again.
    if (focused && !gGamma.applied)
        gGamma.applied = CDisplayManager::SetGammaTable(GetCurrentDisplay(), gGamma.wanted) == noErr;
    else if (!focused && gGamma.applied) {
        CDisplayManager::SetGammaTable(GetCurrentDisplay(), gGamma.original);
        gGamma.applied = false;
    }
}

BOOL GetDeviceGammaRamp(HDC, void* ramp)
{
    if (!ramp)
        return FALSE;
    GammaTable table{};
    // Once a ramp was set, that one is returned even while the display shows its own after focus
    // loss, so the caller reads back what it asked for.
    if (gGamma.requested)
        table = gGamma.wanted;
    else if (CDisplayManager::GetGammaTable(GetCurrentDisplay(), table) != noErr)
        return FALSE;
    auto* out = static_cast<WORD*>(ramp);
    for (int i = 0; i < 256; ++i) {
        // The caller's buffer must hold 768 words: 256 red, then 256 green, then 256 blue. The
        // conversion truncates, so a value may come back one lower than it was set.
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
        // The factor is 1/65535, which maps 0 to 0.0 and 65535 to 1.0.
        table.red[i] = in[i] * 1.5259022e-5f;
        table.green[i] = in[256 + i] * 1.5259022e-5f;
        table.blue[i] = in[512 + i] * 1.5259022e-5f;
    }
    CDisplayRef display = GetCurrentDisplay();
    // The original is captured a single time. A second capture could pick up the game's own ramp,
    // and the exit handler would be registered again. If the capture fails nothing is changed, as
    // the ramp could not be restored later.
    if (!gGamma.saved) {
        if (CDisplayManager::GetGammaTable(display, gGamma.original) != noErr)
            return FALSE;
        gGamma.saved = true;
        std::atexit(RestoreGammaAtExit);
    }
    // Without an active window the ramp is only remembered and the call still succeeds;
    // Pellum_GammaFocusChanged applies it on the next focus gain.
    if (CWindowManager::Get().active) {
        if (CDisplayManager::SetGammaTable(display, table) != noErr)
            return FALSE;
        gGamma.applied = true;
    }
    // Recorded only after the display accepted the ramp, so a failed call leaves the earlier
    // request in force.
    gGamma.requested = true;
    gGamma.wanted = table;
    return TRUE;
}

// ---- palettes, fonts, icons, cursors

CHPalette::~CHPalette() = default;
CHIcon::~CHIcon() = default;

// A missing palette or an index past its end gives opaque black. A found entry comes back as red,
// green, blue with a zero top byte, which PatBlt makes opaque afterwards.
COLORREF PaletteLookup(const CHPalette* palette, UInt32 index)
{
    if (!palette || index >= palette->entries.size())
        return 0xFF000000u;
    const PALETTEENTRY& e = palette->entries[index];
    return (COLORREF(e.peRed) << 16) | (COLORREF(e.peGreen) << 8) | e.peBlue;
}

// The top byte selects the meaning: 0x01 marks a palette index, so 0x01000005 is entry 5, and 0x02
// a direct colour whose marker is removed. Other values pass through unchanged, including the 0xFF
// of the stock brushes. Without a palette an index is returned as if it were a colour.
COLORREF ResolveColour(COLORREF colour, const CHPalette* palette)
{
    UInt32 top = colour >> 24;
    if (top == 0x01)
        return palette ? PaletteLookup(palette, colour & 0xFFFF) : (colour & 0xFFFFFF);
    if (top == 0x02)
        return colour & 0xFFFFFF;
    return colour;
}

CHPalette* DeviceContextPalette(HDC handle)
{
    auto dc = DC(handle);
    if (!dc)
        return nullptr;
    THandleRef<CHPalette> palette(dc->palette, kHandlePalette);
    return palette.Get();
}

CHFont::CHFont(const LOGFONTW& font) : CHObject(kHandleFont, CString()), logFont(font)
{
    themeFont = font.lfHeight == 0 && font.lfWidth == 0;
    if (font.lfFaceName[0] == 0)
        family = 1;
    // Scales the height by 4/3 and ignores its sign, so both 12 and -12 give 16. A height of 0
    // selects the default of 14.
    size = font.lfHeight ? int(std::abs(font.lfHeight) * 1.3333334f) : 14;
    style = font.lfItalic ? 2 : 0;
}

CHFont::~CHFont() = default;

HANDLE CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                   DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    f.lfItalic = BYTE(italic);
    f.lfUnderline = BYTE(underline);
    f.lfStrikeOut = BYTE(strikeOut);
    f.lfCharSet = BYTE(charSet);
    f.lfOutPrecision = BYTE(outPrecision);
    f.lfClipPrecision = BYTE(clipPrecision);
    f.lfQuality = BYTE(quality);
    f.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (face) {
        CString name(face);
        // At most 31 units are copied; the structure was zeroed, so a longer name is cut and still
        // ends in a zero.
        UInt32 n = std::min<UInt32>(name.GetLength(), 31);
        const UniChar* units = name.GetUTF16();
        for (UInt32 i = 0; i < n; ++i)
            f.lfFaceName[i] = WCHAR(units[i]);
    }
    return (new CHFont(f))->GetHandle();
}

namespace {
// A plain pointer without a reference, which is why the destructor and Load must clear it before
// the cursor behind it goes away.
CHCursor* gCurrentCursor = nullptr;
}

CHCursor::CHCursor() : CHObject(kHandleCursor, CString()) {}

// Loads at once for a numeric id; a named resource is left without an SDL cursor and shows as the
// default one.
CHCursor::CHCursor(const CWinResourceID& resource) : CHObject(kHandleCursor, CString()), id(resource)
{
    if (id.IsNumber())
        Load();
}

CHCursor::~CHCursor()
{
    // The default cursor is shown first, so SDL does not keep displaying one that is about to be
    // freed. SDL is called only while its video part is running, since this may happen after
    // shutdown.
    if (gCurrentCursor == this) {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
        gCurrentCursor = nullptr;
    }
    if (cursor)
        SDL_FreeCursor(cursor);
}

// Replaces the SDL cursor with the one for the current id. If this cursor was showing, it stops
// being current, so the next SetCursor applies the new shape and does not return early as for an
// unchanged one.
bool CHCursor::Load()
{
    if (gCurrentCursor == this) {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
        gCurrentCursor = nullptr;
    }
    if (cursor) {
        SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    systemCursor = -1;
    switch (id.GetNumber() & 0xFFFF) {
    // These ids succeed without an SDL cursor of their own; SetCursor then shows SDL's default.
    case 32512: case 32516: case 32641: case 32648: case 0: return true;
    case 32513: systemCursor = SDL_SYSTEM_CURSOR_IBEAM; break;
    case 32515: systemCursor = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case 32514: case 32650: systemCursor = SDL_SYSTEM_CURSOR_WAIT; break;
    case 32640: case 32642: case 32643: case 32644: case 32645: case 32646:
        systemCursor = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    default: return false; // no cursor resources exist here
    }
    // Before video is initialised the shape is only noted in systemCursor; cursor stays null and
    // the default is shown until Load runs again.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        cursor = SDL_CreateSystemCursor(SDL_SystemCursor(systemCursor));
    return true;
}

// Returns the previously current handle, or null if there was none. A null argument goes back to
// the default cursor, while a handle that is not a cursor changes nothing.
HANDLE SetCursor(HANDLE handle)
{
    HANDLE previous = gCurrentCursor ? gCurrentCursor->GetHandle() : nullptr;
    if (!handle) {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetCursor(SDL_GetDefaultCursor());
        gCurrentCursor = nullptr;
        return previous;
    }
    THandleRef<CHCursor> cursor(handle, kHandleCursor);
    if (!cursor || cursor.Get() == gCurrentCursor)
        return previous;
    // The current cursor is recorded even when SDL video is not running, so later calls still
    // return the right previous handle.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetCursor(cursor->cursor ? cursor->cursor : SDL_GetDefaultCursor());
    gCurrentCursor = cursor.Get();
    return previous;
}
