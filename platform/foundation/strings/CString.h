#pragma once

#include "host/cf/CFString.h"

#include <string>
#include <type_traits>
#include <vector>

struct CData;

// The process-wide encoding of C strings: Mac Roman until start-up sets it.
CFStringEncoding GetDefaultStringEncoding();
void SetDefaultStringEncoding(CFStringEncoding encoding);

// The allocator every object the framework creates itself is made with.
CFAllocatorRef GetFrameworkAllocator();

// The framework's string: UTF-16 units in a private mutable string (null when
// empty), converted on demand. A pointer returned by a conversion points into
// the object and stays valid until the next conversion, any change or the
// object's end. Indexes and lengths count UTF-16 units. A CString belongs to
// one thread at a time; even conversions write into it.
class CString {
public:
    CString();
    CString(const CString& other);
    CString(CString&& other) noexcept;
    // With release set, the argument is released afterwards (when not null).
    CString(CFStringRef string, bool release);
    CString(const char* text, int length = -1, CFStringEncoding encoding = GetDefaultStringEncoding());
    CString(ConstStr255Param pascal, CFStringEncoding encoding = GetDefaultStringEncoding());
    CString(const UniChar* units, int length = -1);
    explicit CString(ConstHFSUniStr255Param name);
    CString(char byte, CFStringEncoding encoding);
    explicit CString(UniChar unit);
    explicit CString(int value);
    explicit CString(unsigned value);
    // Substring; a count of -1 (or one running past the end) ends at the end.
    CString(const CString& source, UInt32 start, UInt32 count = UInt32(-1));
    virtual ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;

    void SetCFString(CFStringRef string, bool release);
    void SetCString(const std::string& text, CFStringEncoding encoding);
    void SetFloat(double value);
    void SetUnsigned(UInt32 value);
    void SetInt(SInt32 value);

    // Queries. The held string, not retained; the constant empty string when empty.
    CFStringRef GetCFString() const;
    UInt32 GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    bool IsNotEmpty() const { return !IsEmpty(); }
    UniChar GetCharAt(UInt32 index) const;
    UniChar operator[](UInt32 index) const { return GetCharAt(index); }
    UInt32 Hash() const;

    // Three-way comparison of UTF-16 units in turn; an empty string is less
    // than any other.
    int Compare(const CString& other) const;
    int CompareNoCase(const CString& other) const;
    bool operator==(const CString& other) const { return Compare(other) == 0; }
    bool operator!=(const CString& other) const { return Compare(other) != 0; }
    bool operator<(const CString& other) const { return Compare(other) < 0; }
    bool EqualsNoCase(const CString& other) const { return CompareNoCase(other) == 0; }

    // Searches ignore case. A length below 1 searches to the end.
    bool FindRange(const CString& other, UInt32 start, SInt32 length, CFStringCompareFlags options, CFRange* found) const;
    SInt32 Find(const CString& other, UInt32 start = 0) const;
    // Backwards within the first end units; -1 (or past the length) means the whole string.
    SInt32 FindLast(const CString& other, SInt32 end = -1) const;
    bool Contains(const CString& other, bool ignoreCase = true) const;

    void Replace(UInt32 start, UInt32 length, const CString& replacement);
    // Replaces the first occurrence of find (ignoring case), if any.
    void Replace(const CString& find, const CString& replacement) { ReplaceFirst(find, replacement); }
    void ReplaceFirst(const CString& find, const CString& replacement);
    // While the replacement is shorter than find, repeats from the start until
    // no occurrence remains ("&amp;amp;" by "&" gives "&"); otherwise makes one
    // left-to-right pass, so it always ends.
    void ReplaceAll(const CString& find, const CString& replacement);
    void Insert(UInt32 index, const CString& other);
    CString& operator+=(const CString& other);
    void Clear();
    void DeleteLeft(UInt32 count);
    void DeleteRight(UInt32 count);
    CString Left(UInt32 count) const;
    CString Right(UInt32 count) const;
    void TrimLeft(UniChar unit);
    void TrimLeft(const CString& set);
    void TrimRight(UniChar unit);
    void TrimRight(const CString& set);
    void Trim(const CString& set);
    void MakeLower();
    void MakeUpper();
    CString ToLower() const;
    CString ToUpper() const;
    // Every element followed by the separator, the last separator removed.
    static CString Join(const std::vector<CString>& parts, const CString& separator);
    // The pieces between occurrences of the separator (ignoring case); empty
    // pieces are kept. An empty string gives no pieces.
    std::vector<CString> Split(const CString& separator) const;

    // Conversions out: zero-terminated bytes, '?' for unconvertible characters,
    // followed by four zero bytes.
    const char* GetCString(CFStringEncoding encoding) const;
    const char* GetUTF8() const { return GetCString(kCFStringEncodingUTF8); }
    const char* GetMacRoman() const { return GetCString(kCFStringEncodingMacRoman); }
    // UTF-16 in host byte order, no byte-order mark.
    const UniChar* GetUTF16() const { return reinterpret_cast<const UniChar*>(GetCString(kCFStringEncodingUnicode)); }
    const UniChar* GetUnicode() const;
    std::string GetStdString(CFStringEncoding encoding = GetDefaultStringEncoding()) const;
    UInt32 GetByteLength(CFStringEncoding encoding) const;
    // Converts into the buffer, at most size bytes, then up to four zero bytes
    // as far as the buffer allows: a text that fills the buffer exactly is not
    // terminated. Returns the bytes of text written.
    UInt32 CopyToBuffer(void* buffer, UInt32 size, CFStringEncoding encoding) const;
    UInt32 GetBytes(void* buffer, UInt32 size, CFStringEncoding encoding) const { return CopyToBuffer(buffer, size, encoding); }
    // Always terminated (when size is not 0): at most size - 1 bytes of text,
    // unconvertible characters left out.
    UInt32 CopyToBytes(char* buffer, UInt32 size, CFStringEncoding encoding) const;
    // At most capacity units; a zero unit follows when fewer were copied.
    UInt32 CopyToUnicodeBuffer(UniChar* buffer, UInt32 capacity) const;
    // Always terminated (when capacity is not 0): at most capacity - 1 units.
    UInt32 CopyToUnicode(UniChar* buffer, UInt32 capacity) const;
    // Length byte, then at most capacity bytes (63 by default, an FSSpec name)
    // of whole characters.
    void GetPascalString(StringPtr out, CFStringEncoding encoding, UInt32 capacity = 63) const;
    // Length and units; at most 255 units are kept.
    void GetHFSUniStr255(HFSUniStr255* out) const;
    SInt32 GetIntValue() const;
    UInt32 GetUIntValue() const { return UInt32(GetIntValue()); }
    double GetDoubleValue() const;
    // An optional leading '-' followed only by the digits 0 to 9.
    bool IsInteger() const;
    // The first four bytes in the default encoding, padded with blanks.
    OSType ToOSType() const;

    // Formatting replaces the whole text (the platform's rules, with "%@").
    void Format(const char* format, ...);
    // A reference cannot start a variable argument list, so a CString format
    // is handed on as the string object it holds.
    template <typename F, typename... Arguments>
        requires std::is_same_v<std::remove_cvref_t<F>, CString>
    void Format(const F& format, Arguments... arguments)
    {
        FormatCF(format.GetCFString(), arguments...);
    }
    void FormatCF(CFStringRef format, ...);
    void FormatUnicode(const UniChar* format, ...);
    void FormatV(const UniChar* format, size_t length, va_list arguments);

private:
    CFMutableStringRef Mutable();
    void Adopt(std::u16string&& units);

    CFMutableStringRef fString = nullptr;
    mutable CData* fUnicodeBuffer = nullptr;
    mutable CData* fByteBuffer = nullptr;
    alignas(16) mutable UInt8 fInline[256];
};

CString operator+(const CString& left, const CString& right);

// The five XML entities for '"', '&', '\'', '<' and '>'; nothing else changes.
CString EscapeXMLText(const CString& text);

// wcsncmp over n characters when n is not 0, else wcscmp.
int CompareWideStrings(const wchar_t* a, const wchar_t* b, size_t n);
