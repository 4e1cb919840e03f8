#include "frame/HeadImage.h"

#include <cstdlib>

#include "atl/atlbase.h"
#include "core/PathUtil.h"
#include "frame/BufferHolder.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "uikit/LXUtil.h"
#include "uikit/ZRCore.h"
#include "winapi/file.h"

namespace {

constexpr int kDefaultSizeClass = 2;

LPCWSTR SuffixOf(int sizeClass) {
  switch (sizeClass) {
    case 1:
      return u"_16.bmp";
    case 2:
      return u".png";
    case 3:
      return u"_100.gif";
    default:
      return nullptr;
  }
}

// A framework image object from the platform core.
CComPtr<ILXImage> NewImage() {
  CComPtr<IZRCore> core;
  if (!Util::Core::GetPlatformCore(&core) || !core) return nullptr;
  CComPtr<ILXImage> image;
  if (FAILED(core->QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage),
                                        reinterpret_cast<void**>(&image)))) {
    return nullptr;
  }
  return image;
}

}  // namespace

std::u16string GetHeadImageDir() {
  const std::u16string bin = Util::GetBinPath();
  if (bin.empty()) return {};
  return PathUtil::GetParentDir(bin.c_str()) + u"Data\\Head\\";
}

std::u16string FindHeadImageFile(int face, int sizeClass) {
  LPCWSTR suffix = SuffixOf(sizeClass);
  const std::u16string folder = GetHeadImageDir();
  if (!suffix || folder.empty()) return {};
  const int64_t number = static_cast<int64_t>(face) + 1;
  std::u16string candidate = folder;
  for (char c : std::to_string(number)) candidate += static_cast<char16_t>(c);
  candidate += suffix;
  if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  return folder + u"1" + suffix;
}

HeadImageSource ResolveHeadImageSource(uint32_t account) {
  HeadImageSource source;
  UserInfoRecord record;
  if (!DataCenter_GetUserInfo(account, &record)) {
    source.path = FindHeadImageFile(0, kDefaultSizeClass);
    return source;
  }
  source.found = true;
  if (DataCenter_HasData(record.account, orvix_datacenter_wrapper::kKindCustomHead)) {
    BYTE* data = nullptr;
    DWORD length = 0;
    DataCenter_GetData(record.account, &data, &length);
    if (length != 0 && data) {
      source.kind = HeadImageSource::Kind::Buffer;
      source.bytes.assign(data, data + length);
    }
    // The block is the data centre's, from malloc.
    std::free(data);
    if (source.kind == HeadImageSource::Kind::Buffer) return source;
  }
  source.path = FindHeadImageFile(record.faceNumber, kDefaultSizeClass);
  return source;
}

bool CreateHeadImage(uint32_t account, ILXImage** out) {
  if (account == 0 || !out) return false;
  CComPtr<ILXImage> image = NewImage();
  if (!image) return false;
  const HeadImageSource source = ResolveHeadImageSource(account);
  if (source.kind == HeadImageSource::Kind::Buffer) {
    BufferHolder buffer;
    if (SUCCEEDED(buffer.Write(source.bytes.data(), static_cast<ULONG>(source.bytes.size())))) {
      image->LoadFromBuffer(buffer.Get());
    }
  } else {
    // The image object decides whether the file can be read.
    image->LoadFromFile(source.path.c_str());
  }
  *out = image.Detach();
  return source.found;
}
