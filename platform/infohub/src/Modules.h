// The parts of the service, each reset by sim::infohub::Reset.
#pragma once

namespace infohub {

void ResetLogin();
void ResetReports();
void ResetMessenger();
void ResetStorage();
void ResetAppRecords();
void ResetAppEvents();
void ResetDataCenter();
void ResetDataCenterCallbacks();
void ResetRoamSettings();

}  // namespace infohub
