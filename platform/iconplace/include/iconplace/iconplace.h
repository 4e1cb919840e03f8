// iconplace: the platform's application-position service, linked by the
// system. It keeps the signed-in user's application positions (pages,
// folders, names, icons, new-application marks).
//
// So far it has the opening and closing that the desktop's start-up and
// shut-down make; the positions, their queries, changes and callbacks come
// with the icon grid and stand on the same open state: every query answers
// "nothing" while the service is closed.
//
// Calls run on the UI thread.
#pragma once

#include "winapi/types.h"

extern "C" {

// Opens the service with the two texts it shows for new folders and for the
// platform's toolbox (null BSTRs are empty texts). The texts are copied; a
// second call while open takes the new texts. TRUE.
BOOL OXInitAppPos(BSTR newFolderNameFormat, BSTR toolboxName);

// Closes the service. TRUE when it was open, FALSE when there was nothing to
// close (never opened, or closed already); the desktop's shut-down hands this
// value to the host.
BOOL OXUnInitAppPos();

// --- Items and folders --------------------------------------------------------
//
// Ids are item ids (applications and folders). While the service is closed,
// nothing exists.

// 1 when the service knows the item (an application on the pages or in a
// folder, or a folder), else 0.
BYTE OXIsExist(DWORD id);
// How many applications the folder holds (0 for an unknown folder).
DWORD OXGetAppCountInFolder(DWORD folderId);
// The application at that index of the folder, in the folder's order;
// 0xFFFFFFFF for an unknown folder or an index past the end.
DWORD OXGetAppIdInFolder(DWORD folderId, DWORD index);

}  // extern "C"
