// The fence frame of the mirror benchmarks: the framework control, and fence
// operations that do nothing; a benchmark's frame adds the list and logic.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "mirrorscreen/IFencesFrame.h"

namespace bench {

class ATL_NO_VTABLE BenchFenceFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                      public TLXCustomControl<IFencesFrame, ILXControl> {
  typedef TLXCustomControl<IFencesFrame, ILXControl> Base;

 public:
  BEGIN_COM_MAP(BenchFenceFrame)
    COM_INTERFACE_ENTRY(IFencesFrame)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  INT32 GetFenceId() override { return 0; }
  void SetFenceId(INT32) override {}
  void SetTitle(LPCWSTR) override {}
  HRESULT SetTitleHidden(BOOL) override { return S_OK; }
  void SetMovable(BOOL) override {}
  HRESULT IsScrollBarShown(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetListExtent(WORD*) override { return E_NOTIMPL; }
  HRESULT GetListColumnCount(WORD*) override { return E_NOTIMPL; }
  UINT32 GetScreenCell() override { return 0; }
  void SetTitleIndent(INT32) override {}
  void Fold(BOOL) override {}
  HRESULT BeginTitleEdit() override { return S_OK; }
  BOOL IsFolded() override { return FALSE; }
  void HideTitleEdit() override {}
};

}  // namespace bench
