/*
 * Lays text out with Pango and returns the size of its logical rectangle in points. The font map
 * is created once and used under one lock; each call builds and frees its own context, layout and
 * font description.
 */
#include "host/text/TextMeasure.h"

#include <pango/pangoft2.h>

#include <mutex>

namespace host::text {

namespace {

std::mutex gMeasureLock;

PangoFontMap* MeasureFontMap()
{
    static PangoFontMap* map = pango_ft2_font_map_new();
    return map;
}

} // namespace

bool MeasureText(const char* utf8, const char* fontName, float size, float wrapWidth, float* width, float* height)
{
    // Outputs are cleared before any check, so every failing path leaves 0, and either pointer may
    // be null.
    if (width != nullptr)
        *width = 0.0f;
    if (height != nullptr)
        *height = 0.0f;
    // The text must be zero-terminated and valid UTF-8. The negated comparison also refuses a NaN
    // size.
    if (utf8 == nullptr || fontName == nullptr || !(size > 0.0f) || size > 10000.0f ||
        !g_utf8_validate(utf8, -1, nullptr))
        return false;
    std::lock_guard<std::mutex> guard(gMeasureLock);
    PangoFontMap* map = MeasureFontMap();
    if (map == nullptr)
        return false;
    PangoContext* context = pango_font_map_create_context(map);
    if (context == nullptr)
        return false;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_from_string(fontName);
    pango_font_description_set_absolute_size(description, double(size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    if (wrapWidth > 0.0f) {
        pango_layout_set_width(layout, int(double(wrapWidth) * PANGO_SCALE));
        // Lines break only between words, so a single word wider than the wrap width still makes
        // the result wider than it.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    pango_layout_set_text(layout, utf8, -1);
    PangoRectangle logical{};
    // The logical rectangle includes the line spacing, so empty text still has the height of one
    // line.
    pango_layout_get_extents(layout, nullptr, &logical);
    if (width != nullptr)
        *width = float(logical.width) / PANGO_SCALE;
    if (height != nullptr)
        *height = float(logical.height) / PANGO_SCALE;
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    return true;
}

} // namespace host::text
