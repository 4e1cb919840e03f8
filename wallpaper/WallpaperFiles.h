// The path tests and folder walks of the wallpaper history.
#pragma once

#include <string>
#include <vector>

// Lower-cased, the first occurrence of ".bmp", ".jpg", ".png" or ".jpeg" in
// the path ends it.
bool IsPictureFile(const std::u16string& path);
// The same with ".gif".
bool IsGifFile(const std::u16string& path);
// The same with ".swf".
bool IsFlashFile(const std::u16string& path);
// The file name (after the last "\") holds "%Thumb%.jpg" after at least one
// other character.
bool IsThumbnailName(const std::u16string& path);

// Every file below the folder (sub-folders too, in the order the file system
// lists them) that is no thumbnail and is a picture, a GIF or a Flash
// wallpaper, appended as a full path.
void CollectPictures(const std::u16string& folder, std::vector<std::u16string>& out);
// Every thumbnail below the folder, appended the same way.
void CollectThumbnails(const std::u16string& folder, std::vector<std::u16string>& out);

// Deletes the folder with everything in it for good (the shell's delete, no
// confirmation, no recycle bin); the shell's result, 0 when all went.
int DeleteFolderTree(const std::u16string& folder);

// The attributes can be read, or reading them is denied: the path is there
// as far as the history can tell.
bool PathFoundOrDenied(const std::u16string& path);
