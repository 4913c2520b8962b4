#pragma once

#include "platform/foundation/strings/CString.h"

#include <vector>

// An ordered list of arguments; element 0 is the program name once
// SetProgramName has run.
class CArgumentList {
public:
    void Clear() { fItems.clear(); }
    void Add(const CString& argument) { fItems.push_back(argument); }
    UInt32 GetCount() const { return UInt32(fItems.size()); }
    // The element, or a shared empty string when the index is not below the count.
    const CString& GetAt(UInt32 index) const;
    // Replaces an element; nothing when the index is not below the count.
    void SetAt(UInt32 index, const CString& argument)
    {
        if (index < fItems.size())
            fItems[index] = argument;
    }

private:
    std::vector<CString> fItems;
};

// The process-wide argument list.
CArgumentList& GetCommandLineArguments();

// Options match whole elements exactly, case-sensitively.
bool HasArgument(const CArgumentList& list, const CString& option);
// The element after the first one equal to the option; empty when the option
// is absent or last.
CString GetArgumentValue(const CArgumentList& list, const CString& option);
// GetArgumentValue read as a number (decimal, or hexadecimal where that reads 0).
SInt32 GetArgumentNumber(const CArgumentList& list, const CString& option);
// Count elements from first (-1: to the end) joined with single spaces;
// indices past the end contribute empty strings.
CString JoinArguments(const CArgumentList& list, UInt32 first, SInt32 count = -1);
// Element 0 becomes the name, or, when it is empty, the process's name with
// each space turned into "_" (appended when the list is empty).
void SetProgramName(CArgumentList& list, const CString& name);
// Appends the words of the text split at spaces; no quoting, no empty words.
void SplitArguments(CArgumentList& list, const CString& text);
