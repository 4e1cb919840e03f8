/*
 * Installs the painter at construction; a failed allocation leaves m_painter null instead of
 * throwing.
 */
#include "itemgrid/NativeItemLogic.h"

#include <new>

#include "itemgrid/NativeItemIconPainter.h"

CNativeItemLogic::CNativeItemLogic() { m_painter.reset(new (std::nothrow) CNativeItemIconPainter()); }

CNativeItemLogic::~CNativeItemLogic() = default;
