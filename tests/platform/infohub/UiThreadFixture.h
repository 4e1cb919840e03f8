// The fixture of the infohub tests that need a UI thread for deliveries and
// nothing else of the platform: a fresh service on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include "infohub/infohub_sim.h"
#include "winapi/dispatch_sim.h"

namespace infohub_test {

class UiThreadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::winapi::SetUiThread();
    sim::infohub::Reset();
  }
  void TearDown() override {
    sim::infohub::Reset();
    sim::winapi::Reset();
  }
};

}  // namespace infohub_test
