#include "game/chartypes/CharText.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <vector>

void Text_CleanChars(char* text, uint32_t length)
{
    if (!text)
        return;
    bool comment = false;
    for (uint32_t i = 0; i < length && text[i]; ++i) {
        char& c = text[i];
        if (c == '\n' || c == '\r') {
            comment = false;
            continue;
        }
        if (!comment && (c == ';' || c == '#' || (c == '/' && i + 1 < length && text[i + 1] == '/')))
            comment = true;
        if (comment || c == '=' || c == ',' || c == '"')
            c = ' ';
    }
}

int32_t CharText_FindRedirect(const char* text, uint32_t length, char* name, uint32_t capacity)
{
    if (name && capacity)
        name[0] = 0;
    if (!text || length == 0)
        return 0;
    std::vector<char> copy(text, text + length);
    Text_CleanChars(copy.data(), length);
    RyParser* p = RyParOpenMem("redirect", copy.data(), length);
    if (!p)
        return 0;
    int32_t result = 0;
    while (RyParNextLine(p)) {
        const bool redirect = RyParNextWord(p) && RyStrICmp(p->wordPtr, "txt_file") == 0;
        if (result == 0) {
            if (!redirect)
                continue; // lines before the redirect are skipped
            if (!RyParNextWord(p) || std::strlen(p->wordPtr) >= 64 || !name || std::strlen(p->wordPtr) >= capacity)
                continue;
            std::strcpy(name, p->wordPtr);
            result = 1;
        } else if (!redirect) {
            result = 2; // a line of the character's own after the redirect
            break;
        }
    }
    RyParCloseFile(p);
    return result;
}
