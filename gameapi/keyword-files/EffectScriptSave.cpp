/*
 * Writes the loaded effect definitions and beam definitions back out as keyword text. VfxData_Save
 * picks the target path, has KeepBackup copy an existing file, then opens the target and feeds a
 * Writer with the header, the definitions and the beams. The Writer gathers text in memory and
 * passes it to the file in large pieces, remembering whether a write fell short. That remembered
 * result decides what the save returns.
 */
#include "gameapi/keyword-files/EffectScript.h"

#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A threshold and not a limit: it is tested only between elements and beams, so the pending text
// may grow past it before it is written.
constexpr size_t kFlushBytes = 9216;

const char kHeader[] =
    "; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n"
    "; Particle \"name\"\tTrigger particle effect (Particle names are CASE SENSITIVE)\r\n"
    "; SFX \"name\"\t\tTrigger sound effect\r\n"
    "; Param\t\"name\" n\tSet global game parameter to n (it will blend smoothly during \"wait\" commands)\r\n"
    "; Move x y z\t\tMove origin of effect\r\n"
    "; Wait n\t\tDelay for n seconds\r\n"
    "\r\n";

// The text being written, handed to the file whenever enough is pending.
class Writer {
public:
    explicit Writer(uint32_t file) : file_(file) {}
    void Print(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        // Formatting takes two passes, one to measure and one to write. The first pass uses up the
        // list it is given, so it works on a copy.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            const size_t at = text_.size();
            // One byte more than the text, because vsnprintf also writes a terminating null. The
            // second resize drops it again, so the next piece follows directly.
            text_.resize(at + size_t(n) + 1);
            std::vsnprintf(text_.data() + at, size_t(n) + 1, format, args);
            text_.resize(at + size_t(n));
        }
        va_end(args);
    }
    void FlushIfFull()
    {
        if (text_.size() > kFlushBytes)
            Flush();
    }
    bool Flush()
    {
        // A short write clears ok_ for good. The text is dropped either way and later flushes
        // still try to write, so the last Flush reports on the whole file.
        if (!text_.empty() && RyFileWrite(file_, text_.data(), int32_t(text_.size())) != int32_t(text_.size()))
            ok_ = false;
        text_.clear();
        return ok_;
    }

private:
    uint32_t file_;
    std::string text_;
    bool ok_ = true;
};

// Passing a null pointer to a %s conversion is undefined, so an element without a name is written
// as an empty quoted string.
const char* OrEmpty(const char* s) { return s ? s : ""; }

// Each element becomes its start time, its matrix, its flags when not zero, and then one line for
// its kind. The start is measured from the beginning of the definition, not from the previous
// element, and rounded to two decimals: 1.256 is written as 1.26. An unknown kind gets no line of
// its own.
void WriteElement(Writer& w, const VfxElement& e)
{
    w.Print("\tWaitUntil\t%.02f\r\n", double(e.startTime));
    w.Print("\tMatrix\t\t");
    for (float f : e.matrix)
        w.Print("%.02f ", double(f));
    w.Print("\r\n");
    if (e.flags)
        w.Print("\tFlags\t%d\r\n", int(e.flags));
    const char* name = OrEmpty(VfxElement_GetName(&e));
    switch (e.kind) {
    case kEffectParticle:
        w.Print("\tParticle\t\"%s\"\t1\t%d\t%0.2f\r\n", name, e.second, double(e.value));
        break;
    case kEffectPart:
        // The value and the second number stand in the opposite order to the particle line above.
        w.Print("\tPART\t\"%s\"\t1\t%0.2f\t%d\r\n", name, double(e.value), e.second);
        break;
    case kEffectSound:
        w.Print("\tSfx\t\t\"%s\"\t%.02f\r\n", name, double(e.value));
        break;
    case kEffectScript:
        w.Print("\tVfx\t\t\"%s\"\t%d\r\n", name, e.reference);
        break;
    case kEffectSpecial:
        // Specials use the float side of the union that particles and parts read as an integer, so
        // the kind decides which member is valid.
        w.Print("\tSpecial\t\"%s\"\t%.02f %.02f %.02f %.02f", name, double(e.value), double(e.extra[0]),
                double(e.extra[1]), double(e.secondFloat));
        // The parameter block is optional. Without one the line ends after the four numbers; with
        // one, 20 floats, two integers and the flag as 0 or 1 follow on the same line.
        if (const VfxSpecialParams* p = e.params) {
            static const char* const kFormats[20] = {"%.02f", "%.02f", "%.01f", "%.01f", "%.01f", "%.01f", "%.01f",
                                                     "%.01f", "%.02f", "%.02f", "%.02f", "%.02f", "%.02f", "%.02f",
                                                     "%.02f", "%.02f", "%.02f", "%.02f", "%.02f", "%.02f"};
            for (int i = 0; i < 20; ++i) {
                w.Print(" ");
                w.Print(kFormats[i], double(p->values[i]));
            }
            w.Print(" %d %d %d\r\n", p->words[0], p->words[1], p->flag ? 1 : 0);
        } else {
            w.Print("\r\n");
        }
        break;
    case kEffectParam:
        w.Print("\tParam\t\t\"%s\"\t%.02f\r\n", name, double(e.value));
        break;
    case kEffectCallback:
        w.Print("\tCallback\t\t\"%s\"\t%.02f\r\n", name, double(e.value));
        break;
    default:
        break;
    }
}

void WriteBeam(Writer& w, const VfxBeamDef& b)
{
    // Missing names are written as None, the same word VfxBeamDef_Find matches against an unnamed
    // beam.
    auto name = [](const char* s) { return s ? s : "None"; };
    w.Print("BEAM_BEGIN\t%s\r\n", name(b.name));
    w.Print("\tBEAM_TYPE\t\t\t%d\r\n", b.type);
    const std::pair<const char*, float> floats[] = {
        {"BEAM_FADEOUT", b.fadeOut},
        {"BEAM_MAXSECTIONLENGTH", b.maxSectionLength},
        {"BEAM_MINSECTIONLENGTH", b.minSectionLength},
        {"BEAM_DEVIATION", b.deviation},
        {"BEAM_DEVIATIONCAP", b.deviationCap},
        {"BEAM_STARTWIDTH", b.startWidth},
        {"BEAM_ENDWIDTH", b.endWidth},
        {"BEAM_DRIFTTIMEMIN", b.driftTimeMin},
        {"BEAM_DRIFTTIMEMAX", b.driftTimeMax},
        {"BEAM_UNITSPERREPEATU", b.unitsPerRepeatU},
        {"BEAM_TEXTURESCROLLSPEED", b.textureScrollSpeed},
    };
    for (const auto& [keyword, value] : floats)
        w.Print("\t%s\t\t\t%f\r\n", keyword, double(value));
    w.Print("\tBEAM_MATERIALSPECIAL\t\t\t%s\r\n", name(b.materialSpecial));
    w.Print("\tBEAM_MATERIALSCENE\t\t\t%s\r\n", name(b.materialScene));
    // A second table, so that the two material lines land between the groups of floats.
    const std::pair<const char*, float> more[] = {
        {"BEAM_MINALPHA", b.minAlpha},
        {"BEAM_MAXALPHA", b.maxAlpha},
        {"BEAM_ALPHASEEKSPEED", b.alphaSeekSpeed},
        {"BEAM_SINEWAVELENGTH", b.sineWavelength},
        {"BEAM_SINEFREQUENCY", b.sineFrequency},
        {"BEAM_TRACELENGTH", b.traceLength},
    };
    for (const auto& [keyword, value] : more)
        w.Print("\t%s\t\t\t%f\r\n", keyword, double(value));
    // The colour is written byte by byte from the lowest up: 0x7F804020 becomes 32 64 128 127.
    w.Print("\tBEAM_COLOUR\t\t\t%d %d %d %d\r\n", int(b.colour & 0xFF), int((b.colour >> 8) & 0xFF),
            int((b.colour >> 16) & 0xFF), int(b.colour >> 24));
    w.Print("BEAM_END\r\n\r\n");
}

// The old file under "<path>.bak" (a copy: the file devices have no rename).
void KeepBackup(const char* path)
{
    const int64_t size = RyFilePathSize(path);
    // The upper bound of 1 GiB keeps the size within the int32_t that the file calls take. An
    // empty or larger file gets no backup, and the save still goes on.
    if (size <= 0 || size > (int64_t(1) << 30))
        return;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (RyFileLoad(path, bytes.data(), int32_t(size)) != int32_t(size))
        return;
    const std::string backup = std::string(path) + ".bak";
    if (const uint32_t f = RyFileOpen(backup.c_str(), 1)) {
        RyFileWrite(f, bytes.data(), int32_t(size));
        RyFileClose(f);
    }
}

} // namespace

int32_t VfxData_Save(const char* path)
{
    const VfxData* s = gEffectScripts;
    if (!s)
        return 0;
    const std::string target = path ? path : s->fileName;
    if (target.empty())
        return 0;
    // The copy has to be made before the target is opened for writing, while the old contents can
    // still be read.
    if (RyFilePathExists(target.c_str()))
        KeepBackup(target.c_str());
    const uint32_t file = RyFileOpen(target.c_str(), 1);
    if (!file)
        return 0;
    Writer w(file);
    w.Print("%s", kHeader);
    for (int16_t i = 0; s->scripts && i < s->scriptCount; ++i) {
        const VfxDef& d = s->scripts[i];
        w.Print("BEGIN\t%s\r\n", d.name);
        // A definition without commands still gets its BEGIN and END lines, so it keeps its place
        // in the file.
        for (int32_t k = 0; d.commands && k < d.commandCount; ++k) {
            WriteElement(w, d.commands[k]);
            w.FlushIfFull();
        }
        w.Print("END\r\n\r\n");
    }
    for (const EffectBeamType* b = s->beams ? s->beams->first : nullptr; b; b = b->next) {
        WriteBeam(w, *b);
        w.FlushIfFull();
    }
    // Writes what is still pending and must come before the close. The result is 1 only when no
    // write of the whole save fell short.
    const bool ok = w.Flush();
    RyFileClose(file);
    return ok ? 1 : 0;
}
