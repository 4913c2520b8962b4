#pragma once

#include "platform/foundation/strings/CString.h"

#include <vector>

namespace host::cf {
class Bundle;
}

// String-list ids of the bundle's string tables.
enum : SInt32 {
    kStringsVersion = 1000,
    kStringsURLs = 1001,
    kStringsCriticalFiles = 1002,
    kStringsCriticalFilesLoc = 1003,
    kStringsGenericUI = 1004,
    kStringsLangInfo = 1005,
    kStringsGameUI = 1006,
    kStringsLangNames = 1007,
    kStringsStartup = 1008,
    kStringsOrvex = 1009,
    kStringsOrvexLang = 1010,
    kStringsDebug = 1011,
    kStringsLangNamesLoc = 1012,
    kStringsGame = 2004,
};

// The encoding of classic string resources and of Pascal strings made from
// looked-up text (Mac Roman until set). 1 also means the resources hold UTF-8.
CFStringEncoding GetResourceStringEncoding();
void SetResourceStringEncoding(CFStringEncoding encoding);

// The table a string-list id reads: its name from the table of ids, else the id in decimal.
CString GetStringTableName(SInt32 listId);

// The main bundle's localised table string keyed by the index in decimal;
// empty when absent.
CString GetBundleString(SInt32 listId, SInt32 index);
// The main bundle's localised string, placeholders filled in; empty when
// absent or when the entry reads "notfound".
CString GetLocalizedTableString(const CString& table, const CString& key);
// The bundle's (null: the main bundle's) localised string, or the default
// value; no placeholders are filled in.
CString CopyLocalizedString(const host::cf::Bundle* bundle, const CString& key, const CString& defaultValue,
                            const CString& table);

// The table string, else the 'STR#' resource string of that id and index.
CString GetIndexedString(SInt32 listId, SInt32 index);
// Sees every GetIndexedString lookup and its result, so that tests can list
// the texts the code asks for. Null removes it.
using IndexedStringObserver = void (*)(SInt32 listId, SInt32 index, const CString& text);
void SetIndexedStringObserver(IndexedStringObserver observer);
// The same as a Pascal string in the resource encoding: the table string,
// else 'STR#' along the current resource chain, else in the main bundle's
// resource file (the current file restored afterwards).
void GetIndexedPString(Str255 out, SInt32 listId, SInt32 index);
// The table string, else for an index below 1 the 'STR ' resource of the id,
// otherwise the 'STR#' string in the current resource chain only.
CString GetResourceString(SInt32 listId, SInt32 index);

// Table strings may name "<<placeholder>>" (wrap set) to have the value
// filled in, matched without regard to case. Entries are never removed.
void SetStringPlaceholder(const CString& placeholder, const CString& value, bool wrap);
// Every placeholder, one pass each, in the placeholders' order.
void FillStringPlaceholders(CString& text);

// The text in the encoding ('?' for what it cannot hold), cut to 31 or 255
// bytes, behind its length byte.
void CopyToStr31(const CString& text, Str31 out, CFStringEncoding encoding);
void CopyToStr255(const CString& text, Str255 out, CFStringEncoding encoding);
// The first four bytes of the text in the default encoding, padded with spaces.
OSType StringToOSType(const CString& text);

UInt32 UniCharLength(const UniChar* text);
UniChar* UniCharCopy(UniChar* destination, const UniChar* source, UInt32 capacity);

// "*" stands for one or more characters; there is no other wildcard. An
// empty pattern matches nothing. Runs in time proportional to the product
// of the lengths.
bool WildcardMatch(const CString& pattern, const CString& text, bool caseSensitive);
// Pieces between occurrences of a one-character separator (ignoring case);
// consecutive separators give empty pieces, a trailing one none.
std::vector<CString> SplitString(const CString& text, const CString& separator);
