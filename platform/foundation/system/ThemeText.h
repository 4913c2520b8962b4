#pragma once

#include "platform/foundation/strings/CString.h"

// Text sizes in the theme's fonts, and font metrics, from the system's font
// service.

enum : UInt16 {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMenuTitleFont = 100,
    kThemeMenuItemFont = 101,
};

// The four metrics of the named font at the size, in points; all four 0 when
// the system has no such font.
void GetFontMetrics(const CString& fontName, float size, float* xHeight, float* ascender, float* descender,
                    float* leading);
// The text's width and height in the theme font; with wrap, the width given
// is the width the lines are broken to. The sizes pass through 16-bit whole
// numbers (fractions are cut); both 0 and false on failure.
bool MeasureThemeText(const CString& text, UInt16 themeFont, float* width, float* height, bool wrap);
// One line's width in the theme font; 0 on failure.
SInt32 GetThemeTextWidth(const CString& text, UInt16 themeFont);
inline bool GetThemeTextSize(const CString& text, UInt16 themeFont, float* width, float* height)
{
    return MeasureThemeText(text, themeFont, width, height, false);
}
