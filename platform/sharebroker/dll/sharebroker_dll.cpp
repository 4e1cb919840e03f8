// sharebroker.dll: the share window's entry, a forward to libsharebroker.so.
#include "sharebroker/sharebroker.h"

extern "C" __attribute__((visibility("default"))) void ODShowMBlogShareWindowEx(sharebroker::ShareRecord record, DWORD first,
                                                                                DWORD second, DWORD third) {
  sharebroker::ShowShareWindow(record, first, second, third);
}
