#pragma once

// The size text takes when laid out in a font (Pango over fontconfig).

namespace host::text {

// Width and height in points of UTF-8 text in the named font at the size;
// with a wrap width above 0 the text is broken into lines that fit it.
// False, with both outputs 0, when the text cannot be laid out.
bool MeasureText(const char* utf8, const char* fontName, float size, float wrapWidth, float* width, float* height);

} // namespace host::text
