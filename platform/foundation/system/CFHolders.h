#pragma once

#include "host/cf/CFCollections.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"

// Holds one CoreFoundation reference for a scope.
class StCFRef {
public:
    // Takes over the reference (null allowed) without retaining it.
    explicit StCFRef(CFTypeRef ref = nullptr) : fRef(ref) {}
    StCFRef(const StCFRef&) = delete;
    StCFRef& operator=(const StCFRef&) = delete;
    virtual ~StCFRef();

    CFTypeRef Get() const { return fRef; }
    // Takes over a reference; an earlier one is not released, so set only an
    // empty holder. True when the reference is not null.
    bool Set(CFTypeRef ref);
    // Reads the file as an XML property list (a DOCTYPE line is skipped); the
    // list replaces what was held. The read error, -50 when the bytes are no
    // property list (what was held stays), or 0.
    OSStatus LoadPropertyList(CFile& file);

private:
    CFTypeRef fRef;
};

// Owns a dictionary keyed by CString with typed entries.
class CFDictionary {
public:
    // A mutable dictionary, or an empty immutable one; the CoreFoundation
    // object callbacks unless others are given.
    explicit CFDictionary(bool isMutable = true, const CFDictionaryKeyCallBacks* keyCallBacks = &kCFTypeDictionaryKeyCallBacks,
                          const CFDictionaryValueCallBacks* valueCallBacks = &kCFTypeDictionaryValueCallBacks);
    CFDictionary(const CFDictionary&) = delete;
    CFDictionary& operator=(const CFDictionary&) = delete;
    virtual ~CFDictionary();

    bool IsValid() const { return fDictionary != nullptr; }
    CFDictionaryRef Get() const { return fDictionary; }

    void SetString(const CString& key, const CString& value);
    void SetInt(const CString& key, SInt32 value);
    void SetFloat(const CString& key, float value);
    void SetBool(const CString& key, bool value);
    // An immutable copy of the other's dictionary, or that dictionary itself.
    void SetDictionary(const CString& key, const CFDictionary& other, bool copy);

    // Numbers that do not convert exactly (and absent or non-number entries) read as 0.
    SInt32 GetInt(const CString& key) const;
    SInt16 GetShort(const CString& key) const;
    bool GetBool(const CString& key) const;
    // Empty when absent or not a string.
    CString GetString(const CString& key) const;
    bool HasKey(const CString& key) const;

    // The file's property list, which must be a dictionary (-50 otherwise).
    OSStatus LoadFromFile(CFile& file);

private:
    void SetValue(const CString& key, CFTypeRef value);
    CFTypeRef GetValue(const CString& key) const;

    CFDictionaryRef fDictionary = nullptr;
};

// Owns an array of dictionaries.
class CFArray {
public:
    explicit CFArray(bool isMutable = true, const CFArrayCallBacks* callBacks = &kCFTypeArrayCallBacks);
    CFArray(const CFArray&) = delete;
    CFArray& operator=(const CFArray&) = delete;
    virtual ~CFArray();

    bool IsValid() const { return fArray != nullptr; }
    CFArrayRef Get() const { return fArray; }
    // Appends an immutable copy (copy set) or the dictionary itself; nothing
    // when either side holds nothing.
    void AppendDictionary(const CFDictionary& dictionary, bool copy);

private:
    CFArrayRef fArray = nullptr;
};

// Has the image read the main bundle's resource of that name; true when the
// resource exists and the import answered 0. The image is any class with the
// media layer's ImportFromFile(file, read pixels, width, height, fit,
// rotation, depth).
template <class Image>
bool LoadBundleImage(const CString& name, Image& image)
{
    CFile file = GetBundleResource(name, CString(), CString());
    if (!file.IsFile())
        return false;
    return image.ImportFromFile(file, true, 0, 0, 0, 0, 0) == 0;
}
