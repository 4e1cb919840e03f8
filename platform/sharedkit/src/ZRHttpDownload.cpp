#include "sharedkit/ZRHttpDownload.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/file.h"
#include "winapi/module.h"

namespace {

typedef void (*Completion)(DWORD request, void* context);
typedef void (*StartupEntry)();
// OXHttp's OXHttpLimits.
struct Limits {
  uint64_t maxBytes;
  DWORD totalMs;
  DWORD flags;
};
typedef DWORD (*DownloadEntry)(const char*, const char*, const char*, Completion, void*, void*, const Limits*);
typedef DWORD (*CodeEntry)(DWORD);
typedef BOOL (*SuccessEntry)(DWORD);
typedef void (*FreeEntry)(DWORD);

struct Http {
  HMODULE module = nullptr;
  DownloadEntry download = nullptr;
  CodeEntry code = nullptr;
  SuccessEntry success = nullptr;
  FreeEntry free = nullptr;
  FreeEntry cancel = nullptr;
};

// The library stays loaded once found; a failed load is tried again.
Http& Library() {
  static Http http;
  if (http.module) return http;
  WCHAR bin[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(u"OrvixBinPath", bin, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return http;
  std::u16string path(bin, length);
  if (path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += u"OXHttp.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return http;
  http.module = module;
  if (auto startup = reinterpret_cast<StartupEntry>(GetProcAddress(module, "oxHttpStartup"))) startup();
  http.download = reinterpret_cast<DownloadEntry>(GetProcAddress(module, "oxAsyncDownloadEx"));
  http.code = reinterpret_cast<CodeEntry>(GetProcAddress(module, "oxGetHttpCode"));
  http.success = reinterpret_cast<SuccessEntry>(GetProcAddress(module, "oxIsSuccess"));
  http.free = reinterpret_cast<FreeEntry>(GetProcAddress(module, "oxFreeHttp"));
  http.cancel = reinterpret_cast<FreeEntry>(GetProcAddress(module, "oxAsyncCancelDownload"));
  return http;
}

std::atomic<DWORD> g_nextHandle{0x1000};
std::atomic<int> g_live{0};

std::string Utf8(const std::u16string& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

std::u16string Decimal(DWORD value) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return out;
}


}  // namespace

CZRHttpDownload::CZRHttpDownload() { ++g_live; }

CZRHttpDownload::~CZRHttpDownload() {
  CancelDownload();
  DeleteTempFile();
  --g_live;
}

BOOL CZRHttpDownload::Download(LPCWSTR url, LPCWSTR, LPCWSTR, DWORD) {
  if (!url || m_request) return FALSE;
  // OXHttp refuses every scheme but http and https.
  const std::u16string address(url);
  Http& http = Library();
  if (!http.download || !http.free) return FALSE;
  DeleteTempFile();
  m_finished = false;
  const DWORD handle = ++g_nextHandle;
  WCHAR temp[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH - 32) return FALSE;
  m_tempPath = std::u16string(temp, length) + u"zrdl-" + Decimal(handle) + u".tmp";
  const std::string utf8Url = Utf8(address);
  const std::string utf8Path = Utf8(m_tempPath);
  const Limits limits{m_maxBytes, m_totalMs, 0};
  m_request = http.download(utf8Url.c_str(), m_headers.empty() ? nullptr : m_headers.c_str(), utf8Path.c_str(),
                            &CZRHttpDownload::OnComplete, this, nullptr, &limits);
  if (!m_request) {
    m_tempPath.clear();
    return FALSE;
  }
  m_handle = handle;
  return TRUE;
}

void CZRHttpDownload::OnComplete(DWORD request, void* context) {
  auto* self = static_cast<CZRHttpDownload*>(context);
  if (!self || self->m_request != request) return;
  Http& http = Library();
  const DWORD code = http.code ? http.code(request) : 0;
  const bool ok = http.success && http.success(request) && code >= 200 && code < 300;
  http.free(request);
  self->m_request = 0;
  self->m_finished = ok;
  CZRHttpDownloadSink* sink = self->m_sink;
  // The last use of self: the sink may delete it.
  if (sink) sink->OnDownloadComplete(self, ok ? 0 : (code ? code : 1));
}

void CZRHttpDownload::CancelDownload() {
  if (!m_request) return;
  Http& http = Library();
  if (http.cancel) {
    http.cancel(m_request);
  } else if (http.free) {
    http.free(m_request);
  }
  m_request = 0;
}

BOOL CZRHttpDownload::MoveDownloadFile(LPCWSTR path, BOOL replace) {
  if (!path || !*path || !m_finished || m_tempPath.empty()) return FALSE;
  if (!MoveFileExW(m_tempPath.c_str(), path, replace ? MOVEFILE_REPLACE_EXISTING : 0)) return FALSE;
  m_tempPath.clear();
  m_finished = false;
  return TRUE;
}

void CZRHttpDownload::DeleteTempFile() {
  if (m_tempPath.empty()) return;
  (void)DeleteFileW(m_tempPath.c_str());
  m_tempPath.clear();
}

namespace sim::sharedkit {

int LiveHttpDownloads() { return g_live.load(); }

}  // namespace sim::sharedkit
