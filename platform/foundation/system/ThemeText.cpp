/*
 * Turns theme font numbers into a concrete font and size, and has the host's text functions do the
 * measuring. MeasureThemeText does the work for theme text and GetThemeTextWidth builds on it;
 * GetFontMetrics takes a font by name instead. Failures come back as zeros, and measured sizes are
 * cut to 16-bit whole numbers.
 */
#include "platform/foundation/system/ThemeText.h"

#include "host/text/FontMetrics.h"
#include "host/text/TextMeasure.h"

#include <cmath>

namespace {

struct ThemeFont {
    const char* name;
    float size;
};

// The theme's fonts on the system's sans-serif family.
ThemeFont ThemeFontOf(UInt16 themeFont)
{
    switch (themeFont) {
    case kThemeSmallSystemFont:
        return {"DejaVu Sans", 11.0f};
    case kThemeSmallEmphasizedSystemFont:
        return {"DejaVu Sans Bold", 11.0f};
    case kThemeViewsFont:
    case kThemeApplicationFont:
        return {"DejaVu Sans", 12.0f};
    case kThemeEmphasizedSystemFont:
        return {"DejaVu Sans Bold", 13.0f};
    case kThemeLabelFont:
        return {"DejaVu Sans", 10.0f};
    case kThemeMenuTitleFont:
    case kThemeMenuItemFont:
        return {"DejaVu Sans", 14.0f};
    // kThemeSystemFont and numbers without a case of their own end here.
    default:
        return {"DejaVu Sans", 13.0f};
    }
}

// Cuts toward zero, then limits to the signed 16-bit range: 12.9 becomes 12, -3.7 becomes -3 and
// 40000 becomes 32767.
float Through16Bits(float value)
{
    double whole = std::trunc(double(value));
    if (whole > 32767.0)
        whole = 32767.0;
    if (whole < -32768.0)
        whole = -32768.0;
    return float(whole);
}

} // namespace

void GetFontMetrics(const CString& fontName, float size, float* xHeight, float* ascender, float* descender,
                    float* leading)
{
    host::text::FontMetrics metrics{0.0f, 0.0f, 0.0f, 0.0f};
    // Clears the record again on failure, so that values filled in halfway cannot reach the
    // caller. Each output pointer may be null.
    if (!host::text::GetFontMetrics(fontName.GetUTF8(), size, &metrics))
        metrics = host::text::FontMetrics{0.0f, 0.0f, 0.0f, 0.0f};
    if (xHeight != nullptr)
        *xHeight = metrics.xHeight;
    if (ascender != nullptr)
        *ascender = metrics.ascender;
    if (descender != nullptr)
        *descender = metrics.descender;
    if (leading != nullptr)
        *leading = metrics.leading;
}

bool MeasureThemeText(const CString& text, UInt16 themeFont, float* width, float* height, bool wrap)
{
    const ThemeFont font = ThemeFontOf(themeFont);
    // With wrap, *width is input as well as output, so the caller must set it first, and it has to
    // be read here before the result overwrites it. Without wrap, or with a null width, 0 is
    // passed.
    const float wrapWidth = wrap && width != nullptr ? *width : 0.0f;
    float measuredWidth = 0.0f;
    float measuredHeight = 0.0f;
    bool measured = host::text::MeasureText(text.GetUTF8(), font.name, font.size, wrapWidth, &measuredWidth,
                                            &measuredHeight);
    if (width != nullptr)
        *width = measured ? Through16Bits(measuredWidth) : 0.0f;
    if (height != nullptr)
        *height = measured ? Through16Bits(measuredHeight) : 0.0f;
    return measured;
}

SInt32 GetThemeTextWidth(const CString& text, UInt16 themeFont)
{
    float width = 0.0f;
    float height = 0.0f;
    if (!MeasureThemeText(text, themeFont, &width, &height, false))
        return 0;
    // The width is already a whole number within 16 bits, so the conversion loses nothing.
    return SInt32(width);
}
