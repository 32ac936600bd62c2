// The MessageTable of the selected language, by the catalogue's ids (format/messages.h). The
// header parser (script/header.cpp) builds the table; these read it.
#pragma once

#include "vask/format/messages.h"

namespace vask::engine {

bool MessagesLoaded();
// Message `id` of the selected language; "" before the table exists.
const char* Message(vask::format::MessageId id);

}  // namespace vask::engine
