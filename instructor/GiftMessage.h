// The notice that a finished guide leaves in the push centre: the gift and
// the address of the badge page. Its id is 0x80000000 plus a number below
// 1000 from a generator of its own, so the host's rand() sequence is left
// alone. The address (it carries the web ticket) goes to the push centre only.
#pragma once

#include <string>

#include "winapi/types.h"

namespace GiftMessage {

inline constexpr LPCWSTR kContent =
    u"恭喜您完成新手引导，可领取新手礼包1份，包括5点Orvix等级成长值、1枚新手徽章，赶快点击领取吧。";
inline constexpr LPCWSTR kTitle = u"领取新手礼包啦~~~";
inline constexpr DWORD kIdBase = 0x80000000;

// The next id, 0x80000000 to 0x800003E7.
DWORD NextId();
void Send(const std::u16string& url);

}  // namespace GiftMessage
