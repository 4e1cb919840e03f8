// FenceInfo: the model's record of one fence.
#pragma once

#include <vector>

#include "atl/atlbase.h"
#include "mirrorscreen/IFencesFrame.h"
#include "sharedkit/ZRString.h"

struct FenceInfo {
  INT32 id = 0;
  INT32 left = 0;
  INT32 top = 0;
  INT32 right = 0;
  INT32 bottom = 0;
  CZRStringW title;
  // The order read from MR.cache; once the frame exists its list logic holds it.
  std::vector<UINT32> itemIds;
  // Null until a frame shows the fence.
  ATL::CComPtr<IFencesFrame> frame;
  bool foldFlag = false;
};
