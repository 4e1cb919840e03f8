#include <map>

#include "config/ConfigGeneralPage.h"
#include "config/ConfigMessagePage.h"
#include "config/ConfigPageBase.h"

namespace {

std::map<int, ConfigPageMaker>& Makers() {
  static std::map<int, ConfigPageMaker> makers{{ConfigPageBase::kMessage, &ConfigMessagePage::Make}};
  return makers;
}

}  // namespace

ConfigPageBase* CreateConfigPage(int kind, HWND owner) {
  if (kind == ConfigPageBase::kGeneral) return new ConfigGeneralPage(owner);
  auto it = Makers().find(kind);
  return it != Makers().end() && it->second != nullptr ? it->second(owner) : nullptr;
}

ConfigPageMaker SetConfigPageMaker(int kind, ConfigPageMaker maker) {
  ConfigPageMaker& slot = Makers()[kind];
  ConfigPageMaker previous = slot;
  slot = maker;
  return previous;
}
