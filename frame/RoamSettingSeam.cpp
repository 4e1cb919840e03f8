#include "frame/RoamSettingSeam.h"

namespace RoamSetting {

namespace {
BooleanReader g_reader = nullptr;
}  // namespace

bool GetRoamBoolean(int index) { return g_reader ? g_reader(index) : false; }

BooleanReader SetRoamBooleanReader(BooleanReader reader) {
  BooleanReader previous = g_reader;
  g_reader = reader;
  return previous;
}

}  // namespace RoamSetting
