#include "shell_icon_theme.h"

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "error_log.h"
#include "utf8.h"
#include "winapi/dispatch.h"
#include "winapi/icon_file.h"
#include "winapi/whole_file.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

// No picture of the theme is this large: do not read one that is.
constexpr std::uintmax_t kMaxPictureBytes = 4u << 20;
// How many themes deep the inheritance is followed (hicolor ends every chain).
constexpr int kMaxThemes = 4;

struct ThemeFolder {
  fs::path path;  // under the theme's folder
  int size = 0;
};

struct Theme {
  fs::path root;
  std::vector<ThemeFolder> folders;
};

struct State {
  std::mutex mutex;
  std::vector<Theme> themes;  // the theme in use first, then those it inherits
  // Decoded pictures by name and size; nothing stored for a miss too.
  std::map<std::pair<std::string, int>, std::shared_ptr<const winapi::internal::IconPixels>> pictures;
};

State& S() {
  static State* state = new State;
  return *state;
}

// The fixed-size PNG folders of a theme's index.theme, and its parents.
std::optional<Theme> ReadTheme(const fs::path& root, std::vector<std::string>* inherits) {
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  const std::string index = (root / "index.theme").string();
  if (!g_key_file_load_from_file(file, index.c_str(), G_KEY_FILE_NONE, &error)) {
    LogFault("icon theme: %s cannot be read: %s", index.c_str(), error != nullptr ? error->message : "?");
    g_clear_error(&error);
    g_key_file_free(file);
    return std::nullopt;
  }
  Theme theme{root, {}};
  // The theme's lists are separated by commas.
  g_key_file_set_list_separator(file, ',');
  gsize count = 0;
  gchar** folders = g_key_file_get_string_list(file, "Icon Theme", "Directories", &count, nullptr);
  for (gsize i = 0; folders != nullptr && i < count; ++i) {
    const int size = g_key_file_get_integer(file, folders[i], "Size", nullptr);
    gchar* type = g_key_file_get_string(file, folders[i], "Type", nullptr);
    const bool scalable = type != nullptr && g_strcmp0(type, "Scalable") == 0;
    g_free(type);
    // A scalable folder holds SVG pictures, which are not drawn here.
    if (size > 0 && size <= winapi::internal::kMaxIconFileSide && !scalable) {
      theme.folders.push_back(ThemeFolder{root / folders[i], size});
    }
  }
  g_strfreev(folders);
  gchar** parents = g_key_file_get_string_list(file, "Icon Theme", "Inherits", &count, nullptr);
  for (gsize i = 0; parents != nullptr && i < count; ++i) inherits->emplace_back(parents[i]);
  g_strfreev(parents);
  g_key_file_free(file);
  return theme;
}

std::optional<winapi::internal::IconPixels> ReadPicture(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxPictureBytes || ec) return std::nullopt;
  std::string bytes;
  if (!winapi::internal::ReadWholeFile(path, &bytes)) return std::nullopt;
  auto picture = winapi::internal::DecodeIconFile(bytes);
  if (!picture) LogFault("icon theme: %s is no picture that can be read", path.string().c_str());
  return picture;
}

// The picture of one name: the folder of the size first, else the nearest
// larger one, else the largest smaller; scaled to the size.
std::optional<winapi::internal::IconPixels> FindLocked(const std::vector<Theme>& themes, const std::string& name,
                                                      int size) {
  for (const Theme& theme : themes) {
    std::vector<const ThemeFolder*> order;
    for (const ThemeFolder& folder : theme.folders) order.push_back(&folder);
    std::stable_sort(order.begin(), order.end(), [size](const ThemeFolder* a, const ThemeFolder* b) {
      auto rank = [size](int s) { return s >= size ? s - size : 100000 + (size - s); };
      return rank(a->size) < rank(b->size);
    });
    for (const ThemeFolder* folder : order) {
      std::optional<winapi::internal::IconPixels> picture = ReadPicture(folder->path / (name + ".png"));
      if (!picture) continue;
      if (picture->width == size && picture->height == size) return picture;
      return winapi::internal::ScaleIconPixels(*picture, size);
    }
  }
  return std::nullopt;
}

[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] { ForgetIconTheme(); });
  return true;
}();

}  // namespace

bool UseIconTheme(const fs::path& folder) {
  std::vector<Theme> themes;
  std::vector<std::string> pending;
  std::optional<Theme> first = ReadTheme(folder, &pending);
  if (!first) {
    ForgetIconTheme();
    return false;
  }
  themes.push_back(std::move(*first));
  // The parents are the theme folders beside it; every chain ends at hicolor.
  pending.emplace_back("hicolor");
  for (size_t i = 0; i < pending.size() && static_cast<int>(themes.size()) < kMaxThemes; ++i) {
    const fs::path parent = folder.parent_path() / pending[i];
    const bool known = std::any_of(themes.begin(), themes.end(), [&](const Theme& t) { return t.root == parent; });
    if (known || pending[i].find('/') != std::string::npos) continue;
    std::vector<std::string> more;
    std::error_code ec;
    if (!fs::is_regular_file(parent / "index.theme", ec)) continue;
    if (std::optional<Theme> theme = ReadTheme(parent, &more)) themes.push_back(std::move(*theme));
    pending.insert(pending.end(), more.begin(), more.end());
  }
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.themes = std::move(themes);
  s.pictures.clear();
  return true;
}

void ForgetIconTheme() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.themes.clear();
  s.pictures.clear();
}

bool IconThemeInUse() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return !s.themes.empty();
}

std::optional<winapi::internal::IconPixels> ThemeIconPicture(const std::vector<std::string>& names, int size) {
  if (size < 1 || size > winapi::internal::kMaxIconFileSide) return std::nullopt;
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.themes.empty()) return std::nullopt;
  for (const std::string& name : names) {
    const auto key = std::make_pair(name, size);
    auto it = s.pictures.find(key);
    if (it == s.pictures.end()) {
      std::optional<winapi::internal::IconPixels> found = FindLocked(s.themes, name, size);
      it = s.pictures
               .emplace(key, found ? std::make_shared<const winapi::internal::IconPixels>(std::move(*found)) : nullptr)
               .first;
    }
    if (it->second) return *it->second;
  }
  return std::nullopt;
}

std::vector<std::string> IconNamesOfFile(std::u16string_view name) {
  std::vector<std::string> names;
  std::string utf8;
  // The type is guessed from the name alone, as the shell's icon of a type
  // is: the file's bytes are not read.
  const size_t slash = name.find_last_of(u"\\/");
  if (EncodeUtf8(slash == std::u16string_view::npos ? name : name.substr(slash + 1), utf8)) {
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(utf8.c_str(), nullptr, 0, &uncertain);
    if (type != nullptr) {
      GIcon* icon = g_content_type_get_icon(type);
      if (icon != nullptr && G_IS_THEMED_ICON(icon)) {
        for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n != nullptr && *n != nullptr;
             ++n) {
          names.emplace_back(*n);
        }
      }
      if (icon != nullptr) g_object_unref(icon);
      gchar* generic = g_content_type_get_generic_icon_name(type);
      if (generic != nullptr) names.emplace_back(generic);
      g_free(generic);
      g_free(type);
    }
  }
  names.emplace_back("application-x-generic");
  return names;
}

}  // namespace winapi::detail
