/*
 * Writes both choices to the debugger output, one per line, then hands the show choice alone to
 * the data centre; without the wrapper or its entry that step is skipped.
 */
#include "instructor/GuideChoices.h"

#include "frame/OrvixDatacenterWrapper.h"
#include "winapi/debug.h"

namespace GuideChoices {

void Apply(bool show, bool follow) {
  std::u16string text = show ? u"展示给PELO好友" : u"不展示,保持囧态";
  text += u"\n";
  text += follow ? u"收听Orvix官方微博" : u"不收听Orvix官方微博";
  text += u"\n";
  OutputDebugStringW(text.c_str());
  typedef void (*SetPrivacyFn)(DWORD flag);
  auto* wrapper = orvix_datacenter_wrapper::Instance();
  if (auto set = wrapper ? wrapper->Entry<SetPrivacyFn>(orvix_datacenter_wrapper::kSetPrivacy) : nullptr) {
    set(show ? 0 : 1);
  }
}

}  // namespace GuideChoices
