// Item kinds and the id ranges that decide them. Item ids are unsigned 32-bit
// numbers: an application's id is its platform application id; folders and
// local programs get theirs from the application-position service.
#pragma once

#include "winapi/types.h"

// The values cross the cell interface as UINT32 (put_Type, ItemInfo::type).
enum class ItemType : UINT32 {
  Unknown = 0,
  App = 1,
  LocalProgram = 2,
  Folder = 3,
  BuiltInApp = 4,
};

// The id ranges, inclusive.
inline constexpr UINT32 kAppIdFirst = 200002000;
inline constexpr UINT32 kAppIdLast = 899999999;
inline constexpr UINT32 kBuiltInAppIdFirst = 200000000;
inline constexpr UINT32 kBuiltInAppIdLast = 200000999;
inline constexpr UINT32 kFolderIdFirst = 200001500;
inline constexpr UINT32 kFolderIdLast = 200001599;
inline constexpr UINT32 kLocalProgramIdFirst = 200001600;
inline constexpr UINT32 kLocalProgramIdLast = 200001999;
// The mirror screen's desktop items and contacts: above every application
// id, so no install or push event meant for an application reaches them.
inline constexpr UINT32 kMirrorItemIdFirst = 900000000;
inline constexpr UINT32 kMirrorItemIdLast = 999999999;
// The first folder id is the platform's own folder (the toolbox), which the
// app screen treats apart from the user's folders.
inline constexpr UINT32 kSystemFolderId = kFolderIdFirst;

// The kind of an id; ids between the ranges (200001000 to 200001499 among
// them) are unknown.
constexpr ItemType GetItemTypeFromId(UINT32 id) {
  if (id >= kAppIdFirst && id <= kAppIdLast) return ItemType::App;
  if (id >= kBuiltInAppIdFirst && id <= kBuiltInAppIdLast) return ItemType::BuiltInApp;
  if (id >= kFolderIdFirst && id <= kFolderIdLast) return ItemType::Folder;
  if (id >= kLocalProgramIdFirst && id <= kLocalProgramIdLast) return ItemType::LocalProgram;
  return ItemType::Unknown;
}
