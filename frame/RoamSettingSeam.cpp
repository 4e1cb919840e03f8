#include "frame/RoamSettingSeam.h"

#include "infohub/infohub.h"

namespace RoamSetting {

namespace {
BooleanReader g_reader = nullptr;
}  // namespace

bool GetRoamBoolean(int index) {
  if (g_reader) return g_reader(index);
  return index >= 0 && DLW_stGetRoamBoolean(static_cast<DWORD>(index)) != FALSE;
}

BooleanReader SetRoamBooleanReader(BooleanReader reader) {
  BooleanReader previous = g_reader;
  g_reader = reader;
  return previous;
}

}  // namespace RoamSetting
