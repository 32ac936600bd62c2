// Putting a finished file in the place of another without a moment in which neither exists: the
// installation's files and the edited copies of text files both go through it.
#pragma once

namespace vask::engine {

// `from` takes the place of `to` without a moment in which neither exists: in one step where the
// system can (Windows NT); otherwise the old file is moved aside and put back when the new one
// cannot take its place. False, with `to` as it was, when it could not be done.
// `mayExist` false: the destination was missing a moment ago, so a plain rename is tried first.
bool ReplaceInOneStep(const char* from, const char* to, bool mayExist = true);

}  // namespace vask::engine
