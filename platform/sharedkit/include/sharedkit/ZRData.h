// The platform's typed data objects, reference counted like COM objects:
//
//   IZRData    values by name (a property bag): booleans, 32-bit and 64-bit
//              integers, reals, texts, nested data objects, arrays, buffers
//              and any other COM object. Names are compared exactly (case
//              matters); the members keep the order in which their names
//              were first set, and setting a name again keeps its place.
//   IZRArray   an ordered list of values of the same kinds.
//   IZRBuffer  a block of bytes.
//
// Every object handed out (by the Create functions or a getter) carries one
// reference for the caller. Objects stored in a data object or an array are
// referenced by it until they are replaced, removed or the container goes
// away. A container cannot be stored into itself or into anything it already
// contains (a cycle would never be freed); such a store answers E_INVALIDARG.
//
// Reference counting is safe from any thread; the contents are for one thread
// at a time.
//
// Getters answer S_OK and write the value, or leave the out value untouched
// and answer:
//   E_POINTER               a null name or out pointer
//   DISP_E_MEMBERNOTFOUND   no member of that name (IZRData)
//   DISP_E_BADINDEX         an index at or past the end (IZRArray)
//   DISP_E_TYPEMISMATCH     the value is of another kind
// Integers convert where no value is lost: a 32-bit integer reads as LONG or
// DWORD (the same 32 bits), as 64-bit and as a real; a 64-bit integer reads as
// LONG or DWORD when it fits that type, and as a real. Nothing else converts.
#pragma once

#include "winapi/com.h"
#include "winapi/types.h"

enum class ZRValueType : int {
  None = 0,  // no such member
  Bool,
  Int,    // 32 bits, set as LONG or DWORD
  Int64,
  Double,
  String,
  Data,
  Array,
  Buffer,
  Unknown,  // any other COM object
};

struct IZRArray;
struct IZRBuffer;

struct IZRData : IUnknown {
  STDMETHOD(SetBool)(LPCWSTR name, BOOL value) PURE;
  STDMETHOD(SetInt)(LPCWSTR name, LONG value) PURE;
  STDMETHOD(SetDword)(LPCWSTR name, DWORD value) PURE;
  STDMETHOD(SetInt64)(LPCWSTR name, LONGLONG value) PURE;
  STDMETHOD(SetDouble)(LPCWSTR name, DOUBLE value) PURE;
  // The text is copied; a null text stores an empty one.
  STDMETHOD(SetString)(LPCWSTR name, LPCWSTR value) PURE;
  // A null object answers E_POINTER.
  STDMETHOD(SetData)(LPCWSTR name, IZRData* value) PURE;
  STDMETHOD(SetArray)(LPCWSTR name, IZRArray* value) PURE;
  STDMETHOD(SetBuffer)(LPCWSTR name, IZRBuffer* value) PURE;
  STDMETHOD(SetUnknown)(LPCWSTR name, IUnknown* value) PURE;

  STDMETHOD(GetBool)(LPCWSTR name, BOOL* value) PURE;
  STDMETHOD(GetInt)(LPCWSTR name, LONG* value) PURE;
  STDMETHOD(GetDword)(LPCWSTR name, DWORD* value) PURE;
  STDMETHOD(GetInt64)(LPCWSTR name, LONGLONG* value) PURE;
  STDMETHOD(GetDouble)(LPCWSTR name, DOUBLE* value) PURE;
  // A new BSTR for the caller to free (SysFreeString).
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) PURE;
  STDMETHOD(GetData)(LPCWSTR name, IZRData** value) PURE;
  STDMETHOD(GetArray)(LPCWSTR name, IZRArray** value) PURE;
  STDMETHOD(GetBuffer)(LPCWSTR name, IZRBuffer** value) PURE;
  // Any stored object: data objects, arrays and buffers answer here too.
  STDMETHOD(GetUnknown)(LPCWSTR name, IUnknown** value) PURE;

  // ZRValueType::None when there is no such member (or the name is null).
  STDMETHOD_(ZRValueType, GetType)(LPCWSTR name) PURE;
  STDMETHOD_(BOOL, HasKey)(LPCWSTR name) PURE;
  // S_OK when removed, S_FALSE when there was no such member.
  STDMETHOD(Remove)(LPCWSTR name) PURE;
  STDMETHOD(Clear)() PURE;

  // Enumeration in member order: the names at 0 .. GetCount() - 1.
  STDMETHOD_(ULONG, GetCount)() PURE;
  STDMETHOD(GetKeyAt)(ULONG index, BSTR* name) PURE;
};
PANDREL_INTERFACE_ID(IZRData, "56DE8273-9C07-4F15-93BE-33090A84A3D7")

struct IZRArray : IUnknown {
  STDMETHOD_(ULONG, GetCount)() PURE;

  STDMETHOD(AppendBool)(BOOL value) PURE;
  STDMETHOD(AppendInt)(LONG value) PURE;
  STDMETHOD(AppendDword)(DWORD value) PURE;
  STDMETHOD(AppendInt64)(LONGLONG value) PURE;
  STDMETHOD(AppendDouble)(DOUBLE value) PURE;
  STDMETHOD(AppendString)(LPCWSTR value) PURE;
  STDMETHOD(AppendData)(IZRData* value) PURE;
  STDMETHOD(AppendArray)(IZRArray* value) PURE;
  STDMETHOD(AppendBuffer)(IZRBuffer* value) PURE;
  STDMETHOD(AppendUnknown)(IUnknown* value) PURE;

  STDMETHOD(GetBool)(ULONG index, BOOL* value) PURE;
  STDMETHOD(GetInt)(ULONG index, LONG* value) PURE;
  STDMETHOD(GetDword)(ULONG index, DWORD* value) PURE;
  STDMETHOD(GetInt64)(ULONG index, LONGLONG* value) PURE;
  STDMETHOD(GetDouble)(ULONG index, DOUBLE* value) PURE;
  STDMETHOD(GetString)(ULONG index, BSTR* value) PURE;
  STDMETHOD(GetData)(ULONG index, IZRData** value) PURE;
  STDMETHOD(GetArray)(ULONG index, IZRArray** value) PURE;
  STDMETHOD(GetBuffer)(ULONG index, IZRBuffer** value) PURE;
  STDMETHOD(GetUnknown)(ULONG index, IUnknown** value) PURE;

  // ZRValueType::None past the end.
  STDMETHOD_(ZRValueType, GetType)(ULONG index) PURE;
  // The later values move down by one. DISP_E_BADINDEX past the end.
  STDMETHOD(RemoveAt)(ULONG index) PURE;
  STDMETHOD(Clear)() PURE;
};
PANDREL_INTERFACE_ID(IZRArray, "206500EF-4312-4991-A230-B8C711FB8B39")

struct IZRBuffer : IUnknown {
  // Replaces the contents by a copy of the bytes (null with length 0 empties
  // it; null with a length answers E_POINTER).
  STDMETHOD(Write)(const void* data, ULONG length) PURE;
  STDMETHOD(Append)(const void* data, ULONG length) PURE;
  // New bytes are zero. E_OUTOFMEMORY when the size cannot be had.
  STDMETHOD(Resize)(ULONG length) PURE;
  STDMETHOD(Clear)() PURE;
  // Copies up to `length` bytes from `offset`; *read gets the count (0 at or
  // past the end). read may be null.
  STDMETHOD(Read)(ULONG offset, void* out, ULONG length, ULONG* read) PURE;

  STDMETHOD_(ULONG, GetSize)() PURE;
  // The bytes, valid until the buffer changes; null while it is empty.
  STDMETHOD_(const BYTE*, GetData)() PURE;
  STDMETHOD_(BYTE*, GetWritableData)() PURE;
};
PANDREL_INTERFACE_ID(IZRBuffer, "190C3FAA-6F26-42D6-A1A4-E9A0237EC7AF")

namespace Util::Data {

// Each makes an empty object and stores it in *out with one reference for the
// caller. False (and *out untouched) when out is null or memory runs out.
[[nodiscard]] bool CreateZRData(IZRData** out);
[[nodiscard]] bool CreateZRArray(IZRArray** out);
[[nodiscard]] bool CreateZRBuffer(IZRBuffer** out);

}  // namespace Util::Data
