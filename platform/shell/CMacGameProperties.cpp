// The base answers of the application's product properties.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayDebugCallback.h"

#include <cstdio>

namespace {

// A code is four characters packed into 32 bits, so a lookup compares integers, not text.
struct StringEntry {
    UInt32 code;
    const char* value;
};

// "fnfa", "updg" and "regk" have no row here because GetStringProperty derives them from other
// answers.
const StringEntry kBaseStrings[] = {
    {FourCharCodeOf("afan"), "AppFolder"},
    {FourCharCodeOf("cnam"), "Company Name"},
    {FourCharCodeOf("pnam"), "App Name"},
    {FourCharCodeOf("pcod"), "????"},
    {FourCharCodeOf("fnfe"), "Game Name Email"},
    {FourCharCodeOf("fnfu"), "Game Name URL"},
    {FourCharCodeOf("devn"), "Orvex Interactive"},
    {FourCharCodeOf("updb"), "https://updates.example.com/orvex/"},
};

struct IntEntry {
    UInt32 code;
    SInt32 value;
};

// A code without a row answers 0, so a default other than 0 needs one. "test", "texo" and "upda"
// are worked out in GetIntProperty and would not reach a row here.
const IntEntry kBaseInts[] = {
    {FourCharCodeOf("acst"), 1004},
    {FourCharCodeOf("appt"), SInt32(FourCharCodeOf("????"))},
    {FourCharCodeOf("doct"), SInt32(FourCharCodeOf("????"))},
    {FourCharCodeOf("dmdl"), 1},
    {FourCharCodeOf("dvby"), 90},
    {FourCharCodeOf("dvid"), 16},
    {FourCharCodeOf("dwnw"), 800},
    {FourCharCodeOf("dwnh"), 600},
    {FourCharCodeOf("erst"), 1000},
    {FourCharCodeOf("hmou"), 1},
    {FourCharCodeOf("isfs"), 1},
    {FourCharCodeOf("itun"), 1},
    {FourCharCodeOf("minv"), 0x400000},
    {FourCharCodeOf("recv"), 0x1000000},
    {FourCharCodeOf("spav"), 0x200000},
    {FourCharCodeOf("pbby"), 64},
    {FourCharCodeOf("rosx"), -1},
    {FourCharCodeOf("rprm"), 1},
    {FourCharCodeOf("rqtm"), 0x0300},
    {FourCharCodeOf("rtvr"), 0x400000},
    {FourCharCodeOf("sdis"), 1},
    {FourCharCodeOf("spst"), 1008},
    {FourCharCodeOf("stfe"), 7},
};

// Filled once, on the first request.
char gSetupKey[256];

} // namespace

// A linear search; null means the code has no row, and callers must expect it.
const char* CMacGame::GetBaseStringProperty(UInt32 code)
{
    for (const StringEntry& entry : kBaseStrings)
        if (entry.code == code)
            return entry.value;
    return nullptr;
}

SInt32 CMacGame::GetBaseIntProperty(UInt32 code)
{
    for (const IntEntry& entry : kBaseInts)
        if (entry.code == code)
            return entry.value;
    return 0;
}

const char* CMacGame::GetStringProperty(UInt32 code)
{
    // Derived answers go through the virtual query, so a subclass's own wins.
    if (code == FourCharCodeOf("fnfa") || code == FourCharCodeOf("updg"))
        return GetStringProperty(FourCharCodeOf("fnfu"));
    // The base names give "Software\Company Name\App Name\Setup". The first request fixes the key
    // for the process, whichever object makes it; names that change later have no effect. A key
    // longer than 255 characters is cut by snprintf.
    if (code == FourCharCodeOf("regk")) {
        if (gSetupKey[0] == 0) {
            const char* company = GetStringProperty(FourCharCodeOf("cnam"));
            const char* product = GetStringProperty(FourCharCodeOf("pnam"));
            std::snprintf(gSetupKey, sizeof gSetupKey, "Software\\%s\\%s\\Setup", company ? company : "",
                          product ? product : "");
        }
        return gSetupKey;
    }
    return GetBaseStringProperty(code);
}

// The computed codes are tested before the table and worked out again on each call, so "test"
// follows changes to the argument list.
SInt32 CMacGame::GetIntProperty(UInt32 code)
{
    if (code == FourCharCodeOf("test"))
        return HasArgument(GetCommandLineArguments(), CString("-showtestpanel")) ? 1 : 0;
    // InitLanguage takes -1 as "leave the default encoding alone" and passes other values on as a
    // CFStringEncoding.
    if (code == FourCharCodeOf("texo"))
        return CVersionInfo(0).region == 14 ? 1 : -1;
    if (code == FourCharCodeOf("upda"))
        return GetDeliveryType() == 2 ? 0 : 1;
    return GetBaseIntProperty(code);
}

// The pointer is cast to a common type, so a caller must cast it back to the real signature before
// calling it. Codes without a function give null.
CMacGame::FunctionProperty CMacGame::GetFunctionProperty(UInt32 code)
{
    if (code == FourCharCodeOf("dclb"))
        return reinterpret_cast<FunctionProperty>(&DisplayManagerDebugCallback);
    return nullptr;
}
