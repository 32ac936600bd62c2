// The Program Manager conversation (service and topic "PROGMAN") over the engine's DDE instance,
// the one the variable service runs on. Without a DDE instance or without Program Manager every
// call does nothing; no DDE failure is reported.
#pragma once

#include <cstddef>

namespace vask::engine {

// Opens the conversation (none when Program Manager does not answer); with the host's
// progman-topmost option the main window stays above other windows until CloseProgman.
void OpenProgman();
// Sends `command` (NUL-terminated, sent with its NUL) as an execute; the answer is ignored.
void SendProgmanCommand(const char* command);
// Ends the conversation and gives the main window back its z-order. Commands sent after it go
// nowhere until the next OpenProgman.
void CloseProgman();

// The group list, for a list control: the names Program Manager gives for the item "GROUPS"
// (separated by CR LF; GroupListNames in progman_rules.h splits them), asked in a conversation of
// its own, copied into `out` (`size` bytes: at most size - 1 of them, terminated). Empty when
// there is no DDE instance, no Program Manager or no answer within 5 seconds.
void ReadProgmanGroups(char* out, std::size_t size);

}  // namespace vask::engine
