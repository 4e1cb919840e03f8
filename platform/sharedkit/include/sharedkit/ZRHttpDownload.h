// CZRHttpDownload: one HTTP download into a temporary file, over the
// platform's HTTP library (OXHttp.dll of the bin folder, "OrvixBinPath",
// loaded by name on first use). The end of the download reaches the sink's
// completion on the UI thread: error 0 when the file arrived with a 2xx code,
// else the HTTP code, or 1 when no reply came (refused, dropped, cut). The
// finished file waits in the temporary folder until MoveDownloadFile, or is
// deleted with the object.
//
//   auto* download = new CZRHttpDownload();
//   download->SetUIInterface(&sink);
//   if (!download->Download(url, nullptr, nullptr, 0)) delete download;
//   ...
//   void Sink::OnDownloadComplete(CZRHttpDownload* d, DWORD error) {
//     if (error == 0) d->MoveDownloadFile(target, TRUE);
//     delete d;   // safe here: the object touches nothing after the call
//   }
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "winapi/types.h"

class CZRHttpDownload;

// Eight slots; the completion is the sixth. The others are told nothing
// by this stand-in beyond what their names say.
class CZRHttpDownloadSink {
 public:
  virtual ~CZRHttpDownloadSink() = default;
  virtual void OnDownloadBegin(CZRHttpDownload*) {}
  virtual void OnDownloadProgress(CZRHttpDownload*, uint64_t /*received*/, uint64_t /*total*/) {}
  virtual void OnDownloadHeader(CZRHttpDownload*) {}
  virtual void OnDownloadData(CZRHttpDownload*) {}
  virtual void OnDownloadComplete(CZRHttpDownload* download, DWORD error) = 0;
  virtual void OnDownloadCancel(CZRHttpDownload*) {}
  virtual void OnDownloadRedirect(CZRHttpDownload*) {}
};

class CZRHttpDownload {
 public:
  CZRHttpDownload();
  // Cancels a running download (no completion follows) and deletes an
  // unclaimed file.
  virtual ~CZRHttpDownload();
  CZRHttpDownload(const CZRHttpDownload&) = delete;
  CZRHttpDownload& operator=(const CZRHttpDownload&) = delete;

  void SetUIInterface(CZRHttpDownloadSink* sink) { m_sink = sink; }
  void ResetFormData() {}
  void ClearRequestHeader() { m_headers.clear(); }
  // Cookies are never sent by this stand-in; the flag is kept.
  void SetWithCookie(BOOL withCookie) { m_withCookie = withCookie != FALSE; }

  // The most bytes the file may have and the most time the whole download
  // may take (0: the HTTP library's defaults); past either it fails and no
  // file is left. For the downloads started after the call.
  void SetLimits(uint64_t maxBytes, DWORD totalMs) {
    m_maxBytes = maxBytes;
    m_totalMs = totalMs;
  }

  // Starts the download; nonzero when it started (http and https only, one
  // at a time per object, as OXHttp allows). The other arguments are the platform's and unused.
  BOOL Download(LPCWSTR url, LPCWSTR timeStamp, LPCWSTR second, DWORD flags);
  // Stops the download; no completion follows.
  void CancelDownload();
  // Moves the finished file to path (replacing one there when replace is
  // nonzero); false when there is no finished file or the move fails.
  BOOL MoveDownloadFile(LPCWSTR path, BOOL replace);

  // A number naming the download (nonzero once started), unique in the
  // process.
  [[nodiscard]] DWORD Handle() const { return m_handle; }

 private:
  static void OnComplete(DWORD request, void* context);
  void DeleteTempFile();

  CZRHttpDownloadSink* m_sink = nullptr;
  std::string m_headers;
  bool m_withCookie = false;
  uint64_t m_maxBytes = 0;
  DWORD m_totalMs = 0;
  DWORD m_request = 0;
  DWORD m_handle = 0;
  std::u16string m_tempPath;
  bool m_finished = false;
};
