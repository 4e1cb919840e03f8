// CItemLogicBase: the logic of a cell of any kind. It owns the painter its
// derived class makes and passes the painter operations on to it unchanged;
// without a painter (it could not be made) the setters and Draw do nothing,
// GetIconPath is empty and GetIconTexture false.
//
// Which logic a kind gets: CreateItemLogic (ItemLogicFactory.h).
#pragma once

#include <memory>

#include "itemgrid/IItemLogic.h"
#include "itemgrid/ItemIconPainterBase.h"

class CItemLogicBase : public IItemLogic {
 public:
  CItemLogicBase();
  virtual ~CItemLogicBase();
  CItemLogicBase(const CItemLogicBase&) = delete;
  CItemLogicBase& operator=(const CItemLogicBase&) = delete;

  void SetItem(IOrvixItem* cell) override;
  void SetItemId(UINT32 id) override;
  void SetIconWidth(int width) override;
  void SetIconHeight(int height) override;
  void SetIconPath(CZRStringW path) override;
  CZRStringW GetIconPath() override;
  bool GetIconTexture(HTEXTURE* texture) override;
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;
  void ResetIcon() override;
  void SetOwner(IOrvixItem* cell) override;

  // The cell's state as its kind sees it; nothing for the base.
  virtual void UpdateState();

  IOrvixItem* Owner() const { return m_owner; }
  CItemIconPainterBase* Painter() const { return m_painter.get(); }

 protected:
  IOrvixItem* m_owner = nullptr;
  std::unique_ptr<CItemIconPainterBase> m_painter;
};
