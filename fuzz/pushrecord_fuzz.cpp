// The push centre's message records and the host's reply field, as the
// message card reads them: any bytes overlaid on each record, every text read
// within its field and converted; the same bytes as a reply's last field.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzPacket.h"
#include "core/RpcPacketReader.h"
#include "notify/NotifyRecordText.h"

namespace {

template <class Record>
Record Overlay(const uint8_t* data, size_t size) {
  Record record;
  std::memset(&record, 0xAB, sizeof(record));
  std::memcpy(&record, data, size < sizeof(record) ? size : sizeof(record));
  return record;
}

void Check(const std::u16string& text, size_t fieldSize) {
  // A UTF-8 field never gives more units than its bytes.
  if (text.size() > fieldSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto dynamic = Overlay<DynamicMsg>(data, size);
  const auto text = NotifyRecordText::Dynamic(dynamic, 7);
  Check(text.title, sizeof(dynamic.title));
  Check(text.content, sizeof(dynamic.content));
  const auto share = Overlay<ShareMsg>(data, size);
  const auto shared = NotifyRecordText::Share(share);
  Check(shared.content, sizeof(share.text));
  Check(shared.pictureUrl, sizeof(share.url));
  const auto system = Overlay<SystemMsgRecord>(data, size);
  const auto note = NotifyRecordText::System(system);
  Check(note.title, sizeof(system.title));
  Check(note.content, sizeof(system.content));

  pandrel::fuzz::BytesPacket packet(size ? data : nullptr, size);
  RpcPacketReader reader;
  reader.Attach(&packet);
  const RpcPacketReader::Field last = reader.PopField();
  const std::u16string value = NotifyRecordText::ReplyField(last.data, last.length);
  if (value.size() * 2 > last.length) std::abort();
  return 0;
}
