/*
 * Render.cpp - pictures of windows and controls, drawn with cairo in an
 * Aqua-like look and written as PNG files.
 *
 * Coordinates are window-local points, as control bounds are; the cairo
 * context is scaled to the image's pixels once, at the start.
 */
#include "Toolkit.h"

#include <HIToolbox/OxaRender.h>

/* Through its folder, so that builds without cairo's include path (the fuzz
   targets, which compile every toolkit source but never draw) still
   compile this file; without FreeType's headers the font is found by name. */
#include <cairo/cairo.h>
#if __has_include(<ft2build.h>)
#include <cairo/cairo-ft.h>
#define OXA_RENDER_FREETYPE 1
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace OxaToolkitInternal;
using OxaToolkit::ControlKind;

namespace {

constexpr UInt32 kMaxScale = 8;
/* cairo's largest image side, and a bound on memory (4 bytes a pixel). */
constexpr long kMaxSide = 32767, kMaxPixels = 64L * 1024 * 1024;

/* The fixed metric's line: ascent 10 and descent 3 (QDTextBounds). */
constexpr double kAscent = 10, kLineHeight = 13, kLeading = 3;
/* The font is read from its file (fonts-dejavu-core) rather than found
   through fontconfig, so every machine draws the same glyphs; the family
   name serves where the file is missing. */
#ifdef OXA_RENDER_FREETYPE
constexpr const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
constexpr const char *kFontFamily = "DejaVu Sans";
/* Mac Roman's ellipsis. */
constexpr char kEllipsis = '\xC9';

struct Colour {
  double r, g, b;
};

constexpr Colour kBackground{0.925, 0.925, 0.925};
constexpr Colour kText{0.0, 0.0, 0.0};
constexpr Colour kSelectedText{1.0, 1.0, 1.0};
constexpr Colour kBorder{0.55, 0.55, 0.55};
constexpr Colour kLightBorder{0.70, 0.70, 0.70};
constexpr Colour kFaceTop{1.0, 1.0, 1.0}, kFaceBottom{0.89, 0.89, 0.89};
constexpr Colour kBlueTop{0.50, 0.72, 0.97}, kBlueBottom{0.16, 0.45, 0.85}, kBlueBorder{0.15, 0.35, 0.70};
constexpr Colour kPanel{0.89, 0.89, 0.89};
constexpr Colour kField{1.0, 1.0, 1.0};
constexpr Colour kHeader{0.95, 0.95, 0.95};
constexpr Colour kSelection{0.22, 0.46, 0.84}, kInactiveSelection{0.80, 0.80, 0.80};
constexpr Colour kTextSelection{0.71, 0.84, 1.0};
constexpr Colour kFocusRing{0.36, 0.58, 0.87};
/* How strongly a disabled control shows over the background. */
constexpr double kDisabledAlpha = 0.4;

/* Which controls the picture holds: a window's whole tree or one control's. */
struct Scene {
  WindowRef window;
  ControlRef top;
  Rect area; /* window-local */
};

class Painter {
public:
  explicit Painter(cairo_t *cr) : cr_(cr) { SelectFont(); }

  void Paint(const Scene &scene);

private:
  void SelectFont();
  void SetColour(const Colour &c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
  void Fill(const Colour &c) {
    SetColour(c);
    cairo_fill(cr_);
  }
  /* One point wide. */
  void Stroke(const Colour &c) {
    SetColour(c);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
  }
  void RoundedRect(double x, double y, double w, double h, double radius);
  void FillGradient(double y, double h, const Colour &top, const Colour &bottom);
  /* A bevelled face with a border: white for ordinary controls, blue for
     the selected or default ones. */
  void Face(double x, double y, double w, double h, double radius, bool blue);

  double TextWidth(const std::string &macRoman) const;
  /* Draws a line of Mac Roman text with its baseline at (x, baseline), never
     wider than the fixed metric measures it. */
  void Text(const std::string &macRoman, double x, double baseline, const Colour &c);
  /* The baseline that centres one line of text in a box. */
  static double CentredBaseline(double top, double height) { return top + (height - kLineHeight) / 2 + kAscent; }

  void Tree(ControlRef control);
  void Control(ControlRef control);
  void Tabs(ControlRef control);
  void Popup(ControlRef control);
  void CheckBox(ControlRef control);
  void PushButton(ControlRef control);
  void StaticText(ControlRef control);
  void EditText(ControlRef control);
  void GroupBox(ControlRef control);
  void DataBrowser(ControlRef control);
  void FocusRing(ControlRef control);

  cairo_t *cr_;
  WindowRef window_ = nullptr;
};

/* Drops the bytes the metric gives no width (control characters). */
std::string Printable(const std::string &macRoman) {
  std::string out;
  for (char c : macRoman) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127) out += c;
  }
  return out;
}

short MetricWidth(const std::string &macRoman) {
  return MacRomanWidth(reinterpret_cast<const unsigned char *>(macRoman.data()), macRoman.size());
}

/* The text, cut and ended with an ellipsis where it is wider than width. */
std::string Truncated(const std::string &macRoman, double width) {
  std::string text = Printable(macRoman);
  if (MetricWidth(text) <= width) return text;
  const double room = width - MetricWidth(std::string(1, kEllipsis));
  while (!text.empty() && MetricWidth(text) > room) text.pop_back();
  return text + kEllipsis;
}

/* Words of the text in lines no wider than width; a carriage return or
   line feed breaks the line, and a word wider than a line stands alone. */
std::vector<std::string> Wrapped(const std::string &macRoman, double width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto addWord = [&] {
    if (word.empty()) return;
    std::string joined = line.empty() ? word : line + ' ' + word;
    if (!line.empty() && MetricWidth(joined) > width) {
      lines.push_back(line);
      joined = word;
    }
    line = joined;
    word.clear();
  };
  for (char c : macRoman) {
    if (c == '\r' || c == '\n') {
      addWord();
      lines.push_back(line);
      line.clear();
    } else if (c == ' ') {
      addWord();
    } else {
      word += c;
    }
  }
  addWord();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

/* The face of the font file, made once and kept for the process; nullptr
   when the file cannot be read. */
cairo_font_face_t *FileFontFace() {
#ifdef OXA_RENDER_FREETYPE
  static cairo_font_face_t *const face = [] () -> cairo_font_face_t * {
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    if (FT_New_Face(library, kFontFile, 0, &ftFace) != 0) {
      FT_Done_FreeType(library);
      return nullptr;
    }
    cairo_font_face_t *made = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(made);
      FT_Done_Face(ftFace);
      FT_Done_FreeType(library);
      return nullptr;
    }
    return made;
  }();
  return face;
#else
  return nullptr;
#endif
}

void Painter::SelectFont() {
  if (cairo_font_face_t *face = FileFontFace())
    cairo_set_font_face(cr_, face);
  else
    cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  /* Unhinted advances scale with the size, so the size found here holds for
     every text, and for every image scale. */
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  /* The size at which an ordinary sentence is as wide as the metric says;
     Text() narrows whatever is still wider. */
  static const std::string kSample = "The quick brown fox jumps over the lazy dog. PACK MY BOX WITH 12 JUGS";
  cairo_set_font_size(cr_, kLineHeight);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, kSample.c_str(), &extents);
  double size = extents.x_advance > 0 ? kLineHeight * MetricWidth(kSample) / extents.x_advance : kLineHeight;
  cairo_set_font_size(cr_, size);
}

double Painter::TextWidth(const std::string &macRoman) const {
  std::string utf8 = OxaToolkit::MacRomanToUTF8(macRoman);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, utf8.c_str(), &extents);
  return extents.x_advance;
}

void Painter::Text(const std::string &macRoman, double x, double baseline, const Colour &c) {
  std::string text = Printable(macRoman);
  if (text.empty()) return;
  double metric = MetricWidth(text), drawn = TextWidth(text);
  if (drawn <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, x, baseline);
  if (drawn > metric) cairo_scale(cr_, metric / drawn, 1);
  cairo_move_to(cr_, 0, 0);
  SetColour(c);
  std::string utf8 = OxaToolkit::MacRomanToUTF8(text);
  cairo_show_text(cr_, utf8.c_str());
  cairo_restore(cr_);
}

void Painter::RoundedRect(double x, double y, double w, double h, double radius) {
  radius = std::max(0.0, std::min({radius, w / 2, h / 2}));
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Painter::FillGradient(double y, double h, const Colour &top, const Colour &bottom) {
  cairo_pattern_t *gradient = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr_, gradient);
  cairo_fill_preserve(cr_);
  cairo_pattern_destroy(gradient);
}

void Painter::Face(double x, double y, double w, double h, double radius, bool blue) {
  RoundedRect(x + 0.5, y + 0.5, w - 1, h - 1, radius);
  FillGradient(y, h, blue ? kBlueTop : kFaceTop, blue ? kBlueBottom : kFaceBottom);
  Stroke(blue ? kBlueBorder : kBorder);
}

void Painter::Paint(const Scene &scene) {
  window_ = scene.window;
  cairo_translate(cr_, -scene.area.left, -scene.area.top);
  cairo_rectangle(cr_, scene.area.left, scene.area.top, scene.area.right - scene.area.left,
                  scene.area.bottom - scene.area.top);
  Fill(kBackground);
  if (!EffectivelyVisible(scene.top)) return;
  Tree(scene.top);
  /* The ring goes over everything, as it lies outside its control. */
  ControlRef focus = window_->focus;
  for (ControlRef node = focus; node != nullptr; node = node->parent) {
    if (node == scene.top) {
      if (EffectivelyVisible(focus)) FocusRing(focus);
      break;
    }
  }
}

/* A hilite of 254 or 255 dims the control, as disabling does; lower parts
   show it pressed. */
bool Dimmed(ControlRef control) {
  return !EffectivelyEnabled(control) || control->hilite >= 254;
}

void Painter::Tree(ControlRef control) {
  if (control->dead || !control->visible) return;
  if (!Dimmed(control)) {
    Control(control);
  } else {
    cairo_push_group(cr_);
    Control(control);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, kDisabledAlpha);
  }
  /* A list's callback may change the tree under us: walk a copy. */
  const std::vector<ControlRef> children = control->children;
  for (ControlRef child : children) Tree(child);
}

void Painter::Control(ControlRef control) {
  switch (control->kind) {
  case ControlKind::Root:
  case ControlKind::UserPane: break;
  case ControlKind::Tabs: Tabs(control); break;
  case ControlKind::PopupButton: Popup(control); break;
  case ControlKind::CheckBox: CheckBox(control); break;
  case ControlKind::PushButton: PushButton(control); break;
  case ControlKind::StaticText: StaticText(control); break;
  case ControlKind::EditText: EditText(control); break;
  case ControlKind::GroupBox: GroupBox(control); break;
  case ControlKind::DataBrowser: DataBrowser(control); break;
  }
}

/* Tabs sit centred on the panel's top edge, each as wide as its title
   needs, all narrowed alike when they do not fit. */
void Painter::Tabs(ControlRef control) {
  constexpr double kTabHeight = 22, kPadding = 16;
  const Rect &b = control->bounds;
  const double width = b.right - b.left;
  RoundedRect(b.left + 0.5, b.top + kTabHeight / 2 + 0.5, width - 1, b.bottom - b.top - kTabHeight / 2 - 1, 4);
  SetColour(kPanel);
  cairo_fill_preserve(cr_);
  Stroke(kLightBorder);

  /* No tab is narrower than a point, whatever the maximum says. */
  const SInt32 mostTabs = std::max<SInt32>(1, b.right - b.left);
  const size_t count = static_cast<size_t>(std::clamp<SInt32>(control->maximum, 0, mostTabs));
  if (count == 0) return;
  std::vector<double> widths;
  double total = 0;
  for (size_t i = 0; i < count; ++i) {
    std::string title = i < control->tabTitles.size() ? control->tabTitles[i] : std::string();
    widths.push_back(MetricWidth(Printable(title)) + kPadding);
    total += widths.back();
  }
  const double room = std::max(1.0, width - 8);
  if (total > room) {
    for (double &w : widths) w *= room / total;
    total = room;
  }
  std::vector<double> lefts;
  double x = b.left + (width - total) / 2;
  for (double w : widths) {
    lefts.push_back(x);
    x += w;
  }
  auto drawTab = [&](size_t i, bool selected) {
    /* The selected tab stands a pixel over its neighbours. */
    double grow = selected ? 1 : 0;
    Face(lefts[i] - grow, b.top, widths[i] + 2 * grow, kTabHeight, 4, selected);
    std::string title = Truncated(i < control->tabTitles.size() ? control->tabTitles[i] : std::string(),
                                  widths[i] - 8);
    Text(title, lefts[i] + (widths[i] - MetricWidth(title)) / 2, CentredBaseline(b.top, kTabHeight), kText);
  };
  const size_t selected = static_cast<size_t>(control->value - 1);
  for (size_t i = 0; i < count; ++i)
    if (i != selected) drawTab(i, false);
  if (selected < count) drawTab(selected, true);
}

void Painter::Popup(ControlRef control) {
  const Rect &b = control->bounds;
  const double w = b.right - b.left, h = b.bottom - b.top;
  const double arrowWidth = std::min(18.0, w / 2);
  Face(b.left, b.top, w, h, 4, false);
  /* The blue end with the arrows. */
  cairo_save(cr_);
  cairo_rectangle(cr_, b.left + w - arrowWidth, b.top, arrowWidth, h);
  cairo_clip(cr_);
  Face(b.left, b.top, w, h, 4, true);
  cairo_restore(cr_);
  const double cx = b.left + w - arrowWidth / 2, cy = b.top + h / 2;
  cairo_move_to(cr_, cx - 3.5, cy - 1.5);
  cairo_line_to(cr_, cx + 3.5, cy - 1.5);
  cairo_line_to(cr_, cx, cy - 5.5);
  cairo_close_path(cr_);
  cairo_move_to(cr_, cx - 3.5, cy + 1.5);
  cairo_line_to(cr_, cx + 3.5, cy + 1.5);
  cairo_line_to(cr_, cx, cy + 5.5);
  cairo_close_path(cr_);
  Fill(kSelectedText);

  MenuRef menu = control->menu;
  if (menu == nullptr || control->value < 1 || static_cast<size_t>(control->value) > menu->items.size()) return;
  std::string item = Truncated(menu->items[static_cast<size_t>(control->value - 1)].text, w - arrowWidth - 14);
  Text(item, b.left + 9, CentredBaseline(b.top, h), kText);
}

void Painter::CheckBox(ControlRef control) {
  constexpr double kBox = 13;
  const Rect &b = control->bounds;
  const double h = b.bottom - b.top, top = b.top + std::floor((h - kBox) / 2);
  const bool checked = control->value == 1, mixed = control->value == 2;
  Face(b.left + 2, top, kBox, kBox, 3, checked || mixed);
  SetColour(kSelectedText);
  cairo_set_line_width(cr_, 2);
  if (checked) {
    cairo_move_to(cr_, b.left + 5, top + 6.5);
    cairo_line_to(cr_, b.left + 8, top + 10);
    cairo_line_to(cr_, b.left + 12.5, top + 3);
    cairo_stroke(cr_);
  } else if (mixed) {
    cairo_move_to(cr_, b.left + 5, top + kBox / 2);
    cairo_line_to(cr_, b.left + 12, top + kBox / 2);
    cairo_stroke(cr_);
  }
  Text(control->title, b.left + 20, CentredBaseline(b.top, h), kText);
}

void Painter::PushButton(ControlRef control) {
  const Rect &b = control->bounds;
  const double w = b.right - b.left, h = b.bottom - b.top;
  const bool isDefault = window_ != nullptr && window_->defaultButton == control;
  const bool pressed = control->hilite != 0 && control->hilite < 254;
  Face(b.left, b.top, w, h, std::min(h / 2, 10.0), isDefault || pressed);
  std::string title = Truncated(control->title, w - 8);
  Text(title, b.left + (w - MetricWidth(title)) / 2, CentredBaseline(b.top, h), kText);
}

/* Static texts wrap at word breaks within their bounds, and are clipped to
   them, as Carbon's are. */
void Painter::StaticText(ControlRef control) {
  const Rect &b = control->bounds;
  cairo_save(cr_);
  cairo_rectangle(cr_, b.left, b.top, b.right - b.left, b.bottom - b.top);
  cairo_clip(cr_);
  double baseline = b.top + kAscent;
  for (const std::string &line : Wrapped(control->text, b.right - b.left)) {
    Text(line, b.left, baseline, kText);
    baseline += kLineHeight + kLeading;
    if (baseline - kAscent >= b.bottom) break;
  }
  cairo_restore(cr_);
}

/* The frame lies 3 points outside the bounds, which hold the text. The
   text scrolls so that the caret of a focused field stays in view. */
void Painter::EditText(ControlRef control) {
  const Rect &b = control->bounds;
  const double w = b.right - b.left, h = b.bottom - b.top;
  cairo_rectangle(cr_, b.left - 2.5, b.top - 2.5, w + 5, h + 5);
  SetColour(kField);
  cairo_fill_preserve(cr_);
  Stroke(kBorder);

  const std::string &text = control->text;
  const bool focused = window_ != nullptr && window_->focus == control;
  const size_t start = std::min<size_t>(static_cast<size_t>(std::max<SInt16>(0, control->selStart)), text.size());
  const size_t end = std::max(start, std::min<size_t>(static_cast<size_t>(std::max<SInt16>(0, control->selEnd)),
                                                      text.size()));
  auto offset = [&](size_t i) { return static_cast<double>(MetricWidth(Printable(text.substr(0, i)))); };
  const double scroll = focused ? std::max(0.0, offset(end) - (w - 1)) : 0;
  const double x = b.left - scroll, baseline = b.top + kAscent;

  cairo_save(cr_);
  cairo_rectangle(cr_, b.left - 1, b.top - 1, w + 2, h + 2);
  cairo_clip(cr_);
  if (focused && start < end) {
    cairo_rectangle(cr_, x + offset(start), b.top, offset(end) - offset(start), kLineHeight);
    Fill(kTextSelection);
  }
  Text(text, x, baseline, kText);
  if (focused && start == end) {
    cairo_move_to(cr_, x + offset(end) + 0.5, b.top);
    cairo_line_to(cr_, x + offset(end) + 0.5, b.top + kLineHeight);
    Stroke(kText);
  }
  cairo_restore(cr_);
}

/* The title stands above the box, as in Aqua's primary group boxes. */
void Painter::GroupBox(ControlRef control) {
  const Rect &b = control->bounds;
  const std::string title = Printable(control->title);
  const double boxTop = title.empty() ? b.top : b.top + kLineHeight + 3;
  RoundedRect(b.left + 0.5, boxTop + 0.5, b.right - b.left - 1, b.bottom - boxTop - 1, 4);
  cairo_set_source_rgba(cr_, 0, 0, 0, 0.04);
  cairo_fill_preserve(cr_);
  Stroke(kLightBorder);
  Text(Truncated(title, b.right - b.left - 8), b.left + 4, b.top + kAscent, kText);
}

/* A bordered white list with an empty column header; rows below it scroll,
   with a scroll bar when they do not all fit. */
void Painter::DataBrowser(ControlRef control) {
  constexpr double kScrollBar = 15, kHeaderHeight = kOxaDataBrowserHeaderHeight;
  constexpr double kRowHeight = kOxaDataBrowserRowHeight;
  const Rect &b = control->bounds;
  const double w = b.right - b.left, h = b.bottom - b.top;
  cairo_rectangle(cr_, b.left, b.top, w, h);
  Fill(kField);
  cairo_rectangle(cr_, b.left, b.top, w, std::min(h, kHeaderHeight));
  FillGradient(b.top, kHeaderHeight, kFaceTop, kHeader);
  cairo_new_path(cr_);
  cairo_move_to(cr_, b.left, b.top + kHeaderHeight - 0.5);
  cairo_line_to(cr_, b.right, b.top + kHeaderHeight - 0.5);
  Stroke(kLightBorder);

  OxaBrowser *browser = control->browser.get();
  if (browser != nullptr) {
    const std::vector<std::string> rows = OxaToolkit::ListRows(control);
    const std::vector<DataBrowserItemID> items = browser->items;
    const double rowsTop = b.top + kHeaderHeight, rowsHeight = h - kHeaderHeight;
    const double contentHeight = static_cast<double>(items.size()) * kRowHeight;
    const bool scrolls = contentHeight > rowsHeight && rowsHeight > 0;
    const double rowWidth = w - (scrolls ? kScrollBar : 0);
    const bool focused = window_ != nullptr && window_->focus == control;
    cairo_save(cr_);
    cairo_rectangle(cr_, b.left, rowsTop, rowWidth, std::max(0.0, rowsHeight));
    cairo_clip(cr_);
    for (size_t i = 0; i < items.size() && i < rows.size(); ++i) {
      const double y = rowsTop + static_cast<double>(i) * kRowHeight - browser->scrollTop;
      if (y + kRowHeight < rowsTop || y > b.bottom) continue;
      const bool selected = browser->selected.count(items[i]) > 0;
      if (selected) {
        cairo_rectangle(cr_, b.left, y, rowWidth, kRowHeight);
        Fill(focused ? kSelection : kInactiveSelection);
      }
      std::string row;
      OxaToolkit::UTF8ToMacRoman(rows[i], row);
      Text(Truncated(row, rowWidth - 12), b.left + 6, CentredBaseline(y, kRowHeight),
           selected && focused ? kSelectedText : kText);
    }
    cairo_restore(cr_);
    if (scrolls) {
      const double trackLeft = b.right - kScrollBar;
      cairo_rectangle(cr_, trackLeft, rowsTop, kScrollBar, rowsHeight);
      Fill(kHeader);
      const double thumbHeight = std::max(16.0, rowsHeight * rowsHeight / contentHeight);
      const double maxScroll = contentHeight - rowsHeight;
      const double position = std::min(1.0, browser->scrollTop / maxScroll);
      RoundedRect(trackLeft + 3, rowsTop + 2 + position * (rowsHeight - 4 - thumbHeight), kScrollBar - 6,
                  thumbHeight, 4);
      Fill(kBorder);
    }
  }
  cairo_rectangle(cr_, b.left + 0.5, b.top + 0.5, w - 1, h - 1);
  Stroke(kBorder);
}

/* Around edit fields' frames, which lie outside their bounds, and around
   every other control's bounds. */
void Painter::FocusRing(ControlRef control) {
  const Rect &b = control->bounds;
  const double outset = control->kind == ControlKind::EditText ? 4.5 : 1.5;
  RoundedRect(b.left - outset, b.top - outset, b.right - b.left + 2 * outset, b.bottom - b.top + 2 * outset,
              control->kind == ControlKind::PushButton ? 10 : 2);
  cairo_set_source_rgba(cr_, kFocusRing.r, kFocusRing.g, kFocusRing.b, 0.8);
  cairo_set_line_width(cr_, 3);
  cairo_stroke(cr_);
}

OSStatus StatusOf(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS) return noErr;
  return status == CAIRO_STATUS_NO_MEMORY ? memFullErr : paramErr;
}

struct SurfaceCloser {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
  void operator()(cairo_t *c) const { cairo_destroy(c); }
};

cairo_status_t WriteToDescriptor(void *closure, const unsigned char *data, unsigned int length) {
  int fd = *static_cast<int *>(closure);
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

/* Writes the PNG to a private file beside path, then renames it onto path,
   so that a failed write leaves whatever was at path as it was. */
OSStatus WritePNG(cairo_surface_t *surface, const std::string &path) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? fnfErr : ioErr;
  /* mkstemp makes the file 0600; a picture gets the ordinary mode. */
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 &&
            cairo_surface_write_to_png_stream(surface, WriteToDescriptor, &fd) == CAIRO_STATUS_SUCCESS;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return ioErr;
  }
  return noErr;
}

OSStatus Render(const Scene &scene, const char *path, UInt32 scale) {
  if (path == nullptr || *path == '\0' || scale < 1 || scale > kMaxScale) return paramErr;
  const long width = (static_cast<long>(scene.area.right) - scene.area.left) * scale;
  const long height = (static_cast<long>(scene.area.bottom) - scene.area.top) * scale;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return paramErr;
  std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)));
  OSStatus status = StatusOf(cairo_surface_status(surface.get()));
  if (status != noErr) return status;
  {
    std::unique_ptr<cairo_t, ContextCloser> cr(cairo_create(surface.get()));
    status = StatusOf(cairo_status(cr.get()));
    if (status != noErr) return status;
    cairo_scale(cr.get(), scale, scale);
    /* List callbacks may dispose of controls; they are freed after this. */
    DispatchScope dispatchScope;
    Painter(cr.get()).Paint(scene);
    status = StatusOf(cairo_status(cr.get()));
  }
  cairo_surface_flush(surface.get());
  return status == noErr ? WritePNG(surface.get(), path) : status;
}

/* Whether control lies in a live window's tree, found without touching it,
   so that a control disposed of (its window closed) is refused, not read. */
bool IsLiveControl(ControlRef control) {
  if (control == nullptr) return false;
  for (WindowRef window : Windows()) {
    if (window->dead || window->root == nullptr) continue;
    for (ControlRef node : TreeInOrder(window->root))
      if (node == control) return !node->dead;
  }
  return false;
}

} // namespace

extern "C" {

OSStatus OxaRenderWindowToPNG(WindowRef window, const char *path, UInt32 scale) {
  if (!IsLiveWindow(window) || window->root == nullptr) return paramErr;
  Rect area;
  SetRect(&area, 0, 0, static_cast<short>(window->content.right - window->content.left),
          static_cast<short>(window->content.bottom - window->content.top));
  try {
    return Render(Scene{window, window->root, area}, path, scale);
  } catch (const std::bad_alloc &) {
    return memFullErr;
  }
}

OSStatus OxaRenderControlToPNG(ControlRef control, const char *path, UInt32 scale) {
  if (!IsLiveControl(control)) return paramErr;
  try {
    return Render(Scene{control->window, control, control->bounds}, path, scale);
  } catch (const std::bad_alloc &) {
    return memFullErr;
  }
}

} // extern "C"
