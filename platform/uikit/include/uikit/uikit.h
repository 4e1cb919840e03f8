// The GUI framework stand-in: everything the system may use.
#pragma once

#include "uikit/LXAnimation.h"
#include "uikit/LXControls.h"
#include "uikit/LXEdit.h"
#include "uikit/LXElement.h"
#include "uikit/LXListView.h"
#include "uikit/LXMenu.h"
#include "uikit/LXObjects.h"
#include "uikit/LXScrollView.h"
#include "uikit/LXTreeView.h"
#include "uikit/LXTypes.h"
#include "uikit/LXUtil.h"
#include "uikit/LXWindow.h"
#include "uikit/ZRCore.h"
