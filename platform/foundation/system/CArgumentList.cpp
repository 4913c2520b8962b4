/*
 * Looks up, joins and fills a list of program arguments held as CString elements. The lookups scan
 * from the front and rely on GetAt giving an empty string past the end, so they need no bounds
 * checks of their own. One list is shared by the whole process and handed out by reference.
 */
#include "platform/foundation/system/CArgumentList.h"

#include "platform/foundation/system/ProcessName.h"

namespace {

// GetAt returns a reference, so the empty string it falls back on must outlive the call; a local
// object would leave it dangling.
const CString& EmptyString()
{
    static const CString empty;
    return empty;
}

} // namespace

const CString& CArgumentList::GetAt(UInt32 index) const
{
    return index < fItems.size() ? fItems[index] : EmptyString();
}

CArgumentList& GetCommandLineArguments()
{
    static CArgumentList list;
    return list;
}

bool HasArgument(const CArgumentList& list, const CString& option)
{
    for (UInt32 i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == option)
            return true;
    return false;
}

// An option in last place makes i + 1 equal the count, and GetAt then supplies the empty string.
CString GetArgumentValue(const CArgumentList& list, const CString& option)
{
    for (UInt32 i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == option)
            return list.GetAt(i + 1);
    return CString();
}

SInt32 GetArgumentNumber(const CArgumentList& list, const CString& option)
{
    CString value = GetArgumentValue(list, option);
    return value.IsEmpty() ? 0 : value.GetIntValue();
}

CString JoinArguments(const CArgumentList& list, UInt32 first, SInt32 count)
{
    UInt32 n;
    if (count < 0)
        n = first < list.GetCount() ? list.GetCount() - first : 0;
    else
        n = UInt32(count);
    CString result;
    static const CString space(" ");
    for (UInt32 i = 0; i < n; ++i) {
        if (i)
            result += space;
        result += list.GetAt(first + i);
    }
    return result;
}

void SetProgramName(CArgumentList& list, const CString& name)
{
    CString program = name;
    if (program.IsEmpty()) {
        // Bytes that are not valid UTF-8 decode to an empty string, which is the signal for the
        // second attempt below.
        std::string process = GetCurrentProcessName();
        // File names here are UTF-8; other bytes are read in the default encoding.
        program = CString(process.c_str(), int(process.size()), kCFStringEncodingUTF8);
        if (program.IsEmpty())
            program = CString(process.c_str(), int(process.size()), GetDefaultStringEncoding());
        program.ReplaceAll(CString(" "), CString("_"));
    }
    if (list.GetCount() == 0)
        list.Add(program);
    else
        list.SetAt(0, program);
}

void SplitArguments(CArgumentList& list, const CString& text)
{
    static const CString space(" ");
    UInt32 length = text.GetLength();
    UInt32 from = 0;
    while (from < length) {
        SInt32 at = text.Find(space, from);
        UInt32 end = at < 0 ? length : UInt32(at);
        // Neighbouring spaces give end equal to from, so no empty word is added. For "a  b" the
        // words start at 0 and 3.
        if (end > from)
            list.Add(CString(text, from, end - from));
        if (at < 0)
            break;
        from = end + 1;
    }
}
