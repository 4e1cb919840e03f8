// What the web search page's script and its browser send the client: any
// bytes as the JSON of a client API call and of a browser event. A call has
// a string param; a new window address passes only as http or https.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/TextConv.h"
#include "navigate/NavBridgeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto call = ParseClientApiCall(text.c_str())) (void)ParseUInt(call->param.c_str());
  if (const auto event = ParseBrowserEvent(text.c_str())) {
    if (event->param) {
      const std::u16string url = Utf8ToWide(*event->param);
      if (IsNewWindowAddress(url)) {
        const std::u16string head = url.substr(0, 8);
        if (head.find(u"://") == std::u16string::npos) std::abort();
      }
    }
  }
  // The keyword's JSON is always a document the parser takes back.
  const std::u16string keyword = Utf8ToWide(text);
  const std::string json = KeywordChangeJson(keyword);
  if (!ParseBrowserEvent(("{\"event\":\"k\",\"param\":" + json.substr(12, json.size() - 13) + "}").c_str()))
    std::abort();
  if (AppStoreSearchParameter(keyword).size() > kStartParameterLimit) std::abort();
  return 0;
}
