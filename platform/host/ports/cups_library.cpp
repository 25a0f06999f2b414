// Opening libcups with dlopen and resolving its entry points by name.
#include "platform/host/ports/cups_library.h"

#include <dlfcn.h>

namespace qb {

namespace {

// The soname of the libcups ABI the entry points' types come from.
constexpr char kCupsSoname[] = "libcups.so.2";

// The outcome of the one attempt to open the library.
struct Opened {
  CupsLibrary library;
  bool ok = false;
  std::string why;
};

// Opens the library and fills the table; the handle stays open for the
// process's life (libcups keeps per-thread state that must outlive jobs).
Opened Open() {
  Opened o;
  void* handle = dlopen(kCupsSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    o.why = std::string("cannot load ") + kCupsSoname +
            " (is libcups installed?): " + (e ? e : "unknown error");
    return o;
  }
#define QB_CUPS_RESOLVE(name)                                                         \
  o.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));         \
  if (!o.library.name) {                                                              \
    o.why = std::string(kCupsSoname) + " has no " #name " (libcups older than 2.2?)"; \
    return o;                                                                         \
  }
  QB_CUPS_ENTRY_POINTS(QB_CUPS_RESOLVE)
#undef QB_CUPS_RESOLVE
  o.ok = true;
  return o;
}

}  // namespace

const CupsLibrary* OpenCupsLibrary(std::string* why) {
  static const Opened opened = Open();
  if (!opened.ok && why) *why = opened.why;
  return opened.ok ? &opened.library : nullptr;
}

}  // namespace qb
