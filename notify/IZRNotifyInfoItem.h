// The interface of the message card's rows and their class ids.
#pragma once

#include "uikit/uikit.h"
#include "winapi/com.h"

struct IZRNotifyInfoItem : ILXControl {
  // Fills the row from one record of the push centre; false when the record
  // cannot be shown (the row stays as its layout made it).
  STDMETHOD_(BOOL, SetData)(const void* record) PURE;
};
PANDREL_INTERFACE_ID(IZRNotifyInfoItem, "AC22A8B6-A6EA-48A2-BC80-1E28860B845E")

inline constexpr CLSID CLSID_CZRDynamicNotifyInfoItem = winapi::MakeGuid("{1C3B7B3B-36DF-4291-9815-A81A43C4E50C}");
inline constexpr CLSID CLSID_CZRShareNotifyInfoItem = winapi::MakeGuid("{2619FCB6-E61C-4ED6-AE6D-65C4EB01EDEF}");
inline constexpr CLSID CLSID_CZRSystemNotifyInfoItem = winapi::MakeGuid("{782A9337-30A8-4605-893E-AF92A6F465BE}");

// Element events of a row (IZRData argument).
inline constexpr DWORD kNotifyItemEventActivated = 1;  // "msgType": 1 dynamic, 2 share, 3 system
inline constexpr DWORD kNotifyItemEventHeadClick = 2;  // "uin": the friend's account
