// CSearchAddin: puts the search box on the title bar's toolbar (group 1,
// order 6), starts it and, when local search is enabled, the local search
// service; takes the box down at the end.
#pragma once

#include "atl/atlbase.h"
#include "frame/IOrvixAddin.h"

struct ISearchCtrl;

class CSearchAddin : public IOrvixAddin {
 public:
  static constexpr int kToolbarGroup = 1;
  static constexpr int kToolbarOrder = 6;

  CSearchAddin() = default;
  ~CSearchAddin() override;

  bool Create() override;
  bool Init() override;
  void Notify() override {}
  bool Uninit() override;

  ISearchCtrl* Box() const { return m_box; }

 private:
  ATL::CComPtr<ISearchCtrl> m_box;
};
