#include "sharedkit/ZRData.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Releases at scope end; the tests check reference counts by hand.
template <class I>
struct Owned {
  I* p = nullptr;
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  I** operator&() { return &p; }
};

Owned<IZRData>& MakeData(Owned<IZRData>& d) {
  EXPECT_TRUE(Util::Data::CreateZRData(&d));
  return d;
}

std::u16string TakeBstr(BSTR b) {
  std::u16string s(b ? b : u"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return s;
}

// A foreign COM object that counts its references and may run a callback
// when its last one goes.
class Probe : public IUnknown {
 public:
  explicit Probe(std::function<void()> onFinal = {}) : m_onFinal(std::move(onFinal)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == __uuidof(IUnknown)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    if (--refs == 0 && m_onFinal) m_onFinal();
    return refs;
  }
  ULONG refs = 1;

 private:
  std::function<void()> m_onFinal;
};

TEST(ZRData, CreateFunctionsAndInterfaces) {
  EXPECT_FALSE(Util::Data::CreateZRData(nullptr));
  EXPECT_FALSE(Util::Data::CreateZRArray(nullptr));
  EXPECT_FALSE(Util::Data::CreateZRBuffer(nullptr));

  Owned<IZRData> data;
  MakeData(data);
  EXPECT_EQ(data->GetCount(), 0u);
  void* p = nullptr;
  ASSERT_EQ(data->QueryInterface(__uuidof(IUnknown), &p), S_OK);
  EXPECT_EQ(p, static_cast<IUnknown*>(data.p));
  static_cast<IUnknown*>(p)->Release();
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(data->QueryInterface(__uuidof(IZRArray), &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(data->AddRef(), 2u);
  EXPECT_EQ(data->Release(), 1u);

  Owned<IZRArray> array;
  ASSERT_TRUE(Util::Data::CreateZRArray(&array));
  IZRArray* asArray = nullptr;
  ASSERT_EQ(array->QueryInterface(IID_PPV_ARGS(&asArray)), S_OK);
  EXPECT_EQ(asArray, array.p);
  asArray->Release();

  Owned<IZRBuffer> buffer;
  ASSERT_TRUE(Util::Data::CreateZRBuffer(&buffer));
  IZRBuffer* asBuffer = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_PPV_ARGS(&asBuffer)), S_OK);
  asBuffer->Release();
}

TEST(ZRData, TypedValuesAndConversions) {
  Owned<IZRData> data;
  MakeData(data);
  ASSERT_EQ(data->SetBool(u"bool", TRUE), S_OK);
  ASSERT_EQ(data->SetInt(u"int", -5), S_OK);
  ASSERT_EQ(data->SetDword(u"dword", 0xFFFFFFF0u), S_OK);
  ASSERT_EQ(data->SetInt64(u"small64", 123), S_OK);
  ASSERT_EQ(data->SetInt64(u"big64", 1LL << 40), S_OK);
  ASSERT_EQ(data->SetDouble(u"real", 2.5), S_OK);
  ASSERT_EQ(data->SetString(u"text", u"中文 text"), S_OK);

  struct Row {
    const char16_t* name;
    ZRValueType type;
    HRESULT asBool, asInt, asDword, asInt64, asDouble, asString;
  };
  const HRESULT ok = S_OK, no = DISP_E_TYPEMISMATCH;
  const Row rows[] = {
      {u"bool", ZRValueType::Bool, ok, no, no, no, no, no},
      {u"int", ZRValueType::Int, no, ok, ok, ok, ok, no},
      {u"dword", ZRValueType::Int, no, ok, ok, ok, ok, no},
      {u"small64", ZRValueType::Int64, no, ok, ok, ok, ok, no},
      {u"big64", ZRValueType::Int64, no, no, no, ok, ok, no},
      {u"real", ZRValueType::Double, no, no, no, no, ok, no},
      {u"text", ZRValueType::String, no, no, no, no, no, ok},
      {u"missing", ZRValueType::None, DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND,
       DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND, DISP_E_MEMBERNOTFOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
    EXPECT_EQ(data->GetType(row.name), row.type);
    EXPECT_EQ(data->HasKey(row.name), row.type != ZRValueType::None);
    BOOL b = 77;
    LONG i = 77;
    DWORD d = 77;
    LONGLONG l = 77;
    DOUBLE r = 77;
    BSTR s = nullptr;
    EXPECT_EQ(data->GetBool(row.name, &b), row.asBool);
    EXPECT_EQ(data->GetInt(row.name, &i), row.asInt);
    EXPECT_EQ(data->GetDword(row.name, &d), row.asDword);
    EXPECT_EQ(data->GetInt64(row.name, &l), row.asInt64);
    EXPECT_EQ(data->GetDouble(row.name, &r), row.asDouble);
    EXPECT_EQ(data->GetString(row.name, &s), row.asString);
    // A failed read leaves the out value as it was.
    if (FAILED(row.asBool)) {
      EXPECT_EQ(b, 77);
    }
    if (FAILED(row.asInt)) {
      EXPECT_EQ(i, 77);
    }
    if (FAILED(row.asString)) {
      EXPECT_EQ(s, nullptr);
    }
    SysFreeString(s);
  }

  LONG i = 0;
  DWORD d = 0;
  LONGLONG l = 0;
  DOUBLE r = 0;
  BOOL b = FALSE;
  BSTR s = nullptr;
  ASSERT_EQ(data->GetBool(u"bool", &b), S_OK);
  EXPECT_EQ(b, TRUE);
  ASSERT_EQ(data->GetInt(u"int", &i), S_OK);
  EXPECT_EQ(i, -5);
  ASSERT_EQ(data->GetDword(u"int", &d), S_OK);
  EXPECT_EQ(d, 0xFFFFFFFBu);
  ASSERT_EQ(data->GetDword(u"dword", &d), S_OK);
  EXPECT_EQ(d, 0xFFFFFFF0u);
  ASSERT_EQ(data->GetInt64(u"big64", &l), S_OK);
  EXPECT_EQ(l, 1LL << 40);
  ASSERT_EQ(data->GetDouble(u"real", &r), S_OK);
  EXPECT_EQ(r, 2.5);
  ASSERT_EQ(data->GetString(u"text", &s), S_OK);
  EXPECT_EQ(TakeBstr(s), u"中文 text");

  // A negative 64-bit value does not read as a DWORD.
  ASSERT_EQ(data->SetInt64(u"neg64", -1), S_OK);
  EXPECT_EQ(data->GetDword(u"neg64", &d), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(data->GetInt(u"neg64", &i), S_OK);
  EXPECT_EQ(i, -1);

  // A null text stores an empty one; null names and outs are refused.
  ASSERT_EQ(data->SetString(u"empty", nullptr), S_OK);
  ASSERT_EQ(data->GetString(u"empty", &s), S_OK);
  EXPECT_EQ(TakeBstr(s), u"");
  EXPECT_EQ(data->SetInt(nullptr, 1), E_POINTER);
  EXPECT_EQ(data->GetInt(nullptr, &i), E_POINTER);
  EXPECT_EQ(data->GetInt(u"int", nullptr), E_POINTER);
  EXPECT_EQ(data->GetType(nullptr), ZRValueType::None);
  EXPECT_EQ(data->SetData(u"x", nullptr), E_POINTER);

  // Names are exact.
  EXPECT_FALSE(data->HasKey(u"INT"));
  ASSERT_EQ(data->SetInt(u"", 9), S_OK);
  EXPECT_EQ(data->GetInt(u"", &i), S_OK);
  EXPECT_EQ(i, 9);
}

TEST(ZRData, MemberOrderReplaceRemoveAndEnumerate) {
  Owned<IZRData> data;
  MakeData(data);
  for (const char16_t* name : {u"b", u"a", u"c", u"d"}) ASSERT_EQ(data->SetInt(name, 1), S_OK);
  // Setting a name again, even with another kind, keeps its place.
  ASSERT_EQ(data->SetString(u"a", u"again"), S_OK);
  EXPECT_EQ(data->Remove(u"c"), S_OK);
  EXPECT_EQ(data->Remove(u"c"), S_FALSE);
  EXPECT_EQ(data->Remove(nullptr), E_POINTER);
  ASSERT_EQ(data->SetInt(u"c", 2), S_OK);

  std::vector<std::u16string> names;
  for (ULONG i = 0; i < data->GetCount(); ++i) {
    BSTR name = nullptr;
    ASSERT_EQ(data->GetKeyAt(i, &name), S_OK);
    names.push_back(TakeBstr(name));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"a", u"d", u"c"}));
  EXPECT_EQ(data->GetType(u"a"), ZRValueType::String);
  // The index stays right for the members after a removed one.
  LONG value = 0;
  ASSERT_EQ(data->GetInt(u"c", &value), S_OK);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(data->GetInt(u"d", &value), S_OK);
  EXPECT_EQ(value, 1);

  BSTR name = nullptr;
  EXPECT_EQ(data->GetKeyAt(4, &name), DISP_E_BADINDEX);
  EXPECT_EQ(data->GetKeyAt(0, nullptr), E_POINTER);
  EXPECT_EQ(data->Clear(), S_OK);
  EXPECT_EQ(data->GetCount(), 0u);
  EXPECT_FALSE(data->HasKey(u"b"));
}

TEST(ZRData, StoredObjectsAreReferencedAndReleased) {
  Probe probe;
  {
    Owned<IZRData> data;
    MakeData(data);
    ASSERT_EQ(data->SetUnknown(u"obj", &probe), S_OK);
    EXPECT_EQ(probe.refs, 2u);
    IUnknown* out = nullptr;
    ASSERT_EQ(data->GetUnknown(u"obj", &out), S_OK);
    EXPECT_EQ(out, &probe);
    EXPECT_EQ(probe.refs, 3u);
    out->Release();
    IZRData* wrong = nullptr;
    EXPECT_EQ(data->GetData(u"obj", &wrong), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(wrong, nullptr);

    // Replacing the member releases the old object.
    ASSERT_EQ(data->SetInt(u"obj", 1), S_OK);
    EXPECT_EQ(probe.refs, 1u);
    ASSERT_EQ(data->SetUnknown(u"obj", &probe), S_OK);
    ASSERT_EQ(data->Remove(u"obj"), S_OK);
    EXPECT_EQ(probe.refs, 1u);
    ASSERT_EQ(data->SetUnknown(u"obj", &probe), S_OK);
    ASSERT_EQ(data->SetUnknown(u"again", &probe), S_OK);
    EXPECT_EQ(probe.refs, 3u);
  }
  // The container's last release releases what it held.
  EXPECT_EQ(probe.refs, 1u);

  // Nested containers come back with a reference for the caller and also
  // answer as IUnknown.
  Owned<IZRData> outer, inner;
  MakeData(outer);
  MakeData(inner);
  ASSERT_EQ(outer->SetData(u"inner", inner.p), S_OK);
  ASSERT_EQ(inner->SetInt(u"n", 42), S_OK);
  Owned<IZRData> back;
  ASSERT_EQ(outer->GetData(u"inner", &back), S_OK);
  EXPECT_EQ(back.p, inner.p);
  LONG n = 0;
  ASSERT_EQ(back->GetInt(u"n", &n), S_OK);
  EXPECT_EQ(n, 42);
  Owned<IUnknown> asUnknown;
  ASSERT_EQ(outer->GetUnknown(u"inner", &asUnknown), S_OK);
  EXPECT_EQ(asUnknown.p, static_cast<IUnknown*>(inner.p));
}

// The released value may call back into its container (a handler that drops
// its data object, for one); the container must be consistent by then.
TEST(ZRData, ReleaseOfOldValueMayReenter) {
  Owned<IZRData> data;
  MakeData(data);
  ULONG seenCount = 99;
  bool seenKey = true;
  Probe probe([&] {
    seenCount = data->GetCount();
    seenKey = data->HasKey(u"obj");
    LONG v = 0;
    EXPECT_EQ(data->GetInt(u"after", &v), S_OK);
  });
  ASSERT_EQ(data->SetUnknown(u"obj", &probe), S_OK);
  ASSERT_EQ(data->SetInt(u"after", 3), S_OK);
  probe.Release();  // only the container holds it now
  ASSERT_EQ(data->Remove(u"obj"), S_OK);
  EXPECT_EQ(seenCount, 1u);
  EXPECT_FALSE(seenKey);
}

TEST(ZRData, CyclesAreRefused) {
  Owned<IZRData> a, b;
  MakeData(a);
  MakeData(b);
  Owned<IZRArray> list;
  ASSERT_TRUE(Util::Data::CreateZRArray(&list));

  EXPECT_EQ(a->SetData(u"self", a.p), E_INVALIDARG);
  EXPECT_EQ(list->AppendArray(list.p), E_INVALIDARG);
  ASSERT_EQ(a->SetData(u"b", b.p), S_OK);
  EXPECT_EQ(b->SetData(u"a", a.p), E_INVALIDARG);
  ASSERT_EQ(b->SetArray(u"list", list.p), S_OK);
  EXPECT_EQ(list->AppendData(a.p), E_INVALIDARG);
  // Through the untyped setter as well.
  EXPECT_EQ(list->AppendUnknown(static_cast<IUnknown*>(b.p)), E_INVALIDARG);
  EXPECT_EQ(b->GetCount(), 1u);
  EXPECT_EQ(list->GetCount(), 0u);

  // Sharing without a cycle is fine.
  Owned<IZRData> shared;
  MakeData(shared);
  ASSERT_EQ(a->SetData(u"s1", shared.p), S_OK);
  ASSERT_EQ(b->SetData(u"s2", shared.p), S_OK);
  ASSERT_EQ(list->AppendData(shared.p), S_OK);
  ASSERT_EQ(list->AppendData(shared.p), S_OK);
  EXPECT_EQ(shared->SetData(u"a", a.p), E_INVALIDARG);
}

TEST(ZRArray, ValuesInOrder) {
  Owned<IZRArray> array;
  ASSERT_TRUE(Util::Data::CreateZRArray(&array));
  Owned<IZRData> child;
  MakeData(child);
  Owned<IZRBuffer> bytes;
  ASSERT_TRUE(Util::Data::CreateZRBuffer(&bytes));
  ASSERT_EQ(array->AppendBool(FALSE), S_OK);
  ASSERT_EQ(array->AppendInt(-7), S_OK);
  ASSERT_EQ(array->AppendDword(7u), S_OK);
  ASSERT_EQ(array->AppendInt64(LLONG_MIN), S_OK);
  ASSERT_EQ(array->AppendDouble(0.25), S_OK);
  ASSERT_EQ(array->AppendString(u"s"), S_OK);
  ASSERT_EQ(array->AppendData(child.p), S_OK);
  ASSERT_EQ(array->AppendBuffer(bytes.p), S_OK);
  EXPECT_EQ(array->AppendData(nullptr), E_POINTER);
  ASSERT_EQ(array->GetCount(), 8u);

  const ZRValueType types[] = {ZRValueType::Bool,   ZRValueType::Int,    ZRValueType::Int,
                               ZRValueType::Int64,  ZRValueType::Double, ZRValueType::String,
                               ZRValueType::Data,   ZRValueType::Buffer};
  for (ULONG i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(array->GetType(i), types[i]);
  }
  EXPECT_EQ(array->GetType(8), ZRValueType::None);

  BOOL b = TRUE;
  ASSERT_EQ(array->GetBool(0, &b), S_OK);
  EXPECT_EQ(b, FALSE);
  LONG i = 0;
  ASSERT_EQ(array->GetInt(1, &i), S_OK);
  EXPECT_EQ(i, -7);
  LONGLONG l = 0;
  ASSERT_EQ(array->GetInt64(3, &l), S_OK);
  EXPECT_EQ(l, LLONG_MIN);
  EXPECT_EQ(array->GetInt(3, &i), DISP_E_TYPEMISMATCH);
  DOUBLE r = 0;
  ASSERT_EQ(array->GetDouble(2, &r), S_OK);
  EXPECT_EQ(r, 7.0);
  BSTR s = nullptr;
  ASSERT_EQ(array->GetString(5, &s), S_OK);
  EXPECT_EQ(TakeBstr(s), u"s");
  Owned<IZRData> backChild;
  ASSERT_EQ(array->GetData(6, &backChild), S_OK);
  EXPECT_EQ(backChild.p, child.p);
  Owned<IZRBuffer> backBytes;
  ASSERT_EQ(array->GetBuffer(7, &backBytes), S_OK);
  EXPECT_EQ(backBytes.p, bytes.p);

  EXPECT_EQ(array->GetInt(8, &i), DISP_E_BADINDEX);
  EXPECT_EQ(array->GetInt(0, nullptr), E_POINTER);
  EXPECT_EQ(array->RemoveAt(8), DISP_E_BADINDEX);
  ASSERT_EQ(array->RemoveAt(0), S_OK);
  ASSERT_EQ(array->GetInt(0, &i), S_OK);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(array->GetCount(), 7u);
  ASSERT_EQ(array->Clear(), S_OK);
  EXPECT_EQ(array->GetCount(), 0u);
}

TEST(ZRArray, StoredObjectsReleasedOnRemoveClearAndLastRelease) {
  Probe probe;
  Owned<IZRArray> array;
  ASSERT_TRUE(Util::Data::CreateZRArray(&array));
  ASSERT_EQ(array->AppendUnknown(&probe), S_OK);
  ASSERT_EQ(array->AppendUnknown(&probe), S_OK);
  ASSERT_EQ(array->AppendUnknown(&probe), S_OK);
  EXPECT_EQ(probe.refs, 4u);
  ASSERT_EQ(array->RemoveAt(1), S_OK);
  EXPECT_EQ(probe.refs, 3u);
  ASSERT_EQ(array->Clear(), S_OK);
  EXPECT_EQ(probe.refs, 1u);
  ASSERT_EQ(array->AppendUnknown(&probe), S_OK);
  array.p->Release();
  array.p = nullptr;
  EXPECT_EQ(probe.refs, 1u);
}

TEST(ZRBuffer, BytesWriteAppendReadResize) {
  Owned<IZRBuffer> buffer;
  ASSERT_TRUE(Util::Data::CreateZRBuffer(&buffer));
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetData(), nullptr);

  const BYTE bytes[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(buffer->Write(bytes, 5), S_OK);
  ASSERT_EQ(buffer->Write(bytes, 3), S_OK);  // replaces
  ASSERT_EQ(buffer->GetSize(), 3u);
  ASSERT_EQ(buffer->Append(bytes + 3, 2), S_OK);
  ASSERT_EQ(buffer->GetSize(), 5u);
  EXPECT_EQ(std::vector<BYTE>(buffer->GetData(), buffer->GetData() + 5),
            std::vector<BYTE>(bytes, bytes + 5));

  // The buffer's own bytes as the source.
  ASSERT_EQ(buffer->Append(buffer->GetData(), buffer->GetSize()), S_OK);
  ASSERT_EQ(buffer->GetSize(), 10u);
  EXPECT_EQ(buffer->GetData()[9], 5);
  ASSERT_EQ(buffer->Write(buffer->GetData() + 8, 2), S_OK);
  ASSERT_EQ(buffer->GetSize(), 2u);
  EXPECT_EQ(buffer->GetData()[0], 4);

  BYTE out[8] = {};
  ULONG read = 99;
  ASSERT_EQ(buffer->Read(1, out, 8, &read), S_OK);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(out[0], 5);
  ASSERT_EQ(buffer->Read(2, out, 8, &read), S_OK);
  EXPECT_EQ(read, 0u);
  ASSERT_EQ(buffer->Read(100, out, 8, nullptr), S_OK);

  ASSERT_EQ(buffer->Resize(4), S_OK);
  EXPECT_EQ(buffer->GetData()[2], 0);
  EXPECT_EQ(buffer->GetData()[3], 0);
  buffer->GetWritableData()[3] = 9;
  ASSERT_EQ(buffer->Read(3, out, 1, &read), S_OK);
  EXPECT_EQ(out[0], 9);

  EXPECT_EQ(buffer->Write(nullptr, 1), E_POINTER);
  EXPECT_EQ(buffer->Append(nullptr, 1), E_POINTER);
  EXPECT_EQ(buffer->Read(0, nullptr, 1, &read), E_POINTER);
  ASSERT_EQ(buffer->Write(nullptr, 0), S_OK);
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetData(), nullptr);
}

}  // namespace
