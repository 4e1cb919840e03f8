#include "TextBlock.h"

#include <algorithm>

#include "winapi_gdi/gdi.h"

namespace pixmill::text {

std::u16string StripPrefixes(std::u16string_view text, bool hide, std::vector<size_t>* underlined) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;  // a trailing '&' shows nothing
    if (text[i + 1] == u'&') {
      out += u'&';
      ++i;
      continue;
    }
    if (!hide && underlined) underlined->push_back(out.size());
  }
  return out;
}

namespace {

void AddAttribute(PangoAttrList* list, PangoAttribute* attribute, int start, int end) {
  attribute->start_index = static_cast<guint>(start);
  attribute->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attribute);
}

PangoLayout* NewLayout(Engine& engine, const LOGFONTW& font, const std::string& utf8,
                       const std::vector<std::pair<int, int>>& underlines) {
  PangoContext* context = engine.Context();
  const PangoFontDescription* description = engine.Describe(font);
  if (!context || !description) return nullptr;
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  PangoAttrList* attributes = pango_attr_list_new();
  const int length = static_cast<int>(utf8.size());
  if (font.lfUnderline) {
    AddAttribute(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, length);
  }
  if (font.lfStrikeOut) AddAttribute(attributes, pango_attr_strikethrough_new(TRUE), 0, length);
  for (const auto& [start, end] : underlines) {
    AddAttribute(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_text(layout, utf8.data(), length);
  return layout;
}

int LineWidth(PangoLayoutLine* line, int* logicalX) {
  PangoRectangle logical;
  pango_layout_line_get_pixel_extents(line, nullptr, &logical);
  if (logicalX) *logicalX = logical.x;
  return logical.width;
}

int NaturalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return logical.width;
}

// DT_PATH_ELLIPSIS on one line: as much of the head as fits before "..."
// and the part from the last backslash; without a backslash the middle.
std::u16string PathEllipsis(PangoLayout* layout, std::u16string_view text, int width) {
  size_t split = text.find_last_of(u"\\/");
  if (split == std::u16string_view::npos || split == 0) return std::u16string(text);
  std::u16string_view head = text.substr(0, split);
  std::u16string_view tail = text.substr(split);
  auto fits = [&](size_t keep) {
    std::u16string candidate = std::u16string(head.substr(0, keep)) + u"..." + std::u16string(tail);
    std::string utf8 = ToUtf8(candidate);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return NaturalWidth(layout) <= width;
  };
  size_t low = 0, high = head.size();  // the longest head that fits, by halving
  if (!fits(0)) return u"..." + std::u16string(tail);
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    if (fits(mid)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return std::u16string(head.substr(0, low)) + u"..." + std::u16string(tail);
}

}  // namespace

TextBlock::~TextBlock() {
  if (m_layout) g_object_unref(m_layout);
}

std::unique_ptr<TextBlock> TextBlock::Build(Engine& engine, const LOGFONTW& font, std::u16string_view source,
                                            UINT format, int rectWidth, int rectHeight, bool measureOnly) {
  const bool single = (format & DT_SINGLELINE) != 0;
  const bool wrap = !single && (format & DT_WORDBREAK) != 0;
  const bool editControl = (format & DT_EDITCONTROL) != 0;
  const bool endEllipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
  const bool pathEllipsis = (format & DT_PATH_ELLIPSIS) != 0 && !wrap;
  const int width = std::max(rectWidth, 1);

  std::u16string text;
  text.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    char16_t c = source[i];
    if (c == u'\r' || c == u'\n') {
      if (single) {
        c = u' ';
      } else {
        if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
        c = u'\n';
      }
    }
    text += c;
  }
  std::vector<size_t> prefixed;
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text, (format & DT_HIDEPREFIX) != 0, &prefixed);

  std::vector<int> offsets;
  std::string utf8 = ToUtf8(text, &offsets);
  std::vector<std::pair<int, int>> underlines;
  for (size_t index : prefixed) {
    if (index < text.size()) underlines.emplace_back(offsets[index], offsets[index + 1]);
  }

  std::unique_ptr<TextBlock> block(new TextBlock);
  block->m_layout = NewLayout(engine, font, utf8, underlines);
  if (!block->m_layout) return nullptr;
  PangoLayout* layout = block->m_layout;
  const Metrics metrics = engine.MetricsOf(font);
  block->m_lineHeight = metrics.height;
  block->m_ascent = metrics.ascent;
  if (single) pango_layout_set_single_paragraph_mode(layout, TRUE);

  // DT_EDITCONTROL (and an ellipsis) show only the lines that fit whole.
  size_t maxLines = SIZE_MAX;
  if (wrap && !measureOnly && (editControl || endEllipsis)) {
    maxLines = static_cast<size_t>(std::max(1, rectHeight / std::max(metrics.height, 1)));
  }
  if (wrap) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, editControl ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    if (endEllipsis && maxLines != SIZE_MAX) {
      pango_layout_set_height(layout, -static_cast<int>(maxLines));
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  } else if (endEllipsis) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  } else if (pathEllipsis && NaturalWidth(layout) > width) {
    std::u16string shortened = PathEllipsis(layout, text, width);
    std::string shortenedUtf8 = ToUtf8(shortened);
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_text(layout, shortenedUtf8.data(), static_cast<int>(shortenedUtf8.size()));
    if (NaturalWidth(layout) > width) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    }
  }

  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    if (block->m_lines.size() >= maxLines) break;
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    Line placed{line, 0, 0, 0};
    placed.width = LineWidth(line, &placed.logicalX);
    if (format & DT_CENTER) {
      placed.x = (rectWidth - placed.width) / 2;
    } else if (format & DT_RIGHT) {
      placed.x = rectWidth - placed.width;
    }
    block->m_width = std::max(block->m_width, placed.width);
    block->m_lines.push_back(placed);
  }
  if (single && !measureOnly) {
    if (format & DT_VCENTER) {
      block->m_top = (rectHeight - block->Height()) / 2;
    } else if (format & DT_BOTTOM) {
      block->m_top = rectHeight - block->Height();
    }
  }
  return block;
}

std::unique_ptr<TextBlock> TextBlock::BuildRun(Engine& engine, const LOGFONTW& font, std::u16string_view text) {
  std::unique_ptr<TextBlock> block(new TextBlock);
  block->m_layout = NewLayout(engine, font, ToUtf8(text), {});
  if (!block->m_layout) return nullptr;
  pango_layout_set_single_paragraph_mode(block->m_layout, TRUE);
  const Metrics metrics = engine.MetricsOf(font);
  block->m_lineHeight = metrics.height;
  block->m_ascent = metrics.ascent;
  PangoLayoutLine* line = pango_layout_get_line_readonly(block->m_layout, 0);
  if (line) {
    Line placed{line, 0, 0, 0};
    placed.width = LineWidth(line, &placed.logicalX);
    block->m_width = placed.width;
    block->m_lines.push_back(placed);
  }
  return block;
}

RECT TextBlock::Bounds() const {
  if (m_lines.empty()) return RECT{0, m_top, 0, m_top};
  RECT bounds{m_lines[0].x, m_top, m_lines[0].x + m_lines[0].width, m_top + Height()};
  for (const Line& line : m_lines) {
    bounds.left = std::min<LONG>(bounds.left, line.x);
    bounds.right = std::max<LONG>(bounds.right, line.x + line.width);
  }
  return bounds;
}

void TextBlock::Show(cairo_t* cr, int left, int top) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    double x = left + line.x - line.logicalX;
    double baseline = top + m_top + static_cast<int>(i) * m_lineHeight + m_ascent;
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line.line);
  }
}

void TextBlock::AddLineBoxes(cairo_t* cr, int left, int top) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    cairo_rectangle(cr, left + line.x, top + m_top + static_cast<int>(i) * m_lineHeight, line.width, m_lineHeight);
  }
}

}  // namespace pixmill::text
