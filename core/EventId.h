// The event ids of the bus, one table for every subsystem. The comment of
// each id gives the arguments its packet carries.
#pragma once

#include <cstdint>

namespace EventId {

constexpr uint32_t kScreenSwitchBegin = 1;  // (int from key, int to key)
constexpr uint32_t kScreenSwitchEnd = 2;    // (int from key, int to key)
constexpr uint32_t kScreenFrameWanted = 3;  // (int key, ILXFrame** out)
constexpr uint32_t kScreenAdded = 4;
constexpr uint32_t kScreenRemoved = 5;

constexpr uint32_t kTrayMenuChosen = 101;      // (int entry id, group << 16 | order)
constexpr uint32_t kTrayStateClicked = 102;    // (int top state's id)
constexpr uint32_t kTrayMenuBuilding = 103;    // no data
constexpr uint32_t kTrayMouseMove = 104;       // (int x, int y), screen coordinates
constexpr uint32_t kTrayHoverLeft = 105;       // no data
constexpr uint32_t kHeadLoginClicked = 106;    // no data
constexpr uint32_t kTrayMenuForGuide = 107;

constexpr uint32_t kOpenConfigCenter = 201;  // (const WCHAR* page name, may be null)
constexpr uint32_t kConfigChanged = 202;

constexpr uint32_t kWorkAreaChanged = 0x10001;  // (int width, int height)

constexpr uint32_t kAppScreenFirst = 0x20001;  // app-screen events up to 0x20003
constexpr uint32_t kAppScreenLast = 0x20003;

constexpr uint32_t kGuideDataFirst = 0x40001;  // guide data ready, up to 0x40005
constexpr uint32_t kGuideDataLast = 0x40005;

constexpr uint32_t kCommandLineSet = 0x60001;  // no data
constexpr uint32_t kInstructorShown = 0x60002;
constexpr uint32_t kInstructorClosed = 0x60003;

}  // namespace EventId
