// Text laid out in boxes: lines by explicit breaks, by an even split at
// break points near equal character counts, or filled word by word; the
// line-break searches and the in-place word wrap.

#include "gameapi/gui/GUITextPrint.h"

#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

bool IsAscii(const char* text, int32_t at)
{
    return uint8_t(text[at]) < 0x80;
}

bool Japanese()
{
    return RyLangGetCurrent() == 0;
}

// A space before !, ?, ; or : does not break, so in "Quoi ?" the mark stays with its word. The
// byte after `at` is read in any case, so `at` must lie before the terminating zero.
bool SpaceBreaks(const char* text, int32_t at)
{
    const char next = text[at + 1];
    return text[at] == ' ' && next != '!' && next != '?' && next != ';' && next != ':';
}

// In a run of dots only the last one counts, which keeps "..." whole.
bool IsBreakNear(const char* text, int32_t at)
{
    const char c = text[at];
    return SpaceBreaks(text, at) || (c == '.' && text[at + 1] != '.') || c == ',' || c == '-';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Stricter than IsBreakNear about numbers, so "1.5" and "1,000" are not split, but it also breaks
// at an underscore.
bool IsBreakAfter(const char* text, int32_t at)
{
    const char c = text[at], next = text[at + 1];
    return SpaceBreaks(text, at) || (c == '.' && next != '.' && !IsDigit(next)) || (c == ',' && !IsDigit(next)) ||
           c == '-' || c == '_';
}

// Never between "~" and its code character.
int32_t Guard(const char* text, int32_t p)
{
    // p is on the second of two tildes: step back so that the pair stays together.
    if (p >= 1 && text[p] == '~' && text[p - 1] == '~')
        return p - 1;
    // p is on a code character: in "ab~Xcd" position 3 moves back to 2. With two tildes before p,
    // the second belongs to a pair and opens no code, so p stays.
    if (text[p] != '~' && p >= 2 && text[p - 1] == '~' && text[p - 2] != '~')
        return p - 1;
    return p;
}

// UTF-8 bytes after the first have the form 10xxxxxx. Stepping back over them takes offset 2 of a
// three-byte character to offset 0.
int32_t LeadOf(const char* text, int32_t p)
{
    while (p > 0 && (uint8_t(text[p]) & 0xC0) == 0x80)
        --p;
    return p;
}

// Stays where it is on the terminating zero, so repeated calls cannot leave the text.
int32_t NextChar(const char* text, int32_t p)
{
    if (!text[p])
        return p;
    ++p;
    while (text[p] && (uint8_t(text[p]) & 0xC0) == 0x80)
        ++p;
    return p;
}

int32_t PreviousChar(const char* text, int32_t p)
{
    return p > 0 ? LeadOf(text, p - 1) : 0;
}

bool IsBreakPair(const char* text, int32_t at)
{
    return text[at] == '\\' && text[at + 1] == 'n';
}

float Measure(RyQFnt* font, const char* text)
{
    uint16_t glyphs[kGUITextGlyphs];
    GUIText_ToGlyphs(text, glyphs, font);
    return RyQFontTextWidth(font, glyphs);
}

// Bytes [from, to] of the text into the line, cut to 511.
void CopyLine(char* line, const char* text, int32_t from, int32_t to)
{
    // Both ends are included; `to` before `from` gives an empty line, which callers use for empty
    // segments.
    int32_t n = to >= from ? to - from + 1 : 0;
    if (n > int32_t(kGUITextBytes) - 1)
        n = int32_t(kGUITextBytes) - 1;
    std::memcpy(line, text + from, size_t(n));
    line[n] = 0;
}

// Sets the shared scales to 1 for the length of a scope. The destructor runs at every return, the
// measure-only one included, and also clears the carry that printing several lines sets.
struct SavedScales {
    float h, v;
    SavedScales()
    {
        GUITextState& t = GUIText_State();
        h = t.horizontalScale, v = t.verticalScale;
        t.horizontalScale = t.verticalScale = 1.0f;
    }
    ~SavedScales()
    {
        GUITextState& t = GUIText_State();
        t.horizontalScale = h, t.verticalScale = v;
        t.carry = 0;
    }
};

} // namespace

// Searches outward from p one character at a time on both sides, up to 30 steps, and gives p
// itself when nothing is found. In "Press start now" position 7 finds the space at 5. From 8 the
// spaces at 5 and 11 are equally near, and the forward one wins because it is tested first.
int32_t GUIText_FindBreakNear(const char* text, int32_t p)
{
    const int32_t length = int32_t(std::strlen(text));
    if (p >= length)
        return length;
    p = LeadOf(text, p < 0 ? 0 : p);
    if (IsBreakNear(text, p))
        return p;
    const bool japanese = Japanese();
    const bool ascii = IsAscii(text, p);
    int32_t forward = p, backward = p;
    for (int step = 1; step <= 30; ++step) {
        // In Japanese, text outside ASCII gives up after ten steps and breaks at p.
        if (japanese && !ascii && step >= 11)
            return Guard(text, p);
        if (forward < length - 1)
            forward = NextChar(text, forward);
        if (backward > 0)
            backward = PreviousChar(text, backward);
        if (forward < length && IsBreakNear(text, forward))
            return forward;
        // In Japanese a change between ASCII and other characters is a break point as well.
        if (japanese && forward < length && IsAscii(text, forward) != ascii)
            return Guard(text, forward);
        if (IsBreakNear(text, backward))
            return backward;
        if (japanese && IsAscii(text, backward) != ascii)
            return Guard(text, backward + 1);
    }
    return Guard(text, p);
}

// Looks forward only. The result is the place of a separator, the start of a character, or the
// text's length when the end comes first.
int32_t GUIText_FindBreakAfter(const char* text, int32_t p)
{
    const int32_t length = int32_t(std::strlen(text));
    if (p >= length)
        return length;
    p = LeadOf(text, p < 0 ? 0 : p);
    if (IsBreakAfter(text, p))
        return p;
    const bool japanese = Japanese();
    const bool ascii = IsAscii(text, p);
    for (int step = 1;; ++step) {
        // At step 21 the search has moved 20 characters without a break and settles for where it
        // stands; Japanese text outside ASCII stops after 10.
        if (step == 21 || (japanese && step >= 11 && !ascii))
            return Guard(text, p);
        const int32_t next = NextChar(text, p);
        if (next >= length)
            return length;
        p = next;
        if (IsBreakAfter(text, p))
            return p;
        if (japanese && IsAscii(text, p) != ascii)
            return Guard(text, p);
    }
}

// Expands the markup, measures the text as one line and estimates a line count from that. The
// lines then come from explicit breaks, an even split or a word-by-word fill. If the widest line
// still exceeds the box, all lines are narrowed by the same factor, and then each is printed at
// its own height.
void GUIText_PrintBoxEx(const char* text, float x, float y, float z, float hsIn, float vsIn, float thirdScale,
                        uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, float boxWidth, int32_t maxLines,
                        GUITextBoxMetrics* metrics, bool measureOnly, uint8_t alpha, int32_t limit, char endCharacter,
                        bool keepAspect)
{
    GUITextState& t = GUIText_State();
    RyQFnt* font = GUIText_CurrentFont();
    // These returns leave metrics unwritten, so a caller that reads it must set it beforehand.
    if (limit == 0 || !font || !text || !text[0])
        return;
    const float hs = t.horizontalScale * hsIn, vs = t.verticalScale * vsIn;
    // Must come after hs and vs have taken in the shared scales, since it resets those to 1.
    SavedScales saved;
    x *= t.boxAspect;
    boxWidth *= t.boxAspect;
    // Written as a negation so that NaN also gets the default width.
    if (!(boxWidth > 0.0f))
        boxWidth = 1.5f;

    char expanded[kGUITextBytes];
    GUIText_ExpandMarkup(text, expanded);
    RyQFntSetDefault(font);
    RyQFntSetScale(font, hs, vs);
    const float total = Measure(font, expanded);
    const float h = RyQFntGetLineHeight(font);
    const int32_t length = int32_t(std::strlen(expanded));

    int32_t breaks = 0;
    for (int32_t i = 0; i + 1 < length; ++i)
        breaks += IsBreakPair(expanded, i);
    // `last` is the index of the last line, one less than the count. A total of 0.8 in a box of
    // 0.5 gives last = 1, two lines.
    int32_t last = int32_t(std::floor(total / boxWidth));
    if (last < 0)
        last = 0;
    // Adds a line when the average would fill more than nine tenths of the box, as uneven words
    // would then hardly fit. A total of 0.95 in 0.5 averages 0.475 over two lines, above 0.45, so
    // it gets three.
    if (total / float(last + 1) > 0.9f * boxWidth)
        ++last;
    bool truncated = false;
    if (maxLines >= 16)
        maxLines = kGUITextBoxLines;
    // A maxLines of 0 or less sets no limit here; the size of the line table still bounds the
    // count later.
    if (maxLines > 0 && last + 1 > maxLines) {
        last = maxLines - 1;
        truncated = true;
    }

    char lines[kGUITextBoxLines][kGUITextBytes];
    bool table = false;
    float widest = total;
    int32_t widestLine = 0;
    auto measureLines = [&] {
        widest = 0.0f;
        for (int32_t i = 0; i <= last; ++i) {
            const float w = Measure(font, lines[i]);
            if (w > widest)
                widest = w, widestLine = i;
        }
    };
    // Explicit breaks replace the estimate and maxLines: two pairs give last = 2, three lines.
    // Segments beyond the line table are left out.
    if (breaks > 0) {
        last = breaks < kGUITextBoxLines ? breaks : kGUITextBoxLines - 1;
        int32_t start = 0;
        for (int32_t i = 0; i <= last; ++i) {
            while (start < length && expanded[start] == ' ')
                ++start;
            int32_t end = start;
            while (end < length && !IsBreakPair(expanded, end))
                ++end;
            CopyLine(lines[i], expanded, start, end - 1);
            // Steps over both bytes of the pair. Past the end, start stays at length and the
            // remaining line is empty.
            start = end + 2 < length ? end + 2 : length;
        }
        table = true;
    } else if (last >= 1) {
        if (last >= kGUITextBoxLines)
            last = kGUITextBoxLines - 1;
        // Centred text is split evenly. So is text cut down by maxLines, because filling would
        // leave all the excess on the last line.
        if (!(flags & (GUITextAlign::kLeft | GUITextAlign::kRight)) || truncated) {
            // 40 characters on three lines give 13 each, so breaks are sought near characters 13
            // and 26. One line's end and the next line's start come from the same search and so
            // agree.
            const int32_t perLine = RyUtf8Length(expanded) / (last + 1);
            for (int32_t i = 0; i <= last; ++i) {
                int32_t start = i == 0 ? 0 : GUIText_FindBreakNear(expanded, RyUtf8Offset(expanded, i * perLine));
                int32_t end =
                    i == last ? length : GUIText_FindBreakNear(expanded, RyUtf8Offset(expanded, (i + 1) * perLine));
                // A break at a multi-byte character starts the next line: this
                // line ends before it rather than repeating it.
                const char c = expanded[end];
                if (c != ',' && c != '-' && c != '.' && end > 0)
                    --end;
                while (end > 0 && expanded[end] == ' ')
                    --end;
                // The line before may have ended on this same punctuation and kept it, so it is
                // skipped here rather than printed twice.
                while (start < length && (expanded[start] == ' ' || expanded[start] == '-' ||
                                          expanded[start] == '.' || expanded[start] == ','))
                    ++start;
                if (start < end)
                    CopyLine(lines[i], expanded, start, end);
                else
                    lines[i][0] = 0;
            }
        } else {
            // Holds the last byte used by the line before; -1 lets the first line start at 0.
            int32_t previousEnd = -1;
            char candidate[kGUITextBytes];
            for (int32_t i = 0; i <= last; ++i) {
                int32_t start = i == 0 ? 0 : previousEnd + 1;
                while (start < length && expanded[start] == ' ')
                    ++start;
                // The last line takes all that is left, even if too wide; the narrowing below
                // makes it fit.
                if (i == last || start >= length) {
                    CopyLine(lines[i], expanded, start, length - 1);
                    previousEnd = length;
                    continue;
                }
                // `fitted` is the last byte known to fit, and `e` is where the search for the next
                // break goes on.
                int32_t fitted = -1, e = start;
                for (;;) {
                    int32_t q = e + 1;
                    while (q < length && expanded[q] == ' ')
                        ++q;
                    if (q >= length) {
                        fitted = length - 1;
                        break;
                    }
                    int32_t c = GUIText_FindBreakAfter(expanded, q);
                    const char at = expanded[c];
                    // A comma, dash, dot or underscore stays at the end of its line. For other
                    // results the line ends one byte earlier.
                    if (at != ',' && at != '-' && at != '.' && at != '_')
                        --c;
                    while (c > start && expanded[c] == ' ')
                        --c;
                    if (c <= e)
                        c = q; // no progress: take the next byte
                    CopyLine(candidate, expanded, start, c);
                    // If even the first piece is too wide it is taken anyway, so that the line is
                    // not empty and the loop moves on.
                    if (Measure(font, candidate) >= boxWidth) {
                        if (fitted < 0)
                            fitted = c;
                        break;
                    }
                    fitted = e = c;
                }
                CopyLine(lines[i], expanded, start, fitted);
                previousEnd = fitted;
            }
        }
        table = true;
    }
    if (table) {
        measureLines();
        // A pair at the end of the text leaves an empty last line. Dropping it keeps that line out
        // of the height and the vertical alignment.
        if (last > 0 && !lines[last][0])
            --last;
    }

    t.lastBoxWidth = widest;
    float hsFinal = hs;
    if (widest > boxWidth) {
        // A total of 1.2 on one line in a box of 0.5 is drawn at 0.5 / 1.2, about 0.42 of its
        // horizontal scale.
        hsFinal = boxWidth / widest * hs;
        t.lastBoxWidth = boxWidth;
    }
    // The height shrinks by the same factor only when keepAspect asks for it.
    const float vsFinal = keepAspect ? hsFinal / hs * vs : vs;
    if (metrics) {
        RyQFntSetScale(font, hsFinal, vsFinal);
        metrics->x = x;
        metrics->y = y;
        metrics->width = table ? Measure(font, lines[widestLine]) : total;
        // The height is reported as a negative number: three lines of 0.05 give -0.15.
        metrics->height = -float(last + 1) * h;
    }
    t.carry = 0;
    if (measureOnly)
        return;
    if (last < 1) {
        const char* line = table ? lines[0] : expanded;
        GUIText_PrintEx(line, x, y, z, hsFinal, vsFinal, thirdScale, flags, red, green, blue, alpha, limit,
                        endCharacter);
        return;
    }
    for (int32_t i = 0; i <= last; ++i) {
        // With y = 0, h = 0.1 and three lines, top alignment gives 0, 0.1, 0.2, bottom gives -0.2,
        // -0.1, 0 and centring gives -0.1, 0, 0.1.
        float lineY;
        if (flags & GUITextAlign::kTop)
            lineY = y + float(i) * h;
        else if (flags & GUITextAlign::kBottom)
            lineY = y - float(last) * h + float(i) * h;
        else
            lineY = y - 0.5f * float(last) * h + float(i) * h;
        GUIText_PrintEx(lines[i], x, lineY, z, hsFinal, vsFinal, thirdScale, flags, red, green, blue, alpha, limit,
                        endCharacter);
        t.carry = 1;
        if (limit != -1) {
            char again[kGUITextBytes];
            GUIText_ExpandMarkup(lines[i], again);
            // Takes off the characters of this line: a limit of 10 after a line of 7 leaves 3.
            limit -= RyUtf8Length(again);
            // The clamp is needed because -1 means no limit: 3 left before a line of 4 would
            // otherwise free all the following lines.
            if (limit < 0)
                limit = 0;
        }
    }
}

void GUIText_PrintBox(const char* text, float x, float y, float z, float hs, float vs, float s3, uint32_t flags,
                      uint8_t red, uint8_t green, uint8_t blue, float boxWidth, int32_t maxLines,
                      GUITextBoxMetrics* metrics, bool measureOnly, uint8_t alpha, bool keepAspect)
{
    GUIText_PrintBoxEx(text, x, y, z, hs, vs, s3, flags, red, green, blue, boxWidth, maxLines, metrics, measureOnly,
                       alpha, -1, 0, keepAspect);
}

void GUIText_PrintBoxSimple(const char* text, float x, float y, float z, float hs, float vs, float s3, uint32_t flags,
                            uint8_t red, uint8_t green, uint8_t blue, float boxWidth, int32_t maxLines)
{
    GUIText_PrintBoxEx(text, x, y, z, hs, vs, s3, flags, red, green, blue, boxWidth, maxLines, nullptr, false, 128,
                       -1, 0, false);
}

// Wraps in place by overwriting bytes, so the text keeps its length and needs no larger buffer. It
// returns the number of lines, or -1 for a null text or a width that is not positive. In "aaa bbb
// ccc", if "aaa bbb" is too wide, the space at 3 becomes the newline and the next line starts at
// 4.
int32_t GUIText_WrapLines(char* text, float width)
{
    if (!text || !(width > 0.0f))
        return -1;
    RyQFnt* font = GUIText_CurrentFont();
    const int32_t length = int32_t(std::strlen(text));
    int32_t lines = 1, s = 0;
    float measured = 0.0f;
    int32_t lastWord = 0;
    char piece[kGUITextBytes], expanded[kGUITextBytes];
    for (;;) {
        int32_t wordStart = s, pos = s;
        bool endsText = false, endsPair = false;
        for (;;) {
            int32_t e = pos;
            while (e < length && !SpaceBreaks(text, e) && !IsBreakPair(text, e))
                ++e;
            // Measured from the start of the line, not of the word, so the width takes in the
            // spaces between.
            CopyLine(piece, text, s, e - 1);
            GUIText_ExpandMarkup(piece, expanded);
            // Without a font the width counts as 0, and only explicit pairs break the text.
            measured = font ? Measure(font, expanded) : 0.0f;
            lastWord = wordStart;
            pos = e;
            while (pos < length && text[pos] == ' ')
                ++pos;
            if (pos >= length) {
                endsText = true;
                break;
            }
            if (IsBreakPair(text, pos)) {
                endsPair = true;
                break;
            }
            if (measured >= width)
                break;
            wordStart = pos;
        }
        if (endsText)
            break;
        int32_t at;
        if (endsPair) {
            // The pair is two bytes and a newline is one, so the second becomes a space to keep
            // the length.
            text[pos + 1] = ' ';
            at = pos;
        } else if (wordStart > s) {
            at = wordStart - 1;
        } else {
            // A single word wider than the box is not cut; the break goes to the last space after
            // it.
            at = pos - 1;
        }
        text[at] = '\n';
        ++lines;
        s = at + 1;
    }
    // The loop ends at the text's end before acting on its last measurement, so a final word that
    // does not fit is moved to its own line here.
    if (measured >= width && lastWord > s) {
        text[lastWord - 1] = '\n';
        ++lines;
    }
    return lines;
}
