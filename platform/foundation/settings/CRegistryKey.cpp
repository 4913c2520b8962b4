#include "platform/foundation/settings/CRegistryKey.h"

#include <iterator>

namespace {

// Case folding maps unit to unit, so names of other lengths never match.
bool SameName(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && a.EqualsNoCase(b);
}

// FNV-1a over the case-folded units: names equal ignoring case hash alike.
UInt64 FoldedHash(const CString& name)
{
    UInt64 hash = 14695981039346656037ull;
    if (name.IsEmpty())
        return hash;
    for (char16_t unit : name.GetCFString()->units) {
        hash ^= host::cf::FoldLower(unit);
        hash *= 1099511628211ull;
    }
    return hash;
}

template <typename Map, typename Index>
void BuildIndex(const Map& map, Index& index, bool& stale)
{
    if (!stale)
        return;
    index.clear();
    index.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        index.emplace(FoldedHash(it->first), it);
    stale = false;
}

// The first entry in map order whose name equals the name ignoring case.
template <typename Map, typename Index>
typename Map::const_iterator FindFolded(const Map& map, Index& index, bool& stale, const CString& name)
{
    BuildIndex(map, index, stale);
    auto range = index.equal_range(FoldedHash(name));
    auto found = map.end();
    for (auto it = range.first; it != range.second; ++it) {
        auto entry = it->second;
        if (SameName(entry->first, name) && (found == map.end() || entry->first < found->first))
            found = entry;
    }
    return found;
}

// Keeps a built index in step with one map change; a stale one is rebuilt later.
template <typename Index, typename Iterator>
void IndexAdd(Index& index, bool stale, Iterator entry)
{
    if (!stale)
        index.emplace(FoldedHash(entry->first), entry);
}

template <typename Index, typename Iterator>
void IndexRemove(Index& index, bool stale, Iterator entry)
{
    if (stale)
        return;
    auto range = index.equal_range(FoldedHash(entry->first));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == entry) {
            index.erase(it);
            return;
        }
}

} // namespace

CRegistryKey::CRegistryKey(CRegistryKey* parent, const CString& name) : fParent(parent), fName(name) {}

CRegistryKey::~CRegistryKey()
{
    // Children (each with its subtree) first, then the values.
    fSubKeyIndex.clear();
    fValueIndex.clear();
    while (!fSubKeys.empty())
        fSubKeys.erase(fSubKeys.begin());
    fValues.clear();
}

CRegistryKey* CRegistryKey::GetSubKeyAt(UInt32 index) const
{
    if (index >= fSubKeys.size())
        return nullptr;
    return std::next(fSubKeys.begin(), index)->second.get();
}

CString CRegistryKey::GetValueNameAt(UInt32 index) const
{
    if (index >= fValues.size())
        return CString();
    return std::next(fValues.begin(), index)->first;
}

UInt32 CRegistryKey::GetValueTypeAt(UInt32 index) const
{
    if (index >= fValues.size())
        return kRegistryTypeNone;
    return std::next(fValues.begin(), index)->second.GetType();
}

const UInt8* CRegistryKey::GetBinaryValueAt(UInt32 index, UInt32& size) const
{
    size = 0;
    if (index >= fValues.size())
        return nullptr;
    return std::next(fValues.begin(), index)->second.GetBinary(size);
}

CRegistryKey::KeyMap::const_iterator CRegistryKey::FindSubKeyEntry(const CString& name) const
{
    return FindFolded(fSubKeys, fSubKeyIndex, fSubKeyIndexStale, name);
}

const CRegistryKey::ValueMap::value_type* CRegistryKey::FindValueEntry(const CString& name) const
{
    auto it = FindFolded(fValues, fValueIndex, fValueIndexStale, name);
    return it == fValues.end() ? nullptr : &*it;
}

CRegistryKey* CRegistryKey::FindSubKey(const CString& name) const
{
    auto it = FindSubKeyEntry(name);
    return it == fSubKeys.end() ? nullptr : it->second.get();
}

CRegistryKey* CRegistryKey::FindKeyPath(const CString& path, UniChar separator) const
{
    const CRegistryKey* key = this;
    CString rest = path;
    const CString sep(separator);
    for (;;) {
        SInt32 at = -1;
        for (UInt32 i = 0; i < rest.GetLength(); ++i)
            if (rest.GetCharAt(i) == separator) {
                at = SInt32(i);
                break;
            }
        if (at < 0)
            return key->FindSubKey(rest);
        CRegistryKey* child = key->FindSubKey(rest.Left(UInt32(at)));
        CString tail(rest, UInt32(at) + 1);
        if (!child || tail.IsEmpty())
            return child;
        key = child;
        rest = tail;
    }
}

CRegistryKey* CRegistryKey::AddSubKey(const CString& name)
{
    auto it = fSubKeys.find(name);
    if (it != fSubKeys.end())
        return it->second.get();
    auto key = std::make_unique<CRegistryKey>(this, name);
    CRegistryKey* made = key.get();
    IndexAdd(fSubKeyIndex, fSubKeyIndexStale, fSubKeys.emplace(name, std::move(key)).first);
    return made;
}

void CRegistryKey::DeleteSubKey(const CString& name)
{
    auto it = FindSubKeyEntry(name);
    if (it != fSubKeys.end()) {
        IndexRemove(fSubKeyIndex, fSubKeyIndexStale, it);
        fSubKeys.erase(it);
    }
}

CRegistryKey* CRegistryKey::CopySubKey(const CRegistryKey& source)
{
    // Copy first: the source may lie inside the child it replaces.
    auto copy = std::make_unique<CRegistryKey>(this, source.fName);
    for (const auto& child : source.fSubKeys)
        copy->CopySubKey(*child.second);
    for (const auto& value : source.fValues)
        copy->fValues.emplace(value.first, value.second);
    copy->fValueIndexStale = true;
    DeleteSubKey(source.fName);
    CRegistryKey* made = copy.get();
    IndexAdd(fSubKeyIndex, fSubKeyIndexStale, fSubKeys.insert_or_assign(source.fName, std::move(copy)).first);
    return made;
}

void CRegistryKey::Merge(const CRegistryKey& source, bool overwrite)
{
    if (&source == this)
        return;
    for (const auto& child : source.fSubKeys) {
        if (CRegistryKey* mine = FindSubKey(child.first))
            mine->Merge(*child.second, overwrite);
        else
            CopySubKey(*child.second);
    }
    for (const auto& value : source.fValues)
        if (overwrite || !HasValue(value.first))
            SetValue(value.first, value.second);
}

bool CRegistryKey::FindValue(const CString& name, const CRegistryValue*& value) const
{
    const auto* entry = FindValueEntry(name);
    if (!entry)
        return false;
    value = &entry->second;
    return true;
}

UInt32 CRegistryKey::GetValueType(const CString& name) const
{
    const auto* entry = FindValueEntry(name);
    return entry ? entry->second.GetType() : kRegistryTypeNone;
}

bool CRegistryKey::GetBoolValue(const CString& name, bool defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeBool ? entry->second.GetBool() : defaultValue;
}

SInt32 CRegistryKey::GetDWORDValue(const CString& name, SInt32 defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeInteger ? entry->second.GetDWORD() : defaultValue;
}

double CRegistryKey::GetDoubleValue(const CString& name, double defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeDouble ? entry->second.GetDouble() : defaultValue;
}

CString CRegistryKey::GetStringValue(const CString& name, const CString& defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeString ? entry->second.GetString() : defaultValue;
}

const UInt8* CRegistryKey::GetBinaryValue(const CString& name, UInt32& size) const
{
    size = 0;
    const auto* entry = FindValueEntry(name);
    return entry ? entry->second.GetBinary(size) : nullptr;
}

void CRegistryKey::SetValue(const CString& name, const CRegistryValue& value)
{
    // Copy first: the value may be the entry being replaced.
    CRegistryValue copy(value);
    DeleteValue(name);
    auto [entry, added] = fValues.insert_or_assign(name, std::move(copy));
    if (added)
        IndexAdd(fValueIndex, fValueIndexStale, entry);
}

void CRegistryKey::PutValue(const CString& name, const CRegistryValue& value)
{
    auto [entry, added] = fValues.insert_or_assign(name, value);
    if (added)
        IndexAdd(fValueIndex, fValueIndexStale, entry);
}

void CRegistryKey::DeleteValue(const CString& name)
{
    auto it = FindFolded(fValues, fValueIndex, fValueIndexStale, name);
    if (it != fValues.end()) {
        IndexRemove(fValueIndex, fValueIndexStale, it);
        fValues.erase(it);
    }
}
