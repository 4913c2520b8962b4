#pragma once

#include "platform/foundation/files/CFileMap.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <vector>

// A Windows resource identifier: a number (the integer form below 0x10000
// that MAKEINTRESOURCE makes) or a name.
class CWinResourceID {
public:
    CWinResourceID();
    CWinResourceID(const char16_t* id);  // wide: a number or a UTF-16 name
    CWinResourceID(const char* id);      // 8-bit: a number or a name in the default encoding
    CWinResourceID(const CWinResourceID& other);
    CWinResourceID& operator=(const CWinResourceID& other);
    virtual ~CWinResourceID();

    void Set(uintptr_t value, bool wide);
    void SetNumber(uint32_t number);
    void SetName(const CString& name);
    uint32_t GetNumber() const { return number_; }
    bool IsNumber() const { return name_.IsEmpty(); }
    bool IsName() const { return !IsNumber(); }
    const CString& GetNameString() const { return name_; }
    // Numbers by value, names without regard to case; never a number and a name.
    bool operator==(const CWinResourceID& other) const;
    bool operator!=(const CWinResourceID& other) const { return !(*this == other); }
    CString ToString() const;
    // As Win32 functions return it: a number's low 16 bits as the pointer
    // value, or the name's characters (valid while the identifier is unchanged).
    const void* GetWin32Pointer(bool wide) const;

private:
    CString name_;
    uint32_t number_ = 0;
};

// One resource of a resource file: identifiers and where its data lies.
class CWinResourceInfo {
public:
    CWinResourceInfo();
    CWinResourceInfo(const CWinResourceInfo& other);
    CWinResourceInfo& operator=(const CWinResourceInfo& other);
    virtual ~CWinResourceInfo();

    CWinResourceID GetType() const { return type_; }
    CWinResourceID GetName() const { return name_; }
    CWinResourceID GetLanguage() const { return language_; }
    void SetType(const CWinResourceID& id) { type_ = id; }
    void SetName(const CWinResourceID& id) { name_ = id; }
    void SetLanguage(const CWinResourceID& id) { language_ = id; }
    uint32_t GetOffset() const { return offset_; }
    void SetOffset(uint32_t offset) { offset_ = offset; }
    uint32_t GetSize() const { return size_; }
    void SetSize(uint32_t size) { size_ = size; }
    // False for an entry whose data lies in no section.
    bool HasData() const { return hasData_; }
    void SetHasData(bool hasData) { hasData_ = hasData; }

private:
    CWinResourceID type_;
    CWinResourceID name_;
    CWinResourceID language_;
    uint32_t offset_ = 0;
    uint32_t size_ = 0;
    bool hasData_ = true;
};

// The resources of a Windows PE file, read from a private mapping of it.
// Every header, directory, entry, name and data entry is checked against the
// mapping; a malformed file is refused.
class CWinResourceFile {
public:
    static constexpr OSErr kNotResourceFile = -206;
    static constexpr OSErr kImage64Bit = -1858;

    CWinResourceFile();
    virtual ~CWinResourceFile();
    CWinResourceFile(const CWinResourceFile&) = delete;
    CWinResourceFile& operator=(const CWinResourceFile&) = delete;

    OSErr Open(const CFile& file);
    // The first entry of that type and name, in directory order; the language
    // is not compared.
    bool FindResource(const CWinResourceID& type, const CWinResourceID& name, CWinResourceInfo& out) const;
    // The bytes in the mapping; null for an entry without data.
    const void* GetResourceData(const CWinResourceInfo& info) const;
    void Close();
    const std::vector<CWinResourceInfo>& GetResources() const { return resources_; }

    static CString GetTypeName(const CWinResourceID& type);

    // The walk over a file image already in memory (Open's second half).
    OSErr ReadResources(const uint8_t* image, uint64_t size);

private:
    CFileMap map_;
    const uint8_t* base_ = nullptr;
    uint64_t size_ = 0;
    std::vector<CWinResourceInfo> resources_;
};
