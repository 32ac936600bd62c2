// What the error path (core/errors.h) keeps of the last reported error; nothing else writes it.
#pragma once

#include "core/host_state.h"

namespace vask::engine {

struct ErrorState {
  // The text of the last reported error as the user saw it, in the installation's language (the
  // status file's variable 7), or why the run stopped.
  char lastErrorText[kPathBuffer] = {};
  // The English detail of that error (what failed and why, for deployment tools and the test
  // build); "" when the report gave none.
  char lastErrorDetail[kPathBuffer] = {};
};

}  // namespace vask::engine
