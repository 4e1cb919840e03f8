// The history's thumbnails: a picture cut to the thumbnail's proportions
// around its middle, stretched onto a canvas of the thumbnail's size and
// saved as JPEG beside the picture.
#pragma once

#include <string>

#include "winapi/types.h"

// The part of a width x height picture that keeps the thumbnail's aspect
// ratio, centred. The ratios are compared in single precision: a picture
// wider than the thumbnail loses columns (crop width height * tw / th,
// integer arithmetic), a taller one rows (crop height width * th / tw); equal
// ratios keep the whole picture. A 1024 x 768 picture for 150 x 112 keeps
// rows 2 to 765 (bottom 766).
RECT ThumbnailCrop(LONG width, LONG height, LONG thumbWidth, LONG thumbHeight);

// The thumbnail's path of a picture: the path without its extension followed
// by "%Thumb%.jpg".
std::u16string ThumbnailPathOf(const std::u16string& picture);

// Makes the thumbnail of a BMP, JPEG or PNG picture that is no thumbnail
// itself and answers its path; empty for any other path. A picture that does
// not decode still gets one (the blank canvas).
std::u16string MakeThumbnail(const std::u16string& picture, LONG thumbWidth, LONG thumbHeight);
