// CFmtString: fills the named placeholders of a template text, such as a
// URL or a tip of the string bundle.
//
//   CFmtString fmt;
//   fmt.PropertyDWord(u"NUM", 2, u"%lu");
//   fmt.DoFormat(u"还有$NUM$个应用可更新")  ->  u"还有2个应用可更新"
//
// Placeholder syntax: a property name between two dollar signs, "$NAME$".
// Names are compared exactly (case matters: "$num$" is not "$NUM$") and
// cannot contain '$'. In the template:
// - every placeholder of a set property is replaced by the property's text,
//   as often as it occurs;
// - a placeholder of a name nobody set, and any lone '$' ("$5", "a$b"), is
//   kept as it stands, so a text that merely contains a dollar sign is not
//   damaged;
// - the replacement texts are not scanned again: a value that itself holds
//   "$NAME$" (a user's text, a web reply) is inserted literally.
//
// One object is one set of properties; it may fill any number of templates.
// Not thread-safe; cheap to make on the stack.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sharedkit/ZRString.h"
#include "winapi/types.h"

class CFmtString {
 public:
  CFmtString() = default;

  // Sets the property to the number printed with a Windows printf format
  // (winapi/wcrt.h) that holds exactly one conversion of a 32-bit integer:
  // "%lu", "%u", "%d", "%x", "%08X", with optional text around it ("%lu+").
  // Any other format (none, two conversions, "%s", "%I64u", "*") would read
  // an argument that is not there; it is refused and the number printed with
  // "%lu". A null format is "%lu". A null, empty or '$'-holding name sets
  // nothing. Setting a name again replaces its value.
  void PropertyDWord(LPCWSTR name, DWORD value, LPCWSTR format = u"%lu");
  // Sets the property to the text (null: empty).
  void PropertyStr(LPCWSTR name, LPCWSTR value);

  // The template with its placeholders filled as the top of this file says;
  // empty for a null template.
  CZRStringW DoFormat(LPCWSTR templateText) const;

  // The text a property was set to, or null when it is not set.
  LPCWSTR GetProperty(LPCWSTR name) const;
  void Clear() { m_properties.clear(); }

  // True when the format is one the number properties accept.
  static bool IsNumberFormat(LPCWSTR format);

 private:
  void Set(LPCWSTR name, std::u16string value);

  // Few properties per object: a list searched in order is enough.
  std::vector<std::pair<std::u16string, std::u16string>> m_properties;
};
