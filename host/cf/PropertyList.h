#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Property lists in their XML form ("<plist version="1.0">…"), read into
// plain values.
namespace host::cf {

class PlistValue {
public:
    enum class Type { Null, String, Integer, Real, Boolean, Date, Data, Array, Dictionary };
    using Entry = std::pair<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue MakeString(std::string text);
    static PlistValue MakeInteger(int64_t value);
    static PlistValue MakeReal(double value);
    static PlistValue MakeBoolean(bool value);
    // Seconds since 1 January 2001, 00:00 UTC.
    static PlistValue MakeDate(double seconds);
    static PlistValue MakeData(std::vector<uint8_t> bytes);
    static PlistValue MakeArray();
    static PlistValue MakeDictionary();

    Type GetType() const { return type_; }
    bool Is(Type type) const { return type_ == type; }

    // The value of its type; the neutral value (empty, 0, false) otherwise.
    const std::string& GetString() const;
    int64_t GetInteger() const;
    double GetReal() const;
    bool GetBoolean() const;
    double GetDate() const;
    const std::vector<uint8_t>& GetData() const;
    const std::vector<PlistValue>& GetArray() const;
    // Dictionary entries in document order, each key once.
    const std::vector<Entry>& GetEntries() const;

    // A dictionary's value for the key (matched exactly); null when absent.
    const PlistValue* Find(const std::string& key) const;
    // Sets a dictionary entry, replacing one of the same key.
    void Set(const std::string& key, PlistValue value);
    // Appends to an array.
    void Append(PlistValue value);

private:
    explicit PlistValue(Type type) : type_(type) {}

    Type type_ = Type::Null;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    std::vector<uint8_t> data_;
    std::vector<PlistValue> items_;
    std::vector<Entry> entries_;
};

// Parses an XML property list. On failure the output is left alone and the
// error (when asked for) says what was wrong.
bool ParsePropertyList(const void* bytes, size_t size, PlistValue& out, std::string* error = nullptr);
bool ReadPropertyListFile(const std::string& posixPath, PlistValue& out, std::string* error = nullptr);

} // namespace host::cf
