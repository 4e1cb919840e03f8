// Packets of the local search service as its handlers take them: any bytes
// as the packet of each event handler ("InitStausEvent", "AppRun") and of the
// reply callback of "StartSearchFrom". Each calls its function once, with a
// text (when there is one) that lies within the packet's bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzPacket.h"
#include "search/Callback2.h"
#include "search/Event2.h"

namespace {

struct Heard {
  int calls = 0;
  size_t size = 0;
};

void OnStatus(void* context, int, int) { ++static_cast<Heard*>(context)->calls; }
void OnApp(void* context, DWORD, bool flag) {
  // A delivered bool is used as the handlers use it.
  volatile bool used = flag;
  (void)used;
  ++static_cast<Heard*>(context)->calls;
}
void OnReply(void* context, LPCWSTR text, int) {
  Heard* heard = static_cast<Heard*>(context);
  ++heard->calls;
  if (text && std::char_traits<char16_t>::length(text) * 2 > heard->size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  pandrel::fuzz::BytesPacket packet(size ? data : nullptr, size);
  Heard heard;
  heard.size = size;

  IntEvent2 status(&OnStatus);
  status.m_context = &heard;
  status.Invoke(&packet);
  AppEvent2 app(&OnApp);
  app.m_context = &heard;
  app.Invoke(&packet);
  Callback2 reply(&OnReply, &heard);
  reply.Invoke(&packet);
  if (heard.calls != 3) std::abort();
  return 0;
}
