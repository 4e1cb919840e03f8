// Head pictures of accounts: the default pictures under the install data
// folder ("<bin folder's parent>\Data\Head\"), and the framework image of an
// account's head: its custom picture from the data centre when there is one,
// else the default picture of its face number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uikit/LXObjects.h"
#include "winapi/types.h"

// The head-picture folder, ending in "\"; empty while the bin folder is not
// set (a relative folder would find pictures wherever the process stands).
std::u16string GetHeadImageDir();

// Picture face + 1 of the size class (1 "_16.bmp", 2 ".png", 3 "_100.gif"),
// or picture 1 of that class when that file does not exist (the fallback is
// not checked). Empty for any other size class and while the folder is not
// known.
std::u16string FindHeadImageFile(int face, int sizeClass);

// Where an account's head picture comes from.
struct HeadImageSource {
  enum class Kind { File, Buffer };
  Kind kind = Kind::File;
  std::u16string path;       // Kind::File
  std::vector<BYTE> bytes;   // Kind::Buffer: the custom picture's bytes
  // CreateHeadImage's result: false when the data centre has no record.
  bool found = false;
};

// The data-centre steps of CreateHeadImage: no record gives the first default
// picture (found false); a record with a custom picture of some bytes gives
// those bytes; otherwise the default picture of the record's face number.
HeadImageSource ResolveHeadImageSource(uint32_t account);

// Makes a framework image of the account's head and hands it out with a
// reference added. False, *out untouched, for account 0, a null out or
// when no image object can be made; otherwise the source's `found`, the
// image handed out in both cases.
bool CreateHeadImage(uint32_t account, ILXImage** out);
