// The command lines of the command interface: "@PJL SET " key " = " value,
// each ended by CR LF, read one at a time, searched by key and written in
// one normal form.  Texts are ANSI in the system code page; bytes are taken
// unsigned and compared byte by byte.
#pragma once

#include "platform/kernel/types.h"

struct TextBuffer;

// Every key and value buffer handed to the parser holds a token of at most
// 271 bytes and its NUL.
inline constexpr DWORD kExcTokenSize = 272;

// Reads the first line of text into key and value (kExcTokenSize bytes
// each): the bytes the line takes including its CR LF, 0 at the end of the
// text (nothing but blanks left) and for a null argument, -1 when the line
// does not follow the grammar or a token is longer than 271 bytes.
INT ExcParseCommandLine(const char* text, char* key, char* value);
// Skips blanks and copies one token (bytes other than blanks, line ends and
// NUL) with its NUL into destination (kExcTokenSize bytes): the position of
// the byte that ended the token, or null (destination empty) when the token
// does not fit.
const char* ExcCopyToken(char* destination, const char* source);
// Searches block line by line for the first line whose key equals key
// (case-sensitive) and leaves its value in value: the offset of that line.
// Without such a line value is empty and the result is the offset at which
// reading stopped (the end, or a line that does not parse).  A null value
// gives 0; a null block an empty value and 0.
INT ExcFindKeyInBlock(const char* block, const char* key, char* value);
// Appends "@PJL SET ", key, " = ", value and " \r\n".  0, or -1 when the
// buffer cannot grow (the buffer then keeps its former text).
INT ExcAppendSetLine(TextBuffer* buffer, const char* key, const char* value);
