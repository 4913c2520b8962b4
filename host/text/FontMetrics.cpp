/*
 * Looks up a font by name through Pango and reports its vertical measures in points.
 * GetFontMetrics loads the closest font, accepts it only if its family is the one asked for, and
 * then combines Pango's ascent, descent and line height with an x-height from HarfBuzz. A single
 * font map is shared, and the lock is held for the entire lookup.
 */
#include "host/text/FontMetrics.h"

#include <hb-ot.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>
#include <strings.h>

#include <mutex>

namespace host::text {

namespace {

// One font map for the process; Pango's font maps are not shared between threads.
std::mutex gLock;
// Created on the first call and kept for the life of the process; callers must hold gLock.
PangoFontMap* FontMap()
{
    static PangoFontMap* map = pango_ft2_font_map_new();
    return map;
}

} // namespace

bool GetFontMetrics(const char* fontName, float size, FontMetrics* out)
{
    // The negated comparison also turns away a NaN size, which a plain size <= 0 would let
    // through.
    if (!fontName || !*fontName || !out || !(size > 0) || size > 10000)
        return false;
    std::lock_guard<std::mutex> guard(gLock);
    PangoFontMap* map = FontMap();
    if (!map)
        return false;
    PangoFontDescription* description = pango_font_description_from_string(fontName);
    if (!description)
        return false;
    // An absolute size is not scaled by screen resolution, so the results come out in the same
    // unit as size: 100 is passed as 102400.
    pango_font_description_set_absolute_size(description, double(size) * PANGO_SCALE);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFont* font = context ? pango_font_map_load_font(map, context, description) : nullptr;
    bool found = false;
    if (font) {
        // fontconfig always offers some font; only the asked-for family counts.
        PangoFontDescription* loaded = pango_font_describe(font);
        const char* wanted = pango_font_description_get_family(description);
        const char* family = loaded ? pango_font_description_get_family(loaded) : nullptr;
        // The comparison ignores case, so "dejavu sans" finds "DejaVu Sans". A substituted font
        // fails here and leaves the output untouched.
        found = wanted && family && strcasecmp(wanted, family) == 0;
        if (found) {
            PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
            const float ascent = float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
            const float descent = float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
            const float height = float(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
            float xHeightPoints = 0;
            // The HarfBuzz font belongs to the Pango font and is not released here.
            if (hb_font_t* hb = pango_font_get_hb_font(font)) {
                int xScale = 0, yScale = 0;
                hb_font_get_scale(hb, &xScale, &yScale);
                // The font's own figure, else the top of its "x"; positions
                // are in the font's scale, in which the em is yScale.
                hb_position_t xHeight = 0;
                hb_codepoint_t glyph = 0;
                hb_glyph_extents_t extents{};
                bool known = hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &xHeight) && xHeight > 0;
                if (!known && hb_font_get_nominal_glyph(hb, 'x', &glyph) &&
                    hb_font_get_glyph_extents(hb, glyph, &extents)) {
                    // The bearing of "x" is the height of its top above the baseline.
                    xHeight = extents.y_bearing;
                    known = true;
                }
                // With a scale of 102400 at size 100, a position of 56000 gives about 54.7 points.
                // With no known height the result stays 0.
                if (known && yScale > 0)
                    xHeightPoints = float(double(xHeight) * size / yScale);
            }
            out->xHeight = xHeightPoints;
            out->ascender = ascent;
            out->descender = -descent;
            // Ascent 90, descent 25 and height 120 leave 5. A line height that is unknown or too
            // small gives 0 rather than a negative gap.
            out->leading = height > ascent + descent ? height - ascent - descent : 0.0f;
            pango_font_metrics_unref(metrics);
        }
        if (loaded)
            pango_font_description_free(loaded);
        g_object_unref(font);
    }
    if (context)
        g_object_unref(context);
    pango_font_description_free(description);
    return found;
}

} // namespace host::text
