// IStream over a global block, and the storage that is not here.

#include <algorithm>
#include <cstring>

#include "winapi/memory.h"
#include "winapi/stream.h"
#include "winapi/unknown_impl.h"

namespace {

// A stream whose whole content is the global block; its size is always asked of the block and not
// stored. Only m_position is kept, and it may lie past the end. With m_delete set the stream owns
// the block and frees it with its last reference.
class HGlobalStream final : public winapi::internal::UnknownImpl<IStream> {
 public:
  HGlobalStream(HGLOBAL block, bool deleteOnRelease) : m_block(block), m_delete(deleteOnRelease) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Answered here, with the reference that COM requires; other interface ids go on to the base
    // class.
    if (out != nullptr && iid == __uuidof(ISequentialStream)) {
      *out = static_cast<ISequentialStream*>(this);
      AddRef();
      return S_OK;
    }
    return UnknownImpl<IStream>::QueryInterface(iid, out);
  }

  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead != nullptr) *pcbRead = 0;
    if (pv == nullptr) return STG_E_INVALIDPOINTER;
    const SIZE_T size = GlobalSize(m_block);
    // Testing the position first keeps size - m_position from wrapping round when a Seek went past
    // the end. With 10 bytes and position 8, a request for 5 reads 2; at the end the call succeeds
    // with 0 bytes.
    const ULONG n = m_position >= size ? 0 : static_cast<ULONG>(std::min<SIZE_T>(cb, size - m_position));
    if (n > 0) {
      const auto* data = static_cast<const BYTE*>(GlobalLock(m_block));
      if (data == nullptr) return E_FAIL;
      std::memcpy(pv, data + m_position, n);
      GlobalUnlock(m_block);
    }
    m_position += n;
    if (pcbRead != nullptr) *pcbRead = n;
    return S_OK;
  }

  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten != nullptr) *pcbWritten = 0;
    if (pv == nullptr) return STG_E_INVALIDPOINTER;
    // An empty write never grows the block, not even when the position is past its end.
    if (cb == 0) return S_OK;
    // With 10 bytes, position 8 and cb 5, end is 13 and the block grows to 13. Starting from
    // position 20 instead, Resize fills bytes 10 to 19 with zeros, so the gap has defined content.
    const ULONGLONG end = m_position + cb;
    if (end > GlobalSize(m_block) && !Resize(end)) return STG_E_MEDIUMFULL;
    auto* data = static_cast<BYTE*>(GlobalLock(m_block));
    if (data == nullptr) return E_FAIL;
    std::memcpy(data + m_position, pv, cb);
    GlobalUnlock(m_block);
    m_position = end;
    if (pcbWritten != nullptr) *pcbWritten = cb;
    return S_OK;
  }

  // Moving past the end is allowed and leaves the block as it is until something is written there.
  // A target before the start fails and keeps the old position: with 10 bytes, -4 from the end
  // gives 6, and -11 is refused.
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_position); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(GlobalSize(m_block)); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    m_position = static_cast<ULONGLONG>(target);
    if (newPosition != nullptr) newPosition->QuadPart = m_position;
    return S_OK;
  }

  // Can shrink as well as grow the block. The position is not moved, so after shrinking it may lie
  // past the end, where Read returns 0 bytes.
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override { return Resize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL; }

  STDMETHODIMP CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                      ULARGE_INTEGER* pcbWritten) override {
    if (pcbRead != nullptr) pcbRead->QuadPart = 0;
    if (pcbWritten != nullptr) pcbWritten->QuadPart = 0;
    if (target == nullptr) return STG_E_INVALIDPOINTER;
    const SIZE_T size = GlobalSize(m_block);
    // The request is cut to what is left, so a huge cb simply means "to the end".
    const ULONGLONG left = m_position >= size ? 0 : size - m_position;
    ULONGLONG want = std::min<ULONGLONG>(cb.QuadPart, left);
    ULONGLONG read = 0;
    ULONGLONG written = 0;
    BYTE chunk[4096];
    while (want > 0) {
      ULONG got = 0;
      // Reading through Read moves this stream's position along. A copy of 10000 bytes runs in
      // chunks of 4096, 4096 and 1808.
      const HRESULT hr = Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(want, sizeof chunk)), &got);
      if (FAILED(hr) || got == 0) break;
      read += got;
      ULONG put = 0;
      const HRESULT wrote = target->Write(chunk, got, &put);
      written += put;
      if (FAILED(wrote)) {
        // Both counts are reported on failure too. They can differ, since the last chunk was read
        // in full before the target refused it.
        if (pcbRead != nullptr) pcbRead->QuadPart = read;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = written;
        return wrote;
      }
      want -= got;
    }
    if (pcbRead != nullptr) pcbRead->QuadPart = read;
    if (pcbWritten != nullptr) pcbWritten->QuadPart = written;
    return S_OK;
  }

  // Writes go straight into the block, so there is nothing left to commit.
  STDMETHODIMP Commit(DWORD) override { return S_OK; }
  STDMETHODIMP Revert() override { return S_OK; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    // The name stays null from the zeroed struct whatever the flag says, so the caller has no
    // string to free.
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = GlobalSize(m_block);
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  STDMETHODIMP Clone(IStream** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }

  HGLOBAL Block() const { return m_block; }
  static HGlobalStream* Of(IStream* stream);

 protected:
  ~HGlobalStream() override {
    if (m_delete) (void)GlobalFree(m_block);
  }

 private:
  bool Resize(ULONGLONG size) {
    // Limits a stream to 2 GiB minus one byte, which also keeps the size within SIZE_T on a 32-bit
    // build.
    if (size > 0x7FFFFFFFu) return false;
    const SIZE_T old = GlobalSize(m_block);
    HGLOBAL grown = GlobalReAlloc(m_block, static_cast<SIZE_T>(size == 0 ? 0 : size), GMEM_MOVEABLE);
    if (grown == nullptr) return false;
    // Reallocation may return a different handle, so one obtained earlier can be out of date after
    // a write or SetSize; Block gives the current one. On failure m_block is left alone and the
    // old content stays usable.
    m_block = grown;
    if (size > old) {
      auto* data = static_cast<BYTE*>(GlobalLock(m_block));
      if (data != nullptr) {
        // GMEM_MOVEABLE alone leaves added bytes undefined, so everything from the old size on is
        // cleared here.
        std::memset(data + old, 0, static_cast<size_t>(size - old));
        GlobalUnlock(m_block);
      }
    }
    return true;
  }

  HGLOBAL m_block;
  bool m_delete;
  ULONGLONG m_position = 0;
};

// Yields null for an IStream of another class, which GetHGlobalFromStream turns into E_INVALIDARG.
HGlobalStream* HGlobalStream::Of(IStream* stream) { return dynamic_cast<HGlobalStream*>(stream); }

}  // namespace

// A given block keeps its content and is read from position 0. A null one is replaced by a new
// empty block; if fDeleteOnRelease is FALSE, that block outlives the stream and the caller has to
// fetch it with GetHGlobalFromStream to free it.
HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm) {
  if (ppstm == nullptr) return E_INVALIDARG;
  *ppstm = nullptr;
  HGLOBAL block = hGlobal != nullptr ? hGlobal : GlobalAlloc(GMEM_MOVEABLE, 0);
  if (block == nullptr) return E_OUTOFMEMORY;
  *ppstm = new HGlobalStream(block, fDeleteOnRelease != FALSE);
  return S_OK;
}

// Passes out the handle without giving up ownership: a stream made with fDeleteOnRelease still
// frees the block when it goes away.
HRESULT WINAPI GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal) {
  if (phglobal == nullptr) return E_INVALIDARG;
  *phglobal = nullptr;
  HGlobalStream* stream = pstm != nullptr ? HGlobalStream::Of(pstm) : nullptr;
  if (stream == nullptr) return E_INVALIDARG;
  *phglobal = stream->Block();
  return S_OK;
}

// Fails for each call and stores null first, so the caller never holds an uninitialised storage
// pointer.
HRESULT WINAPI StgCreateDocfile(const OLECHAR*, DWORD, DWORD, IStorage** ppstgOpen) {
  if (ppstgOpen == nullptr) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  return STG_E_INSUFFICIENTMEMORY;
}
