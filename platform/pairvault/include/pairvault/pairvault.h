// pairvault: the platform's key-value storage files.
//
// Each storage file is an SQLite database with one table,
//   pairs (key TEXT PRIMARY KEY, value BLOB),
// whose values keep their kind: a dword is an INTEGER, a text a TEXT (UTF-8 on
// disk, UTF-16 at this interface), a blob a BLOB. A getter of one kind does
// not read a value of another kind (it fails and leaves its output alone).
//
// Handles are 32-bit values counting up from 1 and never 0; 0 is "no store".
// A handle stays valid until CloseKeyValueStorage; every entry is safe from
// any thread.
//
// The storage lock is a real inter-process lock: GetStorageLock opens an
// immediate SQLite transaction on the file, so another process (or another
// handle of the same file) that asks for the lock waits until the holder
// releases it, and the holder's writes become visible together at the
// release. The lock belongs to the handle and is re-entrant: each
// GetStorageLock that succeeded needs one ReleaseStorageLock. Writes outside
// the lock are committed one by one. Closing a handle that still holds the
// lock commits what it wrote and logs it.
//
// A file that is not a usable storage database (not SQLite, damaged, a table
// of another shape) is logged, moved aside as "<name>.corrupt" (or
// "<name>.corrupt.N" when that exists) and replaced by a fresh, empty store.
// A file that merely cannot be opened now (no access, busy) is left alone
// and the open fails.
#pragma once

#include "winapi/types.h"

extern "C" {

// Opens (creating it and its folder when missing) the storage file at a
// Windows path given in UTF-8, e.g. the shared data folder followed by
// "MiscConfig.db". 0 when the path maps nowhere or the file cannot be opened.
DWORD OpenKeyValueStorage(LPCSTR utf8Path);
// The same with a wide path.
DWORD OpenKeyValueStorageW(LPCWSTR path);
// Closes the handle. FALSE for a handle that is not open.
BOOL CloseKeyValueStorage(DWORD storage);

// Takes the storage lock for this handle, waiting for another holder to
// release it (up to a time-out, then FALSE with a log line). Re-entrant.
BOOL GetStorageLock(DWORD storage);
// Gives one level of the lock back; the last one commits. FALSE when the
// handle does not hold the lock.
BOOL ReleaseStorageLock(DWORD storage);

// Dword values. GetDword leaves *value untouched and answers FALSE when the
// key is absent or holds another kind of value.
BOOL GetDword(DWORD storage, LPCSTR key, DWORD* value);
BOOL SetDword(DWORD storage, LPCSTR key, DWORD value);

// Text values. `*units` holds the capacity of `buffer` in UTF-16 units,
// terminating zero included. On success the text and a zero are copied and
// *units becomes the text's length without the zero. With a null buffer, or
// one too small (FALSE, nothing copied), *units becomes the capacity needed.
BOOL GetText(DWORD storage, LPCSTR key, LPWSTR buffer, DWORD* units);
BOOL SetText(DWORD storage, LPCSTR key, LPCWSTR text);

// Blob values, with the same size protocol in bytes (no terminator).
BOOL GetBlob(DWORD storage, LPCSTR key, void* buffer, DWORD* bytes);
BOOL SetBlob(DWORD storage, LPCSTR key, const void* data, DWORD bytes);

// Removes a key of any kind. TRUE also when the key was absent.
BOOL DeleteKey(DWORD storage, LPCSTR key);

}  // extern "C"
