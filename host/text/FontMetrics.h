#pragma once

// Font metrics from the system's fonts (Pango over fontconfig).

namespace host::text {

struct FontMetrics {
    float xHeight;
    float ascender;
    float descender; // below the baseline: negative
    float leading;   // the gap between lines
};

// The metrics of the named font (a family name, optionally with a style:
// "DejaVu Sans Bold") at the size in points; false, with the output
// untouched, when the system has no font of that family.
bool GetFontMetrics(const char* fontName, float size, FontMetrics* out);

} // namespace host::text
