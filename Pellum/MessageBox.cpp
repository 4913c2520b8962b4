/*
 * Shows message boxes through SDL and answers queries for a few system metrics. MessageBoxA widens
 * its text and calls MessageBoxW, which shortens it and passes it to ShowAlert. ShowAlert returns
 * a button position from 1 to 3, and ButtonsFor turns that into the Windows result for the same
 * type. Without a real display the text is printed and the first button is taken, so callers are
 * not held up.
 */
#include "Pellum/CHWindow.h"
#include "Pellum/WinUser.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace {

struct ButtonSet {
    const char* texts[3]; // default, cancel, other; null: none
    int results[3];
};

const ButtonSet& ButtonsFor(UINT type)
{
    static const ButtonSet kOk{{"OK", nullptr, nullptr}, {IDOK, 0, 0}};
    // Indexed by the low four bits of the type, so the order matters; a value of 6 or more falls
    // back to the single OK button.
    static const ButtonSet kSets[6] = {
        kOk,
        {{"OK", "Cancel", nullptr}, {IDOK, IDCANCEL, 0}},
        {{"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE}},
        {{"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL}},
        {{"Yes", "No", nullptr}, {IDYES, IDNO, 0}},
        {{"Retry", "Cancel", nullptr}, {IDRETRY, IDCANCEL, 0}},
    };
    UINT set = type & 0x0F;
    return set < 6 ? kSets[set] : kOk;
}

// The alert: an SDL message box on a real display; headless, the text goes
// to stderr and the default button is taken.
int ShowAlert(const std::string& text, UINT type)
{
    const ButtonSet& set = ButtonsFor(type);
    const char* video = SDL_GetCurrentVideoDriver();
    // No driver name means SDL's video is not running, which counts as headless.
    bool headless = !video || std::string(video) == "offscreen" || std::string(video) == "dummy";
    if (!headless) {
        SDL_MessageBoxButtonData buttons[3];
        int count = 0;
        // The buttons go in backwards, the default one last. Each keeps its position plus one as
        // its id, so the result does not depend on this order or on gaps.
        for (int i = 2; i >= 0; --i)
            if (set.texts[i]) {
                UInt32 flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT
                               : i == 1 ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT
                                        : 0;
                buttons[count++] = SDL_MessageBoxButtonData{flags, i + 1, set.texts[i]};
            }
        // The whole icon field is compared, since the icon values share bits: MB_ICONEXCLAMATION
        // contains the bit of MB_ICONHAND.
        UInt32 kind = (type & 0xF0) == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
                      : (type & 0xF0) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                            : SDL_MESSAGEBOX_INFORMATION;
        SDL_MessageBoxData data{kind, nullptr, "", text.c_str(), count, buttons, nullptr};
        int item = 0;
        // If SDL cannot show the box, the headless path below answers instead.
        if (SDL_ShowMessageBox(&data, &item) == 0)
            return item;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

} // namespace

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    CString message(reinterpret_cast<const UniChar*>(text ? text : u""));
    if (message.GetLength() > 255)
        message = CString(message, 0, 255);
    int item = ShowAlert(message.GetUTF8(), type);
    // Any other number is no button of ours and would index outside results. For Yes/No, item 2
    // gives IDNO.
    if (item < 1 || item > 3)
        return 0;
    return ButtonsFor(type).results[item - 1];
}

int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    CString t(text ? text : ""), c(caption ? caption : "");
    std::u16string wt(reinterpret_cast<const char16_t*>(t.GetUTF16()), t.GetLength());
    std::u16string wc(reinterpret_cast<const char16_t*>(c.GetUTF16()), c.GetLength());
    return MessageBoxW(hWnd, wt.c_str(), wc.c_str(), type);
}

int GetSystemMetrics(int index)
{
    switch (index) {
    // There is one monitor, so the virtual screen and the screen are the same size.
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: {
        CHWindow* desktop = WindowFromHandle(GetDesktopWindow());
        if (!desktop)
            return 0;
        return (index == SM_CXSCREEN || index == SM_CXVIRTUALSCREEN) ? int(desktop->rect.width)
                                                                     : int(desktop->rect.height);
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 16;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}
