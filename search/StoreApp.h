// One application row of the search results: its id and its name (UTF-8).
#pragma once

#include <cstdint>
#include <string>

struct StoreApp {
  uint32_t id = 0;
  std::string name;
};
