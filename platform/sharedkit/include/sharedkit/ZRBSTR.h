// CZRBSTR: owns one BSTR (SysAllocString family) and frees it when it goes.
// A null BSTR is an empty text, as everywhere in COM.
#pragma once

#include "sharedkit/ZRString.h"
#include "winapi/com.h"

class CZRBSTR {
 public:
  CZRBSTR() = default;
  // A null text makes a null BSTR.
  CZRBSTR(LPCWSTR text);  // NOLINT: implicit, as the Windows class
  // length characters of text (zero-filled when text is null); embedded zeros kept.
  CZRBSTR(LPCWSTR text, UINT length);
  CZRBSTR(const CZRStringW& text);  // NOLINT: implicit, as the Windows class
  CZRBSTR(const CZRBSTR& other);
  CZRBSTR(CZRBSTR&& other) noexcept;
  ~CZRBSTR();

  CZRBSTR& operator=(const CZRBSTR& other);
  CZRBSTR& operator=(CZRBSTR&& other) noexcept;
  CZRBSTR& operator=(LPCWSTR text);
  CZRBSTR& operator=(const CZRStringW& text);

  operator BSTR() const { return m_str; }  // NOLINT: implicit, as the Windows class
  // For out parameters (BSTR*): the BSTR held so far is freed first, so a
  // callee that writes a new one does not leak the old.
  BSTR* operator&();

  // Characters, without the terminator (embedded zeros counted); 0 when null.
  UINT Length() const;
  bool IsEmpty() const { return Length() == 0; }
  // The text as a wide string (an empty one for null).
  CZRStringW ToString() const;

  // Hands the BSTR to the caller, who frees it; this object is left null.
  BSTR Detach();
  // Takes ownership of bstr, freeing the one held so far (unless it is the same).
  void Attach(BSTR bstr);
  void Empty();
  // A new copy for the caller (null for null).
  BSTR Copy() const;
  // *out = a copy; E_POINTER for a null out, E_OUTOFMEMORY when the copy fails.
  [[nodiscard]] HRESULT CopyTo(BSTR* out) const;

  void Append(LPCWSTR text);
  CZRBSTR& operator+=(LPCWSTR text) {
    Append(text);
    return *this;
  }

  // Ordinal comparison of the texts; null equals empty.
  friend bool operator==(const CZRBSTR& a, LPCWSTR b);
  friend bool operator==(const CZRBSTR& a, const CZRBSTR& b);

 private:
  BSTR m_str = nullptr;
};
