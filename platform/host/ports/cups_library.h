// libcups, opened the first time a CUPS queue is used rather than at start:
// linked in, it and the thirty libraries it needs (TLS, Kerberos, D-Bus)
// would be loaded and relocated by every run, most of which never print
// through CUPS. The entry points keep their libcups names and types.
#pragma once

#include <cups/cups.h>

#include <string>

namespace qb {

// Every libcups entry point the CUPS targets call.
#define QB_CUPS_ENTRY_POINTS(X) \
  X(cupsAddOption)              \
  X(cupsCancelDestJob)          \
  X(cupsCopyDestInfo)           \
  X(cupsCreateDestJob)          \
  X(cupsDoRequest)              \
  X(cupsEncryption)             \
  X(cupsFinishDestDocument)     \
  X(cupsFreeDestInfo)           \
  X(cupsFreeOptions)            \
  X(cupsLastError)              \
  X(cupsLastErrorString)        \
  X(cupsServer)                 \
  X(cupsSetPasswordCB2)         \
  X(cupsStartDestDocument)      \
  X(cupsWriteRequestData)       \
  X(httpAssembleURIf)           \
  X(httpClose)                  \
  X(httpConnect2)               \
  X(httpSetTimeout)             \
  X(ippAddString)               \
  X(ippAddStrings)              \
  X(ippDelete)                  \
  X(ippFindAttribute)           \
  X(ippGetBoolean)              \
  X(ippGetInteger)              \
  X(ippGetString)               \
  X(ippGetStatusCode)           \
  X(ippNewRequest)              \
  X(ippPort)

// The entry points of the opened library.
struct CupsLibrary {
#define QB_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  QB_CUPS_ENTRY_POINTS(QB_CUPS_MEMBER)
#undef QB_CUPS_MEMBER
};

// Opens libcups and resolves its entry points, once per process; nullptr
// when it cannot (why then says so, in one line of English).
const CupsLibrary* OpenCupsLibrary(std::string* why);

}  // namespace qb
