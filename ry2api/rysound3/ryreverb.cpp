/*
 * Fills the reverb record from the words of one line: each word is matched against the known keys,
 * and a match makes the parser read a float into that key's field.
 */
#include "ry2api/rysound3/ryreverb.h"

#include "ry2api/rycore/ryparse.h"

namespace {

uint8_t Upper(uint8_t c)
{
    return ((c >= 'a' && c <= 'z') || c >= 224) ? uint8_t(c - 32) : c;
}

bool SameKey(const char* word, const char* key)
{
    for (;; ++word, ++key) {
        // The terminators are compared as well, so "Gain" and "GainX" differ at the fifth
        // character.
        if (Upper(uint8_t(*word)) != Upper(uint8_t(*key))) return false;
        if (!*word) return true;
    }
}

} // namespace

int32_t RyReverbParse(RyGlobalReverb* r, RyParser* parser)
{
    int32_t result = 0;
    while ((result = RyParNextWord(parser)) != 0) {
        char word[RY_PAR_BUFFER_BYTES];
        RyParWordText(parser, word, sizeof word);
        float* field = nullptr;
        if (SameKey(word, "WetMix"))
            field = &r->wetMix;
        else if (SameKey(word, "Gain"))
            field = &r->gain;
        else if (SameKey(word, "Decay"))
            field = &r->decay;
        else if (SameKey(word, "Density"))
            field = &r->density;
        else if (SameKey(word, "RoomSize"))
            field = &r->roomSize;
        // A number is read only after a known key, so the value after an unknown key comes back as
        // the next word and is skipped too.
        if (field) *field = RyParGetFloat(parser);
    }
    return result;
}
