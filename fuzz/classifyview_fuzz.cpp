// The category mode's inputs: any bytes as "classify_view.json" and as an
// application record's "class" text; what parses is written out and read
// back to the same ids.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "appscreen/AppClassText.h"
#include "appscreen/ClassifyViewFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int classId = 0;
  if (AppClassText::Parse(text, &classId) && classId <= 0) std::abort();

  ClassifyViewFile::IdList ids;
  if (ClassifyViewFile::Parse(text, &ids) != ClassifyViewFile::ReadResult::Parsed) return 0;
  ClassifyViewFile::IdList written;
  for (uint32_t id : ids) {
    if (ClassifyViewFile::IsWritten(id)) written.push_back(id);
  }
  ClassifyViewFile::IdList again;
  if (ClassifyViewFile::Parse(ClassifyViewFile::Serialize({ids}), &again) != ClassifyViewFile::ReadResult::Parsed ||
      again != written) {
    std::abort();
  }
  return 0;
}
