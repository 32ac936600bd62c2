// vaskdde.exe: a DDE client of the engine's variable service, for the tests.
//
//   vaskdde [options] request TOPIC [ITEM]     read a variable (CF_TEXT); the answer goes out exactly
//   vaskdde [options] execute TOPIC TEXT       set a variable: TEXT and its NUL are the command
//   vaskdde [options] poke TOPIC ITEM TEXT     poke TEXT (CF_TEXT) into ITEM
//   vaskdde [options] cancel [TOPIC]           execute on topic CANCEL (or TOPIC, in another case)
//
// Exit codes: 0 answered or acknowledged, 1 refused or failed, 2 usage, 3 no conversation.
#include <windows.h>
#include <ddeml.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe_logic.h"

namespace {

// Goes to stdout with exit code 0 for --help, and to stderr with exit code 2 through Usage() for
// bad arguments. The defaults quoted here repeat the initializers in Options, so change both
// together.
constexpr char kUsage[] =
    "usage: vaskdde [options] request TOPIC [ITEM]\n"
    "       vaskdde [options] execute TOPIC TEXT\n"
    "       vaskdde [options] poke TOPIC ITEM TEXT\n"
    "       vaskdde [options] cancel [TOPIC]\n"
    "options:\n"
    "  --service NAME   DDE service (default VaskInst)\n"
    "  --wait MS        keep trying to connect for MS milliseconds (default 10000)\n"
    "  --timeout MS     time allowed for the transaction (default 5000)\n"
    "  --out FILE       write a request's answer to FILE instead of stdout\n"
    "  --no-nul         send an execute or poke text without its terminating NUL\n"
    "  -e               TOPIC, ITEM and TEXT take the escapes \\\\ and \\xHH\n"
    "exit codes: 0 answered or acknowledged, 1 refused or failed, 2 usage, 3 no conversation\n";

// DdeInitializeA needs a callback, but the transactions here are synchronous and hand their result
// back as a return value, so nothing has to be handled in it.
HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

const char* ErrorName(UINT e) {
  switch (e) {
    case DMLERR_ADVACKTIMEOUT: return "DMLERR_ADVACKTIMEOUT";
    case DMLERR_BUSY: return "DMLERR_BUSY";
    case DMLERR_DATAACKTIMEOUT: return "DMLERR_DATAACKTIMEOUT";
    case DMLERR_DLL_NOT_INITIALIZED: return "DMLERR_DLL_NOT_INITIALIZED";
    case DMLERR_DLL_USAGE: return "DMLERR_DLL_USAGE";
    case DMLERR_EXECACKTIMEOUT: return "DMLERR_EXECACKTIMEOUT";
    case DMLERR_INVALIDPARAMETER: return "DMLERR_INVALIDPARAMETER";
    case DMLERR_LOW_MEMORY: return "DMLERR_LOW_MEMORY";
    case DMLERR_MEMORY_ERROR: return "DMLERR_MEMORY_ERROR";
    case DMLERR_NOTPROCESSED: return "DMLERR_NOTPROCESSED";
    case DMLERR_NO_CONV_ESTABLISHED: return "DMLERR_NO_CONV_ESTABLISHED";
    case DMLERR_POKEACKTIMEOUT: return "DMLERR_POKEACKTIMEOUT";
    case DMLERR_POSTMSG_FAILED: return "DMLERR_POSTMSG_FAILED";
    case DMLERR_REENTRANCY: return "DMLERR_REENTRANCY";
    case DMLERR_SERVER_DIED: return "DMLERR_SERVER_DIED";
    case DMLERR_SYS_ERROR: return "DMLERR_SYS_ERROR";
    case DMLERR_UNADVACKTIMEOUT: return "DMLERR_UNADVACKTIMEOUT";
    case DMLERR_UNFOUND_QUEUE_ID: return "DMLERR_UNFOUND_QUEUE_ID";
    case DMLERR_NO_ERROR: return "no error";
    default: return "unknown DDE error";
  }
}

// Filled by main before the Client is built; Client keeps a reference to it, not a copy.
struct Options {
  std::string service = "VaskInst";
  DWORD waitMs = 10000;
  DWORD timeoutMs = 5000;
  std::string out;
  bool nul = true;
  bool escapes = false;
};

// Accepts decimal text only if strtoul consumes all of it: "250" gives 250, while "250ms" stops at
// the 'm' and is refused. The empty string needs its own test, because there the end pointer also
// rests on a NUL. On failure out keeps its old value.
bool ParseMs(const char* text, DWORD& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (!*text || *end) return false;
  out = static_cast<DWORD>(v);
  return true;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Owns the DDEML instance, one conversation and the string handles. Init must succeed before
// Connect, and Connect before Transact, since each step uses the id or conversation the previous
// one stored.
class Client {
 public:
  explicit Client(const Options& o) : o_(o) {}
  // The conversation and the string handles belong to the instance, so they are released before
  // DdeUninitialize. The tests for zero let this run after a failed Init or Connect too.
  ~Client() {
    if (conv_) DdeDisconnect(conv_);
    for (HSZ h : handles_)
      if (h) DdeFreeStringHandle(id_, h);
    if (id_) DdeUninitialize(id_);
  }

  bool Init() {
    if (DdeInitializeA(&id_, Callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
      std::fputs("vaskdde: DdeInitializeA failed\n", stderr);
      return false;
    }
    return true;
  }

  // Remembers the handle so that the destructor frees it; callers must not free it themselves.
  // There are four slots, used in turn: a run takes two in Connect and at most one more for the
  // item. A fifth call would overwrite the first slot, and that handle would no longer be freed.
  HSZ String(const std::string& s) {
    HSZ h = DdeCreateStringHandleA(id_, s.c_str(), CP_WINANSI);
    handles_[count_++ % 4] = h;
    return h;
  }

  // Retries until the server answers or the wait is over: the engine registers its service
  // during start-up, which may still be running.
  bool Connect(const std::string& topic) {
    HSZ service = String(o_.service);
    HSZ t = String(topic);
    const DWORD start = GetTickCount();
    for (;;) {
      // The attempt comes before the time check, so a wait of 0 still tries once.
      conv_ = DdeConnect(id_, service, t, nullptr);
      if (conv_) return true;
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
      // gives 32 ms.
      if (GetTickCount() - start >= o_.waitMs) break;
      Sleep(100);
    }
    std::fprintf(stderr, "vaskdde: no conversation with %s on topic %s (%s)\n", o_.service.c_str(),
                 topic.c_str(), ErrorName(DdeGetLastError(id_)));
    return false;
  }

  // Blocks until the server answers or timeoutMs runs out, and returns null on failure. For a
  // request the result is a data handle the caller must free; for an execute or poke it is only a
  // nonzero success value and must not be freed.
  HDDEDATA Transact(const void* data, DWORD size, HSZ item, UINT format, UINT type) {
    DWORD result = 0;
    return DdeClientTransaction(static_cast<LPBYTE>(const_cast<void*>(data)), size, conv_, item, format, type,
                                o_.timeoutMs, &result);
  }

  // Call it straight after the failing step: DdeGetLastError reports the latest error and resets
  // it.
  void Failed(const char* what) {
    std::fprintf(stderr, "vaskdde: %s failed (%s)\n", what, ErrorName(DdeGetLastError(id_)));
  }

  DWORD id() const { return id_; }

 private:
  // The Options object must outlive the client; main declares it first, so it is destroyed last.
  const Options& o_;
  DWORD id_ = 0;
  HCONV conv_ = nullptr;
  HSZ handles_[4] = {};
  unsigned count_ = 0;
};

int WriteAnswer(const Options& o, const std::string& bytes) {
  if (o.out.empty()) {
    // In text mode the C runtime would turn each 0x0A byte into 0x0D 0x0A and change the answer.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  HANDLE f = CreateFileA(o.out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "vaskdde: cannot write %s (error %lu)\n", o.out.c_str(), GetLastError());
    return 1;
  }
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  // A short write counts as a failure as well.
  return ok && written == bytes.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  // Options end at the first argument without a leading dash, so a later TEXT such as "-5" is
  // taken as it stands.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (opt == "--no-nul") {
      o.nul = false;
      continue;
    }
    if (opt == "-e") {
      o.escapes = true;
      continue;
    }
    // Every option handled below takes a value.
    if (i + 1 >= argc) return Usage();
    const char* arg = argv[++i];
    if (opt == "--service") {
      o.service = arg;
    } else if (opt == "--wait") {
      if (!ParseMs(arg, o.waitMs)) return Usage();
    } else if (opt == "--timeout") {
      if (!ParseMs(arg, o.timeoutMs)) return Usage();
    } else if (opt == "--out") {
      o.out = arg;
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();
  const std::string command = argv[i++];
  const int rest = argc - i;
  // k counts from the first argument after the command. The matching test of rest must come first,
  // as it keeps argv[i + k] in range.
  auto arg = [&](int k) { return o.escapes ? vask::probe::Unescape(argv[i + k]) : std::string(argv[i + k]); };

  std::string topic, item, text;
  if (command == "request" && (rest == 1 || rest == 2)) {
    topic = arg(0);
    item = rest == 2 ? arg(1) : "VALUE";
  } else if (command == "execute" && rest == 2) {
    topic = arg(0);
    text = arg(1);
  } else if (command == "poke" && rest == 3) {
    topic = arg(0);
    item = arg(1);
    text = arg(2);
  } else if (command == "cancel" && rest <= 1) {
    topic = rest == 1 ? arg(0) : "CANCEL";
  } else {
    return Usage();
  }

  Client client(o);
  if (!client.Init()) return 1;
  if (!client.Connect(topic)) return 3;

  // "abc" is sent as 4 bytes, or as 3 with --no-nul; c_str() supplies the NUL being counted.
  const DWORD textSize = static_cast<DWORD>(text.size() + (o.nul ? 1 : 0));
  if (command == "request") {
    HDDEDATA data = client.Transact(nullptr, 0, client.String(item), CF_TEXT, XTYP_REQUEST);
    if (!data) {
      client.Failed("request");
      return 1;
    }
    // With a null buffer DdeGetData only returns the size; the second call copies the bytes, which
    // must happen before the handle is freed.
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
    DdeFreeDataHandle(data);
    return WriteAnswer(o, bytes);
  }
  if (command == "poke") {
    if (!client.Transact(text.c_str(), textSize, client.String(item), CF_TEXT, XTYP_POKE)) {
      client.Failed("poke");
      return 1;
    }
    return 0;
  }
  // execute and cancel: the command text is the value (an empty one for cancel).
  if (!client.Transact(text.c_str(), textSize, nullptr, 0, XTYP_EXECUTE)) {
    // A failed cancel is reported as "execute" too, since both share this path.
    client.Failed("execute");
    return 1;
  }
  return 0;
}
