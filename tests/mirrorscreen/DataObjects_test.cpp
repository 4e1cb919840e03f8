// The drag-and-drop data objects and the clipboard writer of the mirror
// lists: the file-drop block byte for byte, the data source's answers, the
// enumerator, the drop source and the clipboard as the file manager reads it.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ComModule.h"
#include "mirrorscreen/Clipboard.h"
#include "mirrorscreen/EnumFORMATETC.h"
#include "mirrorscreen/FileDropList.h"
#include "mirrorscreen/MRDataObject.h"
#include "mirrorscreen/MRDropSource.h"
#include "mirrorscreen/ZROleDataSource.h"
#include "support/PlatformFixture.h"
#include "winapi/clipboard.h"
#include "winapi/clipboard_sim.h"
#include "winapi/registry.h"
#include "winapi/stream.h"

namespace pandrel::test {
namespace {

// A lindex of -1 asks for the whole content, and no target device is named, so tests differ in
// format and medium alone.
FORMATETC Format(CLIPFORMAT format, DWORD tymed) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed}; }

// The bytes are copied out while the block is locked, so the result stays valid after the caller
// frees the block. The length comes from GlobalSize, which makes padding or a wrong allocation
// show up in comparisons.
std::vector<BYTE> Bytes(HGLOBAL block) {
  const auto* data = static_cast<const BYTE*>(GlobalLock(block));
  std::vector<BYTE> bytes(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// Writes each header value and each character low byte first, by hand. Building the expectation
// without DROPFILES means a mistake in the structure's layout cannot hide in both sides of a
// comparison.
std::vector<BYTE> Expected(std::initializer_list<DWORD> header, const std::u16string& chars) {
  std::vector<BYTE> bytes;
  for (DWORD value : header) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  }
  for (char16_t c : chars) {
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

class DataObjectsTest : public PlatformFixture {
 protected:
  void TearDown() override {
    // The switch is static and would carry over into later tests. Resetting it here also covers a
    // test that an ASSERT ended early.
    CMRDataObject::FailInnerCreation(false);
    PlatformFixture::TearDown();
  }
  // CreateInstance hands back an object with a reference count of zero. The CComPtr takes the
  // first reference, and releasing the last one destroys the object.
  static ATL::CComPtr<IDataObject> NewSource() {
    ATL::CComObject<CZROleDataSource>* object = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<CZROleDataSource>::CreateInstance(&object));
    return ATL::CComPtr<IDataObject>(object);
  }
  // No terminator is added, so the block is asked for exactly the text's length: "first" gives
  // five bytes. The block belongs to the caller until a medium passes it on.
  static HGLOBAL Block(std::string_view text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size());
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    return block;
  }
};

TEST_F(DataObjectsTest, TheTwoPathBlockByteForByte) {
  const std::u16string list = FileDropList::Join({u"C:\\a.txt", u"D:\\b"});
  // 20 bytes of header and 15 characters of two bytes: 8 and 4 for the paths, a zero after each,
  // and one more zero to close the list.
  ASSERT_EQ(50u, FileDropList::ExactBytes(list));
  HGLOBAL block = FileDropList::Build(list, FileDropList::ExactBytes(list));
  ASSERT_NE(nullptr, block);
  // The header says that the list starts at byte 20, has no drop point and holds wide characters.
  // The literal contains zeros, so its length of 15 must be given; without it the string would end
  // after the first path.
  EXPECT_EQ(Expected({20, 0, 0, 0, 1}, std::u16string(u"C:\\a.txt\0D:\\b\0\0", 15)), Bytes(block));
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\a.txt", u"D:\\b"}), FileDropList::Read(block));
  WCHAR name[MAX_PATH] = {};
  // Index 0xFFFFFFFF asks for the number of files. For a real index the answer is the path's
  // length without its terminator, 8 for the first.
  EXPECT_EQ(2u, DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0));
  EXPECT_EQ(8u, DragQueryFileW(static_cast<HDROP>(block), 0, name, MAX_PATH));
  // One byte less than the list needs: no block is made, rather than one with a shortened list.
  EXPECT_EQ(nullptr, FileDropList::Build(list, 49));
  GlobalFree(block);
}

// A block from another program without its closing zeros: the reader stops
// at the block's end (AddressSanitizer watches the bytes after it).
TEST_F(DataObjectsTest, TheReaderStopsAtTheBlocksEnd) {
  const std::u16string chars = u"C:\\one";
  // 20 bytes of header plus 12 for the six characters, with no room for any zero. A reader that
  // looks for the terminator leaves the block at once.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 20 + chars.size() * 2);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  const std::vector<BYTE> header = Expected({20, 0, 0, 0, 1}, chars);
  std::memcpy(bytes, header.data(), header.size());
  GlobalUnlock(block);
  // A path that reaches the end of the block without a zero is not counted as a path at all,
  // instead of being returned as it stands.
  EXPECT_TRUE(FileDropList::Read(block).empty());
  EXPECT_EQ(0u, DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0));
  // A header whose list lies past the block reads nothing either.
  auto* header2 = static_cast<DROPFILES*>(GlobalLock(block));
  // The block has 32 bytes, so an offset of 4000 must be checked against its size before anything
  // is read there.
  header2->pFiles = 4000;
  GlobalUnlock(block);
  EXPECT_TRUE(FileDropList::Read(block).empty());
  GlobalFree(block);
}

TEST_F(DataObjectsTest, CutAndCopyPutTheFilesAndTheirEffectOnTheClipboard) {
  struct Case {
    const char* name;
    bool copy;
    DWORD effect;
  };
  // The paths are stored alike in both cases. What tells a cut from a copy is the effect placed
  // beside them, which the pasting side reads.
  for (const Case& c : {Case{"cut", false, DROPEFFECT_MOVE}, Case{"copy", true, DROPEFFECT_COPY}}) {
    SCOPED_TRACE(c.name);
    const std::u16string list = FileDropList::Join({u"C:\\Users\\user\\Desktop\\a.txt"});
    EXPECT_TRUE(Clipboard::SetFiles(list, c.copy, nullptr));
    const auto files = sim::winapi::ReadClipboardFiles();
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ((std::vector<std::u16string>{u"C:\\Users\\user\\Desktop\\a.txt"}), files->paths);
    EXPECT_EQ(c.effect, files->effect.value_or(0));
    const auto block = sim::winapi::ClipboardBytes(CF_HDROP);
    ASSERT_TRUE(block.has_value());
    // The block has room for twice the list's bytes plus 28, more than the text needs. The end of
    // the paths therefore follows from the closing zeros and not from the block's size.
    EXPECT_EQ(list.size() * 2 * 2 + 28, block->size());
  }
  // An empty list touches nothing; nor does a clipboard held elsewhere.
  sim::winapi::PutFilesOnClipboard({u"C:\\kept"}, DROPEFFECT_COPY);
  EXPECT_FALSE(Clipboard::SetFiles(u"", false, nullptr));
  sim::winapi::HoldClipboardElsewhere(true);
  const std::u16string other = FileDropList::Join({u"C:\\other"});
  EXPECT_EQ(FALSE, Clipboard::SetPreferredDropEffect(other.data(), other.size() * 2, false, nullptr));
  // The clipboard has to be let go before it is read back.
  sim::winapi::HoldClipboardElsewhere(false);
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\kept"}), sim::winapi::ReadClipboardFiles()->paths);
}

TEST_F(DataObjectsTest, TheDataSourceAnswersByFormatAndMedium) {
  ATL::CComPtr<IDataObject> source = NewSource();
  FORMATETC hdrop = Format(CF_HDROP, TYMED_HGLOBAL);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = Block("first");
  // TRUE hands the block over to the data source, so the test must not free it. The handle is kept
  // to compare with later ones.
  ASSERT_EQ(S_OK, source->SetData(&hdrop, &medium, TRUE));
  HGLOBAL first = medium.hGlobal;

  struct Case {
    const char* name;
    CLIPFORMAT format;
    DWORD tymed;
    HRESULT get;
    HRESULT query;
  };
  // GetData needs the stored medium to be among those asked for, and an additional medium in the
  // mask does no harm. QueryGetData answers for the format alone: asked for CF_HDROP as a stream
  // it says S_OK, although GetData then fails. Callers cannot take its S_OK as a promise.
  const Case cases[] = {
      {"the stored medium", CF_HDROP, TYMED_HGLOBAL, S_OK, S_OK},
      {"any of several media", CF_HDROP, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK, S_OK},
      {"a stream asked of CF_HDROP", CF_HDROP, TYMED_ISTREAM, static_cast<HRESULT>(0x80040068), S_OK},
      {"another format", CF_UNICODETEXT, TYMED_HGLOBAL, DV_E_FORMATETC, DV_E_FORMATETC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FORMATETC asked = Format(c.format, c.tymed);
    STGMEDIUM out{};
    EXPECT_EQ(c.get, source->GetData(&asked, &out));
    EXPECT_EQ(c.query, source->QueryGetData(&asked));
    if (c.get == S_OK) {
      ASSERT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), out.tymed);
      // A different handle with the same bytes: the caller receives a copy and releases it, while
      // the source's own block stays for the next row.
      EXPECT_NE(first, out.hGlobal);
      EXPECT_EQ(std::vector<BYTE>({'f', 'i', 'r', 's', 't'}), Bytes(out.hGlobal));
      ReleaseStgMedium(&out);
    }
  }
  STGMEDIUM out{};
  // Missing arguments give E_FAIL when reading but E_POINTER when storing.
  EXPECT_EQ(E_FAIL, source->GetData(nullptr, &out));
  EXPECT_EQ(E_FAIL, source->GetData(&hdrop, nullptr));
  EXPECT_EQ(E_FAIL, source->QueryGetData(nullptr));
  EXPECT_EQ(E_POINTER, source->SetData(nullptr, &medium, TRUE));
  EXPECT_EQ(E_NOTIMPL, source->GetCanonicalFormatEtc(&hdrop, &hdrop));
  EXPECT_EQ(E_NOTIMPL, source->DAdvise(&hdrop, 0, nullptr, nullptr));
  EXPECT_EQ(E_NOTIMPL, source->DUnadvise(0));
  EXPECT_EQ(E_NOTIMPL, source->EnumDAdvise(nullptr));
  // GetDataHere takes the medium type from the caller's medium.
  STGMEDIUM here{};
  here.tymed = TYMED_ISTREAM;
  EXPECT_EQ(static_cast<HRESULT>(0x80040068), source->GetDataHere(&hdrop, &here));
  here.tymed = TYMED_HGLOBAL;
  // The medium arrives without a block and leaves with a five-byte copy, which the caller has to
  // release.
  ASSERT_EQ(S_OK, source->GetDataHere(&hdrop, &here));
  EXPECT_EQ(5u, GlobalSize(here.hGlobal));
  ReleaseStgMedium(&here);

  // A second CF_HDROP releases the first block; one entry stays.
  medium.hGlobal = Block("second");
  ASSERT_EQ(S_OK, source->SetData(&hdrop, &medium, TRUE));
  // GlobalSize gives 0 for a handle that is gone, which shows that the replaced block was freed
  // and not leaked.
  EXPECT_EQ(0u, GlobalSize(first));
  ATL::CComPtr<IEnumFORMATETC> formats;
  ASSERT_EQ(S_OK, source->EnumFormatEtc(DATADIR_GET, &formats));
  FORMATETC got[2] = {};
  // Starting at 9 proves that Next wrote the count. Two formats are asked for and one exists, so
  // the answer is S_FALSE together with that one entry.
  ULONG fetched = 9;
  EXPECT_EQ(S_FALSE, formats->Next(2, got, &fetched));
  EXPECT_EQ(1u, fetched);
  EXPECT_EQ(static_cast<CLIPFORMAT>(CF_HDROP), got[0].cfFormat);
  // A pointer that is not null beforehand shows that the failing call clears it, so a caller that
  // ignores the result does not use a stray value.
  IEnumFORMATETC* none = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(E_NOTIMPL, source->EnumFormatEtc(DATADIR_SET, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(E_POINTER, source->EnumFormatEtc(DATADIR_GET, nullptr));
}

TEST_F(DataObjectsTest, MediaAreCopiedByTheirType) {
  ATL::CComPtr<IDataObject> source = NewSource();
  // A copy kept by the data source when the caller keeps its medium.
  FORMATETC text = Format(CF_UNICODETEXT, TYMED_HGLOBAL);
  STGMEDIUM mine{};
  mine.tymed = TYMED_HGLOBAL;
  mine.hGlobal = Block("mine");
  // With FALSE the caller stays the owner. Its block is released before the data is read back, so
  // the bytes can come from nowhere but the source's own copy.
  ASSERT_EQ(S_OK, source->SetData(&text, &mine, FALSE));
  ReleaseStgMedium(&mine);
  STGMEDIUM out{};
  ASSERT_EQ(S_OK, source->GetData(&text, &out));
  EXPECT_EQ(std::vector<BYTE>({'m', 'i', 'n', 'e'}), Bytes(out.hGlobal));
  ReleaseStgMedium(&out);

  // A stream is rewound and copied into a new one.
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  // Writing leaves the stream's position at 8. A copy made from there would be empty, so the size
  // of 8 checked below depends on the rewind.
  ASSERT_EQ(S_OK, stream->Write("streamed", 8, nullptr));
  FORMATETC streamed = Format(700, TYMED_ISTREAM);
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  // The stream's reference passes to the data source with TRUE, which is why the test does not
  // release it.
  ASSERT_EQ(S_OK, source->SetData(&streamed, &medium, TRUE));
  ASSERT_EQ(S_OK, source->GetData(&streamed, &out));
  ASSERT_EQ(static_cast<DWORD>(TYMED_ISTREAM), out.tymed);
  ASSERT_NE(stream, out.pstm);
  STATSTG stat{};
  // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
  ASSERT_EQ(S_OK, out.pstm->Stat(&stat, STATFLAG_NONAME));
  EXPECT_EQ(8u, stat.cbSize.QuadPart);
  ReleaseStgMedium(&out);

  // No temporary storage can be made: out of memory; an unknown type: DV_E_TYMED.
  struct Case {
    const char* name;
    DWORD tymed;
    HRESULT expected;
  };
  for (const Case& c : {Case{"storage", TYMED_ISTORAGE, E_OUTOFMEMORY}, Case{"unknown", 0x100, DV_E_TYMED}}) {
    SCOPED_TRACE(c.name);
    STGMEDIUM odd{};
    odd.tymed = c.tymed;
    FORMATETC format = Format(701, c.tymed);
    // Keeping a copy is the step that fails here, and SetData passes on the same code that
    // CopyMedium returns when called directly.
    EXPECT_EQ(c.expected, source->SetData(&format, &odd, FALSE));
    STGMEDIUM copy{};
    EXPECT_EQ(c.expected, CZROleDataSource::CopyMedium(format, odd, &copy));
  }
}

TEST_F(DataObjectsTest, TheEnumeratorsNextAndSkip) {
  std::vector<FORMATETC> formats = {Format(1, 1), Format(2, 1), Format(3, 1)};
  ATL::CComPtr<IEnumFORMATETC> e;
  ASSERT_EQ(S_OK, CEnumFORMATETC::Create(formats, &e));
  // The interface has no way to ask for the position, so the object behind it is used to see
  // whether a failed step moved it.
  auto* object = static_cast<CEnumFORMATETC*>(e.p);
  FORMATETC got[3] = {};
  struct Step {
    const char* name;
    std::function<HRESULT()> run;
    HRESULT expected;
    size_t position;
  };
  ULONG fetched = 0;
  // The steps share one enumerator, so each starts where the one before it stopped and their order
  // matters. A missing fetched count is accepted for a single format; with two the caller could
  // not learn how many came. Skip does all or nothing: from position 1 of 3, skipping three stays
  // at 1, and skipping two reaches 3.
  const Step steps[] = {
      {"two without a fetched count", [&] { return e->Next(2, got, nullptr); }, S_FALSE, 0},
      {"one without a fetched count", [&] { return e->Next(1, got, nullptr); }, S_OK, 1},
      {"a null array", [&] { return e->Next(1, nullptr, &fetched); }, E_INVALIDARG, 1},
      {"none", [&] { return e->Next(0, got, &fetched); }, S_FALSE, 1},
      {"skip more than remain", [&] { return e->Skip(3); }, S_FALSE, 1},
      {"skip what remains", [&] { return e->Skip(2); }, S_OK, 3},
      {"next at the end", [&] { return e->Next(1, got, &fetched); }, S_FALSE, 3},
      {"reset", [&] { return e->Reset(); }, S_OK, 0},
      {"all three", [&] { return e->Next(3, got, &fetched); }, S_OK, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.expected, step.run());
    EXPECT_EQ(step.position, object->Position());
  }
  // Both values come from the last step, the only one that fills all three entries.
  EXPECT_EQ(3u, fetched);
  EXPECT_EQ(static_cast<CLIPFORMAT>(3), got[2].cfFormat);
  IEnumFORMATETC* clone = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(E_NOTIMPL, e->Clone(&clone));
  EXPECT_EQ(nullptr, clone);
}

TEST_F(DataObjectsTest, TheDropSourceCancelsGoesOnAndDrops) {
  ATL::CComObject<CMRDropSource>* object = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<CMRDropSource>::CreateInstance(&object));
  // The object starts with no references, so the smart pointer takes the first one and later
  // destroys it.
  ATL::CComPtr<IDropSource> source(object);
  struct Case {
    BOOL escape;
    DWORD keys;
    HRESULT expected;
  };
  // Escape is looked at before the keys and cancels whether or not the left button, 0x1, is down.
  // Without Escape the held button continues the drag. Once it is up the drop follows, even with
  // Ctrl, 0x8, still pressed.
  const Case cases[] = {{TRUE, 0x1, DRAGDROP_S_CANCEL}, {TRUE, 0, DRAGDROP_S_CANCEL}, {FALSE, 0x1, S_OK},
                        {FALSE, 0, DRAGDROP_S_DROP}, {FALSE, 0x8, DRAGDROP_S_DROP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.escape) + " " + std::to_string(c.keys));
    EXPECT_EQ(c.expected, source->QueryContinueDrag(c.escape, c.keys));
  }
  for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE}) {
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(effect));
  }
}

TEST_F(DataObjectsTest, TheMirrorDataObjectForwardsOrFailsWithoutItsSource) {
  const std::u16string list = FileDropList::Join({u"C:\\a"});
  // The block goes straight into the data object and the test keeps no handle to it. What GetData
  // returns below is released as a medium of its own.
  ATL::CComPtr<IDataObject> data = CMRDataObject::ForFileDrop(FileDropList::Build(list, FileDropList::ExactBytes(list)));
  ASSERT_TRUE(data);
  FORMATETC hdrop = Format(CF_HDROP, TYMED_HGLOBAL);
  STGMEDIUM out{};
  ASSERT_EQ(S_OK, data->GetData(&hdrop, &out));
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\a"}), FileDropList::Read(out.hGlobal));
  ReleaseStgMedium(&out);
  ATL::CComPtr<IDataObjectExtra> extra;
  ASSERT_EQ(S_OK, data->QueryInterface(__uuidof(IDataObjectExtra), reinterpret_cast<void**>(&extra)));
  EXPECT_EQ(S_OK, extra->ExtraOperation(7));

  // With the switch on, creating the object still succeeds and just its inner data source is
  // missing. Callers can therefore hold such an object, and each of its methods has to cope.
  CMRDataObject::FailInnerCreation(true);
  ATL::CComObject<CMRDataObject>* object = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<CMRDataObject>::CreateInstance(&object));
  ATL::CComPtr<IDataObject> empty(object);
  ASSERT_FALSE(object->HasInner());
  STGMEDIUM medium{};
  IEnumFORMATETC* formats = nullptr;
  // All nine IDataObject methods are called without an inner source. The advise calls give
  // E_NOTIMPL on the data source itself, so E_FAIL here shows that the mirror object answered and
  // did not forward.
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"GetData", [&] { return empty->GetData(&hdrop, &medium); }},
      {"GetDataHere", [&] { return empty->GetDataHere(&hdrop, &medium); }},
      {"QueryGetData", [&] { return empty->QueryGetData(&hdrop); }},
      {"GetCanonicalFormatEtc", [&] { return empty->GetCanonicalFormatEtc(&hdrop, &hdrop); }},
      {"SetData", [&] { return empty->SetData(&hdrop, &medium, FALSE); }},
      {"EnumFormatEtc", [&] { return empty->EnumFormatEtc(DATADIR_GET, &formats); }},
      {"DAdvise", [&] { return empty->DAdvise(&hdrop, 0, nullptr, nullptr); }},
      {"DUnadvise", [&] { return empty->DUnadvise(0); }},
      {"EnumDAdvise", [&] { return empty->EnumDAdvise(nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(E_FAIL, call());
  }
}

TEST_F(DataObjectsTest, TheThreeClassesAreRegisteredAndMadeByTheirFactories) {
  // Registration has to come first, because the names read from the registry below are written by
  // it.
  ASSERT_EQ(S_OK, DllRegisterServer());
  struct Case {
    const char16_t* name;
    CLSID clsid;
  };
  const Case cases[] = {{u"CMRDataObject", CLSID_MRDataObject},
                        {u"CZROleDataSource", CLSID_ZROleDataSource},
                        {u"CMRDropSource", CLSID_MRDropSource}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    const std::u16string name(c.name);
    WCHAR text[128] = {};
    // The size is counted in bytes, not characters, and RegGetValueW overwrites it, so it is set
    // anew for each class.
    DWORD size = sizeof text;
    // The key repeats the class name and ends in a version, as in "CMRDataObject.CMRDataObject.1",
    // whose default value is "CMRDataObject Object".
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CLASSES_ROOT, (name + u"." + name + u".1").c_str(), nullptr,
                                          RRF_RT_REG_SZ, nullptr, text, &size));
    EXPECT_EQ(name + u" Object", std::u16string(text));
    ATL::CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, DllGetClassObject(c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    ATL::CComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)));
    ATL::CComPtr<IProvideClassInfo> info;
    // Asking the new object for IProvideClassInfo checks its interface map as well, which creating
    // it as IUnknown would not.
    EXPECT_EQ(S_OK, object->QueryInterface(__uuidof(IProvideClassInfo), reinterpret_cast<void**>(&info)));
  }
}

}  // namespace
}  // namespace pandrel::test
