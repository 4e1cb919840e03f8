// IItemLogic: everything about a cell that depends on its item's kind. The
// painter's operations, passed on to the logic's own painter, and the owner:
// the cell that the logic serves, whose badge an application's logic works
// out when it is given the cell.
//
// The logic holds a plain pointer to its cell: the cell owns the logic and
// destroys it before it goes.
#pragma once

#include "itemgrid/IItemIconPainter.h"

class IItemLogic : public IItemIconPainter {
 public:
  // Keeps the cell (not referenced), works out its state and hands the cell
  // to the painter; again for the same cell recomputes.
  virtual void SetOwner(IOrvixItem* cell) = 0;

 protected:
  ~IItemLogic() = default;
};
