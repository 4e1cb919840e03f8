#include "core/ShellAid.h"

#include "core/ShellAidBinding.h"

namespace ShellAid {

int ODOfflineLogic(int mode, UINT_PTR value, ODOfflineLogicCallback callback, void* context) {
  typedef int (*Entry)(int, UINT_PTR, ODOfflineLogicCallback, void*);
  auto entry = ShellAidBinding::EntryAs<Entry>("ODOfflineLogic");
  return entry ? entry(mode, value, callback, context) : 0;
}

}  // namespace ShellAid
