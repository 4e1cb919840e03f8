/*
 * Gives a folder cell its icon painter, null when allocation fails.
 */
#include "itemgrid/FolderItemLogic.h"

#include <new>

#include "itemgrid/FolderItemIconPainter.h"

CFolderItemLogic::CFolderItemLogic() { m_painter.reset(new (std::nothrow) CFolderItemIconPainter()); }

CFolderItemLogic::~CFolderItemLogic() = default;
