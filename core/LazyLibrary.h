// A library of the bin folder that the system loads by name on first use,
// for the bindings that share one module handle per library (OXHttp.dll,
// notifybridge.dll, orvixcore.dll): the library is loaded when the handle is
// null and stays loaded; each entry is looked up by name on its first use and
// kept. A library that cannot be loaded, or an entry it lacks, gives null, and
// the next call tries the load and the lookup again.
//
// The path is the bin folder's (Util::LoadBinLibrary): with an empty or
// relative "OrvixBinPath" nothing is loaded, and the log says why.
//
// UI thread only; nothing here is locked.
#pragma once

#include <map>
#include <string>

#include "winapi/types.h"

class LazyLibrary {
 public:
  // fileName: a bare file name of the bin folder ("OXHttp.dll"); the object
  // keeps the pointer, so pass a literal.
  explicit LazyLibrary(LPCWSTR fileName) : m_fileName(fileName) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The shared handle, loading the library when there is none.
  HMODULE Module();
  // The entry's address, kept after its first successful lookup.
  FARPROC Entry(const char* name);
  template <class Fn>
  Fn EntryAs(const char* name) {
    return reinterpret_cast<Fn>(Entry(name));
  }

  // Frees the library and forgets the handle and every kept entry: for the
  // library's unload and for tests (an entry kept from a library that has
  // been unloaded would be a dangling address).
  void Unload();

 private:
  LPCWSTR m_fileName;
  HMODULE m_module = nullptr;
  std::map<std::string, FARPROC> m_entries;
};
