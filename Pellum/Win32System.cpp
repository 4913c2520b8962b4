/*
 * Answers a mixed set of Win32 system calls inside the process. Wide texts are interned in a
 * locked table, byte text is decoded to UTF-16, and system parameter queries get fixed replies or
 * the work area's bounds. Language codes map to LANGIDs through a constant table. IsJapaneseRegion
 * only returns a stored flag, false until SetJapaneseRegionFlag has read the resource.
 */
#include "Pellum/Win32System.h"

#include "Pellum/WorkArea.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/CMutex.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <new>
#include <string>

namespace {

const WCHAR kEmptyWide[1] = {0};

CMutex& WideTableLock()
{
    static CMutex lock(kMutexSpin, true);
    return lock;
}

// Keyed by a copy of the text, so a caller's string may go away.
std::map<std::wstring, const WCHAR*>& WideTable()
{
    // Allocated and never deleted, so the table is not torn down at exit while other static
    // objects may still use it.
    static auto* table = new std::map<std::wstring, const WCHAR*>();
    return *table;
}

struct LanguageRow {
    SInt32 code;
    LANGID id;
};

// Searched in this order; row 0 answers codes not in the table.
constexpr LanguageRow kLanguages[] = {
    {0, 0x0000}, {1, 0x0409}, {2, 0x0809}, {37, 0x000C}, {30, 0x000A},
    {26, 0x0007}, {55, 0x0010}, {85, 0x0013}, {93, 0x0016}, {57, 0x0011},
};

bool gJapaneseRegion = false;

} // namespace

// Equal texts give the same pointer, so callers may compare pointers. Copies are never freed; null
// and empty text share kEmptyWide.
const WCHAR* Pellum_WideStringId(const wchar_t* text)
{
    if (!text || !*text)
        return kEmptyWide;
    StMutexLock lock(&WideTableLock());
    auto& table = WideTable();
    const std::wstring key(text);
    const auto it = table.find(key);
    if (it != table.end())
        return it->second;
    const size_t length = std::wcslen(text);
    WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
    if (!copy)
        return kEmptyWide;
    for (size_t i = 0; i < length; ++i)
        copy[i] = WCHAR(std::uint32_t(text[i]) & 0xFFFF);
    copy[length] = 0;
    table.emplace(key, copy);
    return copy;
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int, LPWSTR buffer, int size)
{
    if (!text)
        return 0;
    // A size query counts the source bytes plus a terminator, without decoding.
    if (size == 0)
        return int(std::strlen(text) + 1);
    if (size < 0 || !buffer)
        return 0;
    const CString decoded(text, -1, GetDefaultStringEncoding());
    const UInt32 length = decoded.GetLength();
    const UniChar* units = decoded.GetUTF16();
    const UInt32 count = std::min<UInt32>(length, UInt32(size));
    for (UInt32 i = 0; i < count; ++i)
        buffer[i] = WCHAR(units[i]);
    // The terminator needs a spare unit and is not counted: "abc" with size 4 stores three units
    // and a zero, and returns 3.
    if (length < UInt32(size))
        buffer[length] = 0;
    return int(length);
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID data, UINT)
{
    switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
        if (data) {
            const BOOL off = FALSE;
            std::memcpy(data, &off, sizeof off);
        }
        return TRUE;
    case SPI_GETWORKAREA: {
        RECT bounds = {};
        GetWorkAreaBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
        if (data)
            std::memcpy(data, &bounds, sizeof bounds);
        return TRUE;
    }
    // Nothing outside the process is changed, and nothing is reported as on.
    case SPI_SETSCREENSAVEACTIVE:
    case SPI_GETFILTERKEYS:
    case SPI_SETFILTERKEYS:
    case SPI_GETTOGGLEKEYS:
    case SPI_SETTOGGLEKEYS:
    case SPI_GETSTICKYKEYS:
    case SPI_SETSTICKYKEYS:
        return TRUE;
    default:
        return FALSE;
    }
}

void DebugBreak()
{
    CDebugLog::GetInstance()->Log(nullptr, 0, "DebugBreak requested");
}

void OutputDebugStringA(LPCSTR) {}

void PellumEmptyCall() {}

// Code 2 gives 0x0809; an unlisted code such as 99 gets row 0's 0x0000.
LANGID LangIdFromLanguageCode(SInt32 languageCode)
{
    for (const LanguageRow& row : kLanguages)
        if (row.code == languageCode)
            return row.id;
    return kLanguages[0].id;
}

LANGID GetLangIDForLanguage(SInt32 languageCode)
{
    return LangIdFromLanguageCode(languageCode);
}

void SetJapaneseRegionFlag()
{
    // 'vers' 1: major, minor, stage, non-release, then the region code (big-endian).
    const auto resource = host::rsrc::GetResource(host::rsrc::MakeType("vers"), 1);
    // The size test comes first, so bytes 4 and 5 exist when read. Bytes 0x00 0x0E make 14 and set
    // the flag; a missing or short resource clears it.
    gJapaneseRegion = resource && resource->data.size() >= 6 &&
                      ((unsigned(resource->data[4]) << 8) | resource->data[5]) == 14;
}

bool IsJapaneseRegion()
{
    return gJapaneseRegion;
}

