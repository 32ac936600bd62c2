// Windows NT: whether the user may write a file that exists, before the engine works on it.
#pragma once

namespace vask::engine {

// True only when the check ran and denied the rights 0x1FF on `path`; a file without a readable
// security descriptor, or a system without the calls, is not denied. The impersonation is always
// reverted and the token closed.
bool AccessDenied(const char* path);

}  // namespace vask::engine
