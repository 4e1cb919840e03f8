// The messages the mirror threads post to the model's message window. wParam
// is the screen's generation (FencesData::m_nGeneration), never a pointer;
// for MESSAGE_MR_INITIAL lParam is 1 when the read succeeded.
#pragma once

#include "winapi/window.h"

inline constexpr UINT MESSAGE_MR_INITIAL = WM_USER + 1;
inline constexpr UINT MESSAGE_MR_ADD_DEL_APP = WM_USER + 2;
inline constexpr UINT MESSAGE_MR_UPDATE_RECYCLE_ICON = WM_USER + 5;
