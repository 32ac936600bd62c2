// What happens on the host's main window besides dialogs: the MCI_PLAY messages its child windows
// (the engine's video windows) are sent, and its children as they stand when it is destroyed.
#pragma once

#include "transcript.h"

namespace vask::testhost {

// Installs the hooks on the calling thread; events go to `transcript`.
bool StartWindowWatch(Transcript* transcript);
void StopWindowWatch();

}  // namespace vask::testhost
