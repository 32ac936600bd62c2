// The portable rules of the registrations an installation hands to Windows: which file a font is
// registered by and under which key, the NUL-separated lists the ODBC installer takes, the request
// numbers of a data source, the flags given to the DirectX setup function and its directory, and the command line of
// the registration program. The engine makes the system calls; everything between is here.
// Portable: no OS calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vask::engine {

// ---- fonts (f10) ----
// On NT before version 4 a TrueType file is registered through a font resource file: `name` with
// ".FOT" for its last four characters when it is longer than four characters and ends in ".TTF"
// (any case); empty for any other name.
std::string FontResourceName(std::string_view name);
// The Fonts key under HKEY_LOCAL_MACHINE: the NT key except on the Windows 95 family.
std::string FontsKey(bool windows95Family);

// ---- ODBC (opcodes 25 and 26) ----
// Turns the 0x7F-separated text in `buffer` (NUL-terminated, `size` bytes) into a NUL-separated
// list ended by two NULs, in place. A text that fills the buffer loses its last character so that
// both NULs lie inside it. Returns the length of the list's text (0 for an empty list).
std::size_t MakeDoubleNulList(char* buffer, std::size_t size);
// The data source request: ODBC_ADD_SYS_DSN (4) for a system source through ODBCCP32.DLL, else
// ODBC_ADD_DSN (1). The retry after a refused add is this number + 1 (configure).
std::uint16_t DataSourceRequest(bool odbccp32, bool systemSource);

// ---- DirectX (f30) ----
// The flags of f30: field 1 with bit value 64 moved to 512, or field 4 when it is not empty and
// does not begin with '0' (signed decimal, as far as its digits go).
std::int32_t DirectXFlags(std::string_view field1, std::string_view field4);
// Whether the flags ask for anything: some bit outside 128 and the two highest.
inline bool DirectXWanted(std::int32_t flags) { return (static_cast<std::uint32_t>(flags) & 0x3FFFFF7Fu) != 0; }
// The directory of the setup library: up to its last backslash (a root keeps its backslash);
// empty when the path has none.
std::string DirectXDirectory(std::string_view library);

// ---- self-registration ----
// The registration program's command line: the program and the component, each in double quotes
// (a path with spaces stays one argument). Empty when either path holds a double quote, which no
// Windows path may, or the line would pass the limit of a command line.
std::string RegistrationCommandLine(std::string_view program, std::string_view component);
// The directory of a queued path, made current while it registers: up to its last backslash, a
// root ("C:\") keeping it; empty without one.
std::string QueueEntryDirectory(std::string_view path);

}  // namespace vask::engine
