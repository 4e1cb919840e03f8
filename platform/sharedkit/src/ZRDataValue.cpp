#include "ZRDataValue.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace sharedkit::data {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

template <class I>
HRESULT ReadRef(const Value& value, I** out) {
  const auto* ref = std::get_if<Ref<I>>(&value);
  if (!ref) return DISP_E_TYPEMISMATCH;
  *out = ref->Get();
  (*out)->AddRef();
  return S_OK;
}

}  // namespace

ZRValueType TypeOf(const Value& value) {
  return std::visit(Overload{
                        [](const std::monostate&) { return ZRValueType::None; },
                        [](const bool&) { return ZRValueType::Bool; },
                        [](const int32_t&) { return ZRValueType::Int; },
                        [](const int64_t&) { return ZRValueType::Int64; },
                        [](const double&) { return ZRValueType::Double; },
                        [](const std::u16string&) { return ZRValueType::String; },
                        [](const Ref<IZRData>&) { return ZRValueType::Data; },
                        [](const Ref<IZRArray>&) { return ZRValueType::Array; },
                        [](const Ref<IZRBuffer>&) { return ZRValueType::Buffer; },
                        [](const Ref<IUnknown>&) { return ZRValueType::Unknown; },
                    },
                    value);
}

HRESULT ReadBool(const Value& value, BOOL* out) {
  const bool* b = std::get_if<bool>(&value);
  if (!b) return DISP_E_TYPEMISMATCH;
  *out = *b ? TRUE : FALSE;
  return S_OK;
}

HRESULT ReadInt(const Value& value, LONG* out) {
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    *out = *i;
    return S_OK;
  }
  if (const int64_t* i = std::get_if<int64_t>(&value)) {
    if (*i < std::numeric_limits<LONG>::min() || *i > std::numeric_limits<LONG>::max()) {
      return DISP_E_TYPEMISMATCH;
    }
    *out = static_cast<LONG>(*i);
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ReadDword(const Value& value, DWORD* out) {
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    *out = static_cast<DWORD>(*i);
    return S_OK;
  }
  if (const int64_t* i = std::get_if<int64_t>(&value)) {
    if (*i < 0 || *i > std::numeric_limits<DWORD>::max()) return DISP_E_TYPEMISMATCH;
    *out = static_cast<DWORD>(*i);
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ReadInt64(const Value& value, LONGLONG* out) {
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    *out = *i;
    return S_OK;
  }
  if (const int64_t* i = std::get_if<int64_t>(&value)) {
    *out = *i;
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ReadDouble(const Value& value, DOUBLE* out) {
  if (const double* d = std::get_if<double>(&value)) {
    *out = *d;
  } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
    *out = *i;
  } else if (const int64_t* l = std::get_if<int64_t>(&value)) {
    *out = static_cast<double>(*l);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT ReadString(const Value& value, BSTR* out) {
  const std::u16string* s = std::get_if<std::u16string>(&value);
  if (!s) return DISP_E_TYPEMISMATCH;
  BSTR copy = SysAllocStringLen(s->data(), static_cast<UINT>(s->size()));
  if (!copy) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

HRESULT ReadData(const Value& value, IZRData** out) { return ReadRef(value, out); }
HRESULT ReadArray(const Value& value, IZRArray** out) { return ReadRef(value, out); }
HRESULT ReadBuffer(const Value& value, IZRBuffer** out) { return ReadRef(value, out); }

HRESULT ReadUnknown(const Value& value, IUnknown** out) {
  IUnknown* unknown = std::visit(Overload{
                                     [](const Ref<IZRData>& r) -> IUnknown* { return r.Get(); },
                                     [](const Ref<IZRArray>& r) -> IUnknown* { return r.Get(); },
                                     [](const Ref<IZRBuffer>& r) -> IUnknown* { return r.Get(); },
                                     [](const Ref<IUnknown>& r) -> IUnknown* { return r.Get(); },
                                     [](const auto&) -> IUnknown* { return nullptr; },
                                 },
                                 value);
  if (!unknown) return DISP_E_TYPEMISMATCH;
  unknown->AddRef();
  *out = unknown;
  return S_OK;
}

const Container* ContainerOf(const Value& value) {
  IUnknown* unknown = std::visit(Overload{
                                     [](const Ref<IZRData>& r) -> IUnknown* { return r.Get(); },
                                     [](const Ref<IZRArray>& r) -> IUnknown* { return r.Get(); },
                                     [](const Ref<IUnknown>& r) -> IUnknown* { return r.Get(); },
                                     [](const auto&) -> IUnknown* { return nullptr; },
                                 },
                                 value);
  return unknown ? dynamic_cast<const Container*>(unknown) : nullptr;
}

bool Container::Reaches(const Container* target) const {
  // Iterative, with a visited set: nesting may be deep and sub-objects shared.
  std::vector<const Container*> pending{this};
  std::unordered_set<const Container*> seen{this};
  while (!pending.empty()) {
    const Container* current = pending.back();
    pending.pop_back();
    if (current == target) return true;
    struct Walk {
      std::vector<const Container*>* pending;
      std::unordered_set<const Container*>* seen;
    } walk{&pending, &seen};
    current->VisitValues(
        [](const Value& value, void* context) {
          auto* w = static_cast<Walk*>(context);
          const Container* child = ContainerOf(value);
          if (child && w->seen->insert(child).second) w->pending->push_back(child);
        },
        &walk);
  }
  return false;
}

HRESULT CheckNoCycle(const Container* into, const Value& value) {
  const Container* child = ContainerOf(value);
  if (child && child->Reaches(into)) return E_INVALIDARG;
  return S_OK;
}

}  // namespace sharedkit::data
