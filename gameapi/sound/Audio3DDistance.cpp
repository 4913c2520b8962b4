/*
 * Fills a falloff record from the remaining words of a configuration line, either in place or in a
 * record allocated first; reading moves the parser on, so the words are used up.
 */
#include "gameapi/sound/Audio3DDistance.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <new>

void Audio3DDistance_Parse(SfxFalloff* record, RyParser* parser)
{
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParReadWord(parser, word, sizeof word)) {
        if (RyStrICmp(word, "near") == 0) {
            record->nearDist = RyParGetFloat(parser);
        } else if (RyStrICmp(word, "far") == 0) {
            record->farDist = RyParGetFloat(parser);
        } else if (RyStrICmp(word, "falloff") == 0) {
            // The mode name overwrites the keyword in the same buffer. A missing or unknown name
            // leaves the mode as it was.
            if (!RyParReadWord(parser, word, sizeof word))
                break;
            if (RyStrICmp(word, "Linear") == 0)
                record->mode = kSfxFalloffLinear;
            else if (RyStrICmp(word, "invx2") == 0 || RyStrICmp(word, "inv_xsqr") == 0)
                record->mode = kSfxFalloffInverseSquare;
        }
    }
}

SfxFalloff* Audio3DDistance_Create(SfxFalloff** owner, RyParser* parser, int32_t ownerWord)
{
    void* memory = RyMemAlloc(0, sizeof(SfxFalloff), alignof(SfxFalloff), "3d distance");
    if (!memory)
        return nullptr;
    // Words absent from the line keep these zeros.
    auto* record = new (memory) SfxFalloff{0.0f, 0.0f, 0, ownerWord};
    if (owner)
        *owner = record;
    Audio3DDistance_Parse(record, parser);
    return record;
}
