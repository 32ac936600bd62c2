// Registering the queued self-registering components: at the normal end of a run and when f29
// asks for it.
#pragma once

namespace vask::engine {

// Registers every queued component in order, writing a Self-Register record for each (unless the
// log is closed or paused), and empties the queue. 32-bit components are registered by the
// registration program (support item 5) in a process of their own; any other file in this one
// through OLE2.DLL. The current directory is the same afterwards.
void RegisterQueuedComponents();

}  // namespace vask::engine
