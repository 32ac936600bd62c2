/*
 * Finds the resource id of a live dialog by comparing it with the templates of its module. The raw
 * resources are parsed once per module into an id, a size and a set of control ids, and kept in a
 * cache. MatchDialogTemplate then collects the same set from the window's children and lets the
 * size decide between equal sets. A template that cannot be parsed is left out, so damage to one
 * does not stop the others from matching.
 */
#include "template_match.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace vask::testhost {
namespace {

// The control ids form a set on both sides of the comparison, so order and repeated ids, such as
// those of several labels, do not count.
struct TemplateInfo {
  int id;
  int cx, cy;  // dialog units
  std::set<std::uint16_t> controlIds;
};

// Bounds-checked reader over one resource.
class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  void align4() { pos_ = (pos_ + 3) & ~std::size_t(3); if (pos_ > n_) ok_ = false; }
  // Compares with the bytes that remain instead of adding k to the position, so a large k cannot
  // wrap around.
  void skip(std::size_t k) { if (k > n_ - pos_) ok_ = false; else pos_ += k; }
  // A sz_Or_Ord: 0x0000 (none), 0xFFFF + ordinal, or a NUL-terminated UTF-16 string.
  void szOrOrd() {
    std::uint16_t w = u16();
    if (!ok_ || w == 0) return;
    if (w == 0xFFFF) { u16(); return; }
    while (ok_ && u16() != 0) {}
  }

 private:
  // Reads k bytes, lowest first: 34 12 gives 0x1234. A read past the end clears ok_, and from then
  // on each read returns 0, so callers can read a run of fields and check ok() afterwards.
  std::uint32_t take(unsigned k) {
    if (!ok_ || k > n_ - pos_) { ok_ = false; return 0; }
    std::uint32_t v = 0;
    for (unsigned i = 0; i < k; ++i) v |= std::uint32_t(p_[pos_ + i]) << (8 * i);
    pos_ += k;
    return v;
  }
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

bool ParseTemplate(const std::uint8_t* data, std::size_t size, TemplateInfo& t) {
  Reader r(data, size);
  std::uint16_t first = r.u16(), signature = r.u16();
  // An extended template starts with version 1 and the mark 0xFFFF. In a plain one the same four
  // bytes are the style: words 0x0040 and 0x80C8 give 0x80C80040.
  const bool ex = first == 1 && signature == 0xFFFF;
  std::uint32_t style;
  if (ex) {
    r.u32();          // help id
    r.u32();          // extended style
    style = r.u32();
  } else {
    style = std::uint32_t(first) | (std::uint32_t(signature) << 16);
    r.u32();  // extended style
  }
  std::uint16_t count = r.u16();
  r.u16(); r.u16();  // x, y
  t.cx = static_cast<std::int16_t>(r.u16());
  t.cy = static_cast<std::int16_t>(r.u16());
  r.szOrOrd();  // menu
  r.szOrOrd();  // class
  r.szOrOrd();  // title
  if (style & (DS_SETFONT | DS_SHELLFONT)) {
    r.u16();  // point size
    if (ex) { r.u16(); r.u16(); }  // weight; italic and charset
    r.szOrOrd();  // face (a string; szOrOrd reads it the same way)
  }
  // The test of ok() stops a damaged resource at its first bad read, whatever count claims.
  for (int i = 0; i < count && r.ok(); ++i) {
    // Control entries start on 4-byte boundaries counted from the start of the resource; after a
    // title that ends at 45 the next entry is at 48.
    r.align4();
    std::uint32_t id;
    if (ex) {
      r.u32(); r.u32(); r.u32();      // help id, extended style, style
      r.skip(8);                      // x, y, cx, cy
      id = r.u32();
    } else {
      r.u32(); r.u32();               // style, extended style
      r.skip(8);
      id = r.u16();
    }
    r.szOrOrd();  // class
    r.szOrOrd();  // title
    std::uint16_t extra = r.u16();
    r.skip(extra);
    // Cut to 16 bits as MatchDialogTemplate does with live ids, so a label's 0xFFFFFFFF and 0xFFFF
    // compare equal.
    t.controlIds.insert(static_cast<std::uint16_t>(id));
  }
  return r.ok();
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  // Templates identified by a string are passed over, since the result is a number.
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(param)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

const std::vector<TemplateInfo>& TemplatesOf(HMODULE module) {
  static std::map<HMODULE, std::vector<TemplateInfo>> cache;
  auto it = cache.find(module);
  if (it != cache.end()) return it->second;
  std::vector<TemplateInfo> list;
  std::vector<int> ids;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(5) /* RT_DIALOG */, CollectName, reinterpret_cast<LONG_PTR>(&ids));
  for (int id : ids) {
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    if (!res) continue;
    HGLOBAL mem = LoadResource(module, res);
    const void* p = mem ? LockResource(mem) : nullptr;
    DWORD size = SizeofResource(module, res);
    TemplateInfo t{id, 0, 0, {}};
    if (p && ParseTemplate(static_cast<const std::uint8_t*>(p), size, t)) list.push_back(std::move(t));
  }
  // References to map elements stay valid when other modules are added, so the returned list can
  // be used without a copy.
  return cache.emplace(module, std::move(list)).first->second;
}

}  // namespace

std::optional<int> MatchDialogTemplate(HWND dialog) {
  HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  if (!module) return std::nullopt;
  std::set<std::uint16_t> ids;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    ids.insert(static_cast<std::uint16_t>(GetDlgCtrlID(c)));
  RECT client{};
  GetClientRect(dialog, &client);
  std::optional<int> best;
  long bestDistance = 0;
  for (const auto& t : TemplatesOf(module)) {
    if (t.controlIds != ids) continue;
    RECT r{0, 0, t.cx, t.cy};
    MapDialogRect(dialog, &r);
    long d = std::labs((r.right - r.left) - (client.right - client.left)) + std::labs((r.bottom - r.top) - (client.bottom - client.top));
    // The strict comparison keeps the earlier template on a tie. With distances 10, 4 and 4, the
    // second one is returned.
    if (!best || d < bestDistance) {
      best = t.id;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace vask::testhost
