// SearchAppStore: asks the app-store web service for applications whose
// names match a keyword, page by page (10 a page, at most 10 pages), and
// hands the first 3 that the user does not have yet to its sink. Nothing in
// the desktop creates one: the popup hands store searches to the store
// application instead.
//
// The service's host is the string bundle's "OD_SEARCH_STORE_HOST". A URL
// that would not fit its 4096-byte buffer ends the search at once with ok
// false and no request. UI thread only.
#pragma once

#include <list>
#include <string>

#include "core/OXHttpBinding.h"
#include "search/StoreApp.h"
#include "winapi/types.h"

class ISearchAppStoreSink {
 public:
  // ok: whether the last reply was good; apps: valid during the call.
  virtual void OnResult(bool ok, LPCWSTR keyword, const std::list<StoreApp>& apps) = 0;

 protected:
  ~ISearchAppStoreSink() = default;
};

class SearchAppStore {
 public:
  static constexpr uint32_t kPageSize = 10;
  static constexpr uint32_t kMaxPages = 10;
  static constexpr size_t kWanted = 3;
  static constexpr size_t kUrlBuffer = 4096;
  static constexpr const char16_t* kHostKey = u"OD_SEARCH_STORE_HOST";

  SearchAppStore() = default;
  virtual ~SearchAppStore();
  SearchAppStore(const SearchAppStore&) = delete;
  SearchAppStore& operator=(const SearchAppStore&) = delete;

  void SetSink(ISearchAppStoreSink* sink) { m_sink = sink; }
  void Search(LPCWSTR keyword);
  void Reset();
  void Stop();

  // The reply's applications in order; false for a body that is not JSON, an
  // "ec" other than 0 or a missing "ls" (for the fuzz target too).
  static bool ParseResult(std::list<StoreApp>& page, const char* body, size_t length);
  // Empty when the URL would not fit the buffer.
  static std::string BuildUrl(const std::string& host, const std::string& keyword, uint32_t page);

  // For the tests.
  uint32_t Page() const { return m_page; }
  bool Busy() const { return m_request != 0; }

 private:
  static void OnHttpDone(OXHttp::HttpRequest request, void* context);
  void RequestPage(uint32_t page);
  void ProcessPage(bool ok, const std::list<StoreApp>& page);
  void Finish(bool ok);
  static bool IsUserApp(uint32_t id);

  OXHttp::HttpRequest m_request = 0;
  ISearchAppStoreSink* m_sink = nullptr;
  std::string m_keyword;
  uint32_t m_page = 0;
  std::list<StoreApp> m_collected;
};
