/*
 * Measures a path against kLongestPath and turns an overlong one into a reported failure.
 */
#include "files/path_too_long.h"

#include <cstring>

#include "core/errors.h"
#include "core/message_format.h"
#include "core/messages.h"
#include "files/path_joins.h"

namespace vask::engine {

bool RefusedAsTooLong(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length <= kLongestPath) return false;
  // The detail quotes just the first 160 characters; the message text is given the whole path.
  ReportFailureText(FormatMessageText(Message(vask::format::MessageId::FileError), path).c_str(),
                    "The path is longer than 255 characters (%u): %.160s...", static_cast<unsigned>(length), path);
  return true;
}

}  // namespace vask::engine
