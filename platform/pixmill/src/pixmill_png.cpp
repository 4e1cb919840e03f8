// PNG files of canvases and textures.
#include "Files.h"
#include "Log.h"
#include "Model.h"

using namespace pixmill;

BOOL SaveCanvasAsPng(HCANVAS handle, LPCWSTR path) {
  auto canvas = LookupAs<CanvasObject>(Value(handle), "SaveCanvasAsPng");
  if (!canvas) return FALSE;
  std::vector<uint8_t> bytes;
  if (!EncodePng(*canvas->surface, KeepsAlpha(canvas->filter), &bytes)) return FALSE;
  return WriteFileReplacing(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

BOOL SaveTextureAsPng(HTEXTURE handle, LPCWSTR path) {
  auto texture = LookupAs<TextureObject>(Value(handle), "SaveTextureAsPng");
  if (!texture) return FALSE;
  std::vector<uint8_t> bytes;
  if (!EncodePng(*texture->surface, KeepsAlpha(texture->filter), &bytes)) return FALSE;
  return WriteFileReplacing(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}
