#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/CHRegion.h"
#include "Pellum/WinUser.h"
#include "platform/foundation/system/CWinResource.h"

#include <vector>

class CHWindow;

// Colours are 0xAARRGGBB; top byte 0x01 a palette index, 0x02 PALETTERGB.
typedef DWORD COLORREF;

class CHBrush : public CHObject {
public:
    explicit CHBrush(COLORREF colour) : CHObject(kHandleBrush, CString()), colour(colour) {}
    ~CHBrush() override;
    COLORREF colour;
};

class CHPen : public CHObject {
public:
    CHPen(int style, int width, COLORREF colour)
        : CHObject(kHandlePen, CString()), style(style), width(width ? width : 1), colour(colour)
    {
    }
    ~CHPen() override;
    int style;
    int width;
    COLORREF colour;
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

class CHPalette : public CHObject {
public:
    CHPalette() : CHObject(kHandlePalette, CString()) {}
    ~CHPalette() override;
    std::vector<PALETTEENTRY> entries;
};
// 0xFF000000 beyond the entries, else 0x00RRGGBB.
COLORREF PaletteLookup(const CHPalette* palette, UInt32 index);
// A brush colour resolved against a palette (top byte 0x01 an index, 0x02 RGB).
COLORREF ResolveColour(COLORREF colour, const CHPalette* palette);

struct LOGFONTW {
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    WCHAR lfFaceName[32];
};

class CHFont : public CHObject {
public:
    explicit CHFont(const LOGFONTW& font);
    ~CHFont() override;
    LOGFONTW logFont;
    bool themeFont = false;
    UInt16 family = 65535;
    int size = 14;
    int style = 0;
};

class CHIcon : public CHObject {
public:
    CHIcon() : CHObject(kHandleIcon, CString()) {}
    ~CHIcon() override;
};

// A cursor: a standard system cursor by Windows id, or none (the arrow).
class CHCursor : public CHObject {
public:
    CHCursor();
    explicit CHCursor(const CWinResourceID& id);
    ~CHCursor() override;
    // Loads the system cursor the identifier names; true when it counts as loaded.
    bool Load();
    CWinResourceID id;
    int systemCursor = -1; // SDL system cursor, -1 the arrow
    struct SDL_Cursor* cursor = nullptr;
};
HANDLE SetCursor(HANDLE cursor);
HANDLE LoadCursorA(HINSTANCE instance, LPCSTR name);
HANDLE LoadCursorW(HINSTANCE instance, LPCWSTR name);
HANDLE LoadIconA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// The bitmap LoadImage makes of a BMP file's bytes (with or without its file
// header); null for anything malformed.
HANDLE BitmapFromFileData(const uint8_t* data, size_t size);
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HANDLE CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                   DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_LOADFROMFILE 0x10u
#define LR_DEFAULTSIZE 0x40u

// A device context: a window's (client or whole) or a memory one.
class CHDeviceContext : public CHObject {
public:
    explicit CHDeviceContext(CHWindow* window);
    ~CHDeviceContext() override;

    CHWindow* window = nullptr;
    bool client = true;
    CRegionShape ownClip;
    CRegionShape stateClip;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ palette = nullptr;
    HGDIOBJ region = nullptr;
    bool nullBrush = false;
    bool nullPen = false;
    COLORREF background = 0xFFFFFF;
    COLORREF text = 0;
};

#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PATCOPY 0x00F00021u
#define DCX_WINDOW 0x1u
#define DCX_PARENTCLIP 0x20u

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF colour);
HANDLE CreatePen(int style, int width, COLORREF colour);
HDC GetDCEx(HWND hWnd, HRGN clip, DWORD flags);
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int GetDeviceCaps(HDC dc, int index);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL InvertRect(HDC dc, const RECT* rect);
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u
#define PATINVERT 0x005A0049u
// The layer's own operation: a mask, black where the source shows the source
// context's background colour, white elsewhere.
#define ROP_MAKEMASK 17u
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// The transfer behind BitBlt and static bitmap controls: the source bitmap's
// rectangle onto the destination's, scaled for copies.
BOOL BitmapTransfer(HDC dc, HDC source, HANDLE sourceBitmap, const RECT& from, const RECT& to, DWORD rop);
BOOL GetDeviceGammaRamp(HDC dc, void* ramp);
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp);
// The game gained or lost the focus: its gamma ramp goes on or comes off.
void Pellum_GammaFocusChanged(bool focused);

// Used by the window code.
HDC CreateOwnedDC(CHWindow* window);
void DeviceContextIntersectClip(HDC dc, const CRegionShape& area);
RECT DeviceContextClipBox(HDC dc);
CHPalette* DeviceContextPalette(HDC dc);
