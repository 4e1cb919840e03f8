// iconplace: the platform's application-position service, linked by the
// system. It keeps the signed-in user's application positions: one ordered
// page sequence of applications and folders, each folder's ordered
// applications, and per item a name, the 48- and 16-pixel icon paths, the
// path of a local program and the new-application mark.
//
// Ids are item ids (applications 200002000 to 899999999, built-in ones
// 200000000 to 200000999, local programs 200001600 to 200001999, folders
// 200001500 to 200001599); an id in the folder range is a folder. 200001500
// is the system folder, whose name is the toolbox text given to
// OXInitAppPos. OXAP_NONE (-1) means none: no folder (the pages), append at
// the end.
//
// The positions are kept per account in the account's folder
// (Documents\Karvest Files\Orvix\<account>\AppPositions.json, "All Users"
// while nobody is logged in), rewritten through a temporary file renamed over
// the old one after every change. A damaged file is logged and moved aside
// (".corrupt"), and the service starts empty. When the current account
// changes while the service is open, the new account's positions are loaded
// and the reload callbacks run.
//
// While the service is closed nothing exists: every query answers "nothing"
// and every change fails. Calls and callbacks run on the UI thread.
#pragma once

#include "winapi/types.h"

inline constexpr DWORD OXAP_NONE = 0xFFFFFFFFu;
inline constexpr DWORD OXAP_SYSTEM_FOLDER = 200001500;
inline constexpr DWORD OXAP_FIRST_USER_FOLDER = 200001501;
inline constexpr DWORD OXAP_LAST_FOLDER = 200001599;

// Change callbacks. A container id is OXAP_NONE for the pages or the id of the
// folder whose content changed; the arrays are valid for the call only; the
// user data comes last, as registered.
typedef void (CALLBACK* OXAPAddAppCallback)(const DWORD* containerIds, DWORD containerCount, const DWORD* itemIds,
                                            DWORD itemCount, DWORD insertedBeforeId, void* user);
typedef void (CALLBACK* OXAPRemoveAppCallback)(const DWORD* containerIds, DWORD containerCount,
                                               const DWORD* itemIds, DWORD itemCount, void* user);
typedef void (CALLBACK* OXAPMoveAppCallback)(const DWORD* containerIds, DWORD containerCount, const DWORD* itemIds,
                                             DWORD itemCount, DWORD movedBeforeId, void* user);
typedef void (CALLBACK* OXAPUpdateAppCallback)(const DWORD* containerIds, DWORD containerCount,
                                               const DWORD* itemIds, DWORD itemCount, void* user);
typedef void (CALLBACK* OXAPReloadCallback)(void* user);

extern "C" {

// Opens the service with the two texts it shows for new folders and for the
// system folder (null BSTRs are empty texts) and loads the current account's
// positions. The texts are copied; a second call while open takes the new
// texts and keeps the positions. TRUE.
//
// The new-folder format names a folder made by OXAddFolder: its "%d" becomes
// the folder's number (id - 200001500) and "%%" a "%"; nothing else in it is
// read as a format.
BOOL OXInitAppPos(BSTR newFolderNameFormat, BSTR toolboxName);

// Closes the service. TRUE when it was open, FALSE when there was nothing to
// close (never opened, or closed already); the desktop's shut-down hands this
// value to the host. Registrations stay until their owners remove them.
BOOL OXUnInitAppPos();

// --- Reading ---------------------------------------------------------------

// The applications (every item that is not a folder), in the service's
// order: the page sequence with each folder's applications at the folder's
// place. OXGetAllAppList fills up to `capacity` ids and answers how many.
DWORD OXGetAllAppCount();
DWORD OXGetAllAppList(DWORD* buffer, DWORD capacity);

// The page sequence (applications and folders) in order; OXAP_NONE past the
// end.
DWORD OXGetAppCountInPage();
DWORD OXGetAppIdInPage(DWORD index);

// How many folders there are, how many applications all folders hold
// together, how many items carry the new mark.
DWORD OXGetFolderCount();
DWORD OXGetAllAppCountInFolder();
DWORD OXGetNewAppCount();

// How many applications the folder holds (0 for an unknown folder); the
// application at that index, in the folder's order (OXAP_NONE for an unknown
// folder or an index past the end).
DWORD OXGetAppCountInFolder(DWORD folderId);
DWORD OXGetAppIdInFolder(DWORD folderId, DWORD index);

// The folder that holds the application; OXAP_NONE on the pages, for a
// folder, and for an unknown id.
DWORD OXGetFolderIdOfApp(DWORD id);

// TRUE with *text a new BSTR (the caller frees it) when the item is known;
// FALSE with *text null otherwise. A text the item does not have is empty.
BOOL OXGetName(DWORD id, BSTR* text);
BOOL OXGetIcon48(DWORD id, BSTR* text);
BOOL OXGetIcon16(DWORD id, BSTR* text);
BOOL OXGetNativeAppPath(DWORD id, BSTR* text);

// 1 when the service knows the item (placed on the pages or in a folder, or
// a folder), else 0.
BYTE OXIsExist(DWORD id);
// 1 when the item carries the new mark.
BYTE OXIsNewApp(DWORD id);

// --- Changing ----------------------------------------------------------------
//
// Every change is stored first and then reported through the callbacks,
// before the call returns; a change that leaves everything as it was answers
// TRUE and reports nothing. A refused change (service closed, null or empty
// id array, an unknown id, a folder moved into a folder, a "before" id that is
// neither in the target nor among the moved ids, or a store that cannot be
// written) changes nothing, reports nothing and answers FALSE (OXAP_NONE for
// OXAddFolder).

// Renames an item (update callback). FALSE for a null name and for the system
// folder, whose name is the toolbox text.
BOOL OXSetName(DWORD id, LPCWSTR name);
// Clears the item's new mark (update callback when it was set). TRUE when the
// item is known.
BOOL OXRemoveNewAppId(DWORD id);

// A new, empty folder with the lowest free id from 200001501 to 200001599,
// named from the new-folder format; it is placed by OXAppendToPage or
// OXInsertToPage, which report it. OXAP_NONE when no id is free. The argument
// is not used.
DWORD OXAddFolder(DWORD reserved);

// Places items on the pages or in a folder, before `beforeId` (OXAP_NONE, or
// an id no longer in the target once the moved ids have left it: at the end),
// in the order given. Items leaving other containers are reported with one
// remove callback naming those containers; the target reports a move when any
// moved id was in it already, else an add, with every moved id and beforeId.
BOOL OXAppendToPage(DWORD id);
BOOL OXInsertToPage(DWORD id, DWORD beforeId);
BOOL OXMoveToPage(const DWORD* ids, DWORD count, DWORD beforeId);
BOOL OXMoveToFolder(const DWORD* ids, DWORD count, DWORD folderId, DWORD beforeId);

// Removes applications or folders; a removed folder takes its applications
// with it. One remove callback names every container that lost an item (a
// removed folder that held applications among them) and every removed id.
BOOL OXRemoveApp(const DWORD* ids, DWORD count);

// --- Callbacks -----------------------------------------------------------------
//
// Each takes (callback, user data); FALSE for a null callback; registering a
// pair again keeps one registration. The removals take the same pair and
// answer TRUE when it was registered; they are safe inside a callback (a
// removed pair is not called again, not even later in the same delivery).

BOOL OXRegisterAPAddAppCallback(OXAPAddAppCallback fn, void* user);
BOOL OXUnRegisterAPAddAppCallback(OXAPAddAppCallback fn, void* user);
BOOL OXRegisterAPRemoveAppCallback(OXAPRemoveAppCallback fn, void* user);
BOOL OXUnRegisterAPRemoveAppCallback(OXAPRemoveAppCallback fn, void* user);
BOOL OXRegisterAPMoveAppCallback(OXAPMoveAppCallback fn, void* user);
BOOL OXUnRegisterAPMoveAppCallback(OXAPMoveAppCallback fn, void* user);
BOOL OXRegisterAPReloadCallback(OXAPReloadCallback fn, void* user);
BOOL OXUnRegisterAPReloadCallback(OXAPReloadCallback fn, void* user);
BOOL OXRegisterAPUpdateAppCallback(OXAPUpdateAppCallback fn, void* user);
BOOL OXUnRegisterAPUpdateAppCallback(OXAPUpdateAppCallback fn, void* user);

}  // extern "C"
