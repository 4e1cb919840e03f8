/*
 * Forwards the share call to an entry looked up by name in a library object built on first use;
 * the record travels by value, and a null entry turns the call into nothing.
 */
#include "appscreen/ShareBroker.h"

#include "core/LazyLibrary.h"

namespace {

typedef void (*ShowShareWindowEntry)(ShareRecord record, DWORD first, DWORD second, DWORD third);

LazyLibrary& Library() {
  static LazyLibrary library(u"sharebroker.dll");
  return library;
}

}  // namespace

namespace ShareBroker {

void ODShowMBlogShareWindowEx(ShareRecord record, DWORD first, DWORD second, DWORD third) {
  auto entry = Library().EntryAs<ShowShareWindowEntry>("ODShowMBlogShareWindowEx");
  if (entry != nullptr) entry(record, first, second, third);
}

void Unload() { Library().Unload(); }

}  // namespace ShareBroker
