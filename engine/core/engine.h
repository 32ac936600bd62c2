// The one engine of the process, alive for the duration of VaskMain: one state per subsystem. The
// types are declared here in core/, below every subsystem, so that any folder may hold the
// aggregate; each state is changed only through the functions of the folder that owns it. A
// subsystem that needs state of its own adds one member here and its type beside this file.
#pragma once

#include "core/call_state.h"
#include "core/completion_state.h"
#include "core/dde_state.h"
#include "core/error_state.h"
#include "core/file_state.h"
#include "core/host_state.h"
#include "core/install_state.h"
#include "core/log_state.h"
#include "core/module_state.h"
#include "core/script_state.h"
#include "core/sysconfig_state.h"
#include "core/ui_state.h"
#include "core/variable_table.h"
#include "core/work_buffer.h"

namespace vask::engine {

struct Engine {
  HostState host;
  ScriptState script;
  UiState ui;
  ErrorState errors;
  VariableTable variables;
  WorkBuffer work;
  CallState calls;
  SysconfigState sysconfig;
  DdeState dde;
  FileLayerState files;
  InstallState install;
  LogState log;
  JournalState journal;
  ModuleState modules;
  CompletionState completion;
};

extern Engine g_engine;

}  // namespace vask::engine
