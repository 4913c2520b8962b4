#include "platform/foundation/system/CFHolders.h"

#include "platform/foundation/strings/CData.h"

namespace {

// The key as a CoreFoundation string, released with the holder.
struct Key {
    explicit Key(const CString& key) : ref(CFStringCreateCopy(GetFrameworkAllocator(), key.GetCFString())) {}
    ~Key() { CFRelease(ref); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    CFStringRef ref;
};

// A number entry read exactly as the type; 0 when it is none or does not fit.
template <typename T>
T ReadNumber(CFTypeRef value, CFNumberType type)
{
    T result = 0;
    if (CFGetTypeID(value) == kCFTypeIDNumber && CFNumberGetValue(static_cast<CFNumberRef>(value), type, &result))
        return result;
    return 0;
}

} // namespace

// StCFRef

StCFRef::~StCFRef()
{
    if (fRef)
        CFRelease(fRef);
}

bool StCFRef::Set(CFTypeRef ref)
{
    fRef = ref;
    return ref != nullptr;
}

OSStatus StCFRef::LoadPropertyList(CFile& file)
{
    CData bytes;
    const OSErr err = file.ReadAll(bytes);
    if (err != noErr)
        return err;
    CFDataRef data = CFDataCreate(GetFrameworkAllocator(), static_cast<const UInt8*>(bytes.GetPtr()),
                                  CFIndex(bytes.GetSize()));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(GetFrameworkAllocator(), data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (!list)
        return paramErr;
    if (fRef)
        CFRelease(fRef);
    fRef = list;
    return noErr;
}

// CFDictionary

CFDictionary::CFDictionary(bool isMutable, const CFDictionaryKeyCallBacks* keyCallBacks,
                           const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (isMutable)
        fDictionary = CFDictionaryCreateMutable(GetFrameworkAllocator(), 0, keyCallBacks, valueCallBacks);
    else
        fDictionary = CFDictionaryCreate(GetFrameworkAllocator(), nullptr, nullptr, 0, keyCallBacks, valueCallBacks);
}

CFDictionary::~CFDictionary()
{
    if (fDictionary)
        CFRelease(fDictionary);
}

void CFDictionary::SetValue(const CString& key, CFTypeRef value)
{
    if (!fDictionary || !value)
        return;
    Key k(key);
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(fDictionary), k.ref, value);
}

CFTypeRef CFDictionary::GetValue(const CString& key) const
{
    if (!fDictionary)
        return nullptr;
    Key k(key);
    return static_cast<CFTypeRef>(CFDictionaryGetValue(fDictionary, k.ref));
}

void CFDictionary::SetString(const CString& key, const CString& value)
{
    CFStringRef string = CFStringCreateCopy(GetFrameworkAllocator(), value.GetCFString());
    SetValue(key, string);
    CFRelease(string);
}

void CFDictionary::SetInt(const CString& key, SInt32 value)
{
    CFNumberRef number = CFNumberCreate(GetFrameworkAllocator(), kCFNumberSInt32Type, &value);
    SetValue(key, number);
    CFRelease(number);
}

void CFDictionary::SetFloat(const CString& key, float value)
{
    CFNumberRef number = CFNumberCreate(GetFrameworkAllocator(), kCFNumberFloat32Type, &value);
    SetValue(key, number);
    CFRelease(number);
}

void CFDictionary::SetBool(const CString& key, bool value)
{
    SetValue(key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

void CFDictionary::SetDictionary(const CString& key, const CFDictionary& other, bool copy)
{
    if (!other.fDictionary)
        return;
    if (!copy) {
        SetValue(key, other.fDictionary);
        return;
    }
    CFDictionaryRef duplicate = CFDictionaryCreateCopy(GetFrameworkAllocator(), other.fDictionary);
    SetValue(key, duplicate);
    CFRelease(duplicate);
}

SInt32 CFDictionary::GetInt(const CString& key) const
{
    CFTypeRef value = GetValue(key);
    if (CFGetTypeID(value) == kCFTypeIDBoolean)
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    return ReadNumber<SInt32>(value, kCFNumberSInt32Type);
}

SInt16 CFDictionary::GetShort(const CString& key) const
{
    return ReadNumber<SInt16>(GetValue(key), kCFNumberSInt16Type);
}

bool CFDictionary::GetBool(const CString& key) const
{
    return GetInt(key) != 0;
}

CString CFDictionary::GetString(const CString& key) const
{
    CFTypeRef value = GetValue(key);
    if (CFGetTypeID(value) != kCFTypeIDString)
        return CString();
    return CString(static_cast<CFStringRef>(value), false);
}

bool CFDictionary::HasKey(const CString& key) const
{
    if (!fDictionary)
        return false;
    Key k(key);
    return CFDictionaryContainsKey(fDictionary, k.ref);
}

OSStatus CFDictionary::LoadFromFile(CFile& file)
{
    StCFRef loaded;
    const OSStatus err = loaded.LoadPropertyList(file);
    if (err != noErr)
        return err;
    if (CFGetTypeID(loaded.Get()) != kCFTypeIDDictionary)
        return paramErr;
    if (fDictionary)
        CFRelease(fDictionary);
    fDictionary = static_cast<CFDictionaryRef>(CFRetain(loaded.Get()));
    return noErr;
}

// CFArray

CFArray::CFArray(bool isMutable, const CFArrayCallBacks* callBacks)
{
    if (isMutable)
        fArray = CFArrayCreateMutable(GetFrameworkAllocator(), 0, callBacks);
    else
        fArray = CFArrayCreate(GetFrameworkAllocator(), nullptr, 0, callBacks);
}

CFArray::~CFArray()
{
    if (fArray)
        CFRelease(fArray);
}

void CFArray::AppendDictionary(const CFDictionary& dictionary, bool copy)
{
    if (!fArray || !dictionary.IsValid())
        return;
    if (!copy) {
        CFArrayAppendValue(const_cast<CFMutableArrayRef>(fArray), dictionary.Get());
        return;
    }
    CFDictionaryRef duplicate = CFDictionaryCreateCopy(GetFrameworkAllocator(), dictionary.Get());
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(fArray), duplicate);
    CFRelease(duplicate);
}
