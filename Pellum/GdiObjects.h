#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/CHRegion.h"
#include "Pellum/WinUser.h"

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
BOOL GetDeviceGammaRamp(HDC dc, void* ramp);
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp);

// Used by the window code.
HDC CreateOwnedDC(CHWindow* window);
void DeviceContextIntersectClip(HDC dc, const CRegionShape& area);
RECT DeviceContextClipBox(HDC dc);
