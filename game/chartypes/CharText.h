#pragma once

// Character text files before their keywords are read: the cleaning rule
// (comments out, separators to blanks) and the redirect scan.

#include <cstdint>

// In place: from ';', '#' or "//" to the end of the line becomes blanks (a
// single '/' stays); '=', ',' and '"' become blanks. A zero ends the text.
void Text_CleanChars(char* text, uint32_t length);
// The first line whose first word is "txt_file" names the file to read
// instead (its second word, under 64 characters, into name). 0: none; 1:
// that line ends the text; 2: another line follows it. The text is cleaned.
int32_t CharText_FindRedirect(const char* text, uint32_t length, char* name, uint32_t capacity);
