// The entries of an Edit INI text: lines of the forms key=value, key= or key, separated by CR LF.
// Portable: no OS calls.
#pragma once

namespace vask::engine {

struct IniEntry {
  const char* key = "";
  const char* value = "";  // "" for key= and key: the key is deleted
};

// Takes the entry at `cursor` (inside a writable NUL-terminated text) and moves the cursor past it.
// The key runs up to the first '=', CR or the end; after '=' the value runs up to the next CR or
// the end (it may hold further '=' and bare LFs). Both are ended in place by a NUL where the '='
// and the CR stood, and every CR and LF after the line is skipped, so blank lines between entries
// are ignored. Nothing is trimmed. False, with the cursor left alone, once the text has ended.
bool NextIniEntry(char*& cursor, IniEntry& entry);

}  // namespace vask::engine
