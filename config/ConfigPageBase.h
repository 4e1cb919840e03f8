// A page of the settings centre, and the factory that makes the page of a
// kind. The settings centre builds a page into its page container, shows
// and hides it, reloads it after a login, applies it and deletes it with
// its window.
#pragma once

#include "winapi/types.h"

struct ILXElement;

class ConfigPageBase {
 public:
  static constexpr int kGeneral = 0;
  static constexpr int kMessage = 1;

  virtual ~ConfigPageBase() = default;

  // Builds the page's element inside the page container.
  virtual bool Create(ILXElement* parent) = 0;
  // 5 shows the page, 0 hides it.
  virtual void Show(int command) = 0;
  // Reads the settings into the controls; only the account-bound ones when
  // roamingOnly (after a login).
  virtual bool LoadValues(bool roamingOnly) = 0;
  // Writes the changed settings; false when the page refuses (nothing of it
  // written), so the window stays on the page.
  virtual bool Apply() = 0;
  virtual bool IsChanged() = 0;
  // The unsaved changes are dropped.
  virtual void DiscardChanges() = 0;

  HWND OwnerWindow() const { return m_owner; }
  int Kind() const { return m_kind; }

 protected:
  ConfigPageBase(HWND owner, int kind) : m_owner(owner), m_kind(kind) {}

  HWND m_owner;
  int m_kind;
};

// A new page of the kind, owned by the caller; null for a kind without a
// page. The message page's subsystem fills its kind through
// SetConfigPageMaker.
ConfigPageBase* CreateConfigPage(int kind, HWND owner);

using ConfigPageMaker = ConfigPageBase* (*)(HWND owner);
// Fills (null empties) the maker of a kind; returns the one it held.
ConfigPageMaker SetConfigPageMaker(int kind, ConfigPageMaker maker);
