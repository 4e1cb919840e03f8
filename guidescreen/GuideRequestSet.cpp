/*
 * Tracks the started requests a fetcher still waits for, so that Finish can take a completed one
 * out and CancelAll cancels just those left.
 */
#include "guidescreen/GuideRequestSet.h"

#include "guidescreen/GuideReplies.h"

bool GuideRequestSet::Keep(OXHttp::HttpRequest request) {
  if (request == 0) return false;
  m_requests.insert(request);
  return true;
}

DWORD GuideRequestSet::Finish(OXHttp::HttpRequest request, std::string& body) {
  m_requests.erase(request);
  const char* text = OXHttp::oxGetHttpBody(request);
  // The body is copied before the request is freed; a null body becomes an empty string.
  body = text ? std::string(text, OXHttp::oxGetHttpBodyLen(request)) : std::string();
  const DWORD code = OXHttp::oxGetHttpCode(request);
  OXHttp::oxFreeHttp(request);
  return code;
}

void GuideRequestSet::CancelAll() {
  for (OXHttp::HttpRequest request : m_requests) OXHttp::oxAsyncCancel(request);
  m_requests.clear();
}

void GuideRequestSet::FreeOrphan(OXHttp::HttpRequest request, LPCWSTR tag) {
  GuideWeb::Log(__LINE__, tag, u"completion without its fetcher");
  OXHttp::oxFreeHttp(request);
}
