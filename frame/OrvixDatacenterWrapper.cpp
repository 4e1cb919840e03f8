#include "frame/OrvixDatacenterWrapper.h"

#include "core/GlobalTables.h"

ServiceTableEntry* orvix_datacenter_wrapper::GetApi() {
  if (!m_api) m_api = ServiceTable::Load(GlobalTables::DataHubLibraryPath(), "OrvixDataCenter", kSlotCount);
  return m_api.get();
}

bool DataCenter_GetUserInfo(uint32_t account, UserInfoRecord* record) {
  auto entry = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<orvix_datacenter_wrapper::QueryUserInfoFn>(
      orvix_datacenter_wrapper::kQueryUserInfo);
  return entry && record && entry(account, record) != FALSE;
}

bool DataCenter_HasData(uint32_t account, DWORD kind) {
  auto entry = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<orvix_datacenter_wrapper::HasDataFn>(
      orvix_datacenter_wrapper::kHasData);
  return entry && entry(account, kind) != FALSE;
}

void DataCenter_GetData(uint32_t account, BYTE** data, DWORD* length) {
  auto entry = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<orvix_datacenter_wrapper::GetDataFn>(
      orvix_datacenter_wrapper::kGetData);
  if (entry && data && length) entry(account, data, length);
}
