/*
 * Compares the strings first, so a default picture never costs a disk lookup.
 */
#include "itemgrid/IconPathCheck.h"

#include "itemgrid/ShellIcon.h"

bool NeedsDefaultPicture(const CZRStringW& path, const CZRStringW& file, const CZRStringW& fallback) {
  if (!path.IsEmpty() && path.Compare(fallback) == 0) return false;
  return file.IsEmpty() || !PathExistsOrDenied(file);
}
