/*
 * Holds the cairo pieces every chart page uses: text with fallback fonts, navaid and fix symbols,
 * frame ticks, scale bars, number formats, and the two outputs. PNG pages are drawn on an RGB24
 * image surface and re-encoded with map::encodePng; PDF pages go to a streaming PDF surface. Fonts
 * come from one process-wide FontSet, loaded on first use from colon-separated path lists. Each
 * text gets the first face of its weight that has every character. renderPng and renderPdf own
 * their surfaces and turn a cairo error into an exception.
 */
#include "drawing.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "png.hpp"

namespace vireo::charts {

namespace {

// Charts are mostly paper: the fastest zlib level already packs them small.
constexpr int kPngCompression = 1;

// The faces of one weight, first that has every character of a text wins.
class FontSet {
 public:
  // Paths that fail to open are skipped silently; only a weight with no usable face at all makes
  // construction throw.
  FontSet() {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType could not start");
    load(VIREO_CHART_FONTS_REGULAR, regular_);
    load(VIREO_CHART_FONTS_BOLD, bold_);
    if (regular_.empty() || bold_.empty()) throw std::runtime_error("no chart font could be loaded");
  }

  // If no face covers the whole text, the first face of the weight is used anyway.
  cairo_font_face_t* pick(bool bold, std::string_view text) {
    auto& faces = bold ? bold_ : regular_;
    std::lock_guard lock(mutex_);
    for (const auto& face : faces)
      if (covers(face.ft, text)) return face.cairo;
    return faces.front().cairo;
  }

 private:
  struct Face {
    FT_Face ft;
    cairo_font_face_t* cairo;
  };

  // Splits on ':' and wraps each FreeType face in a cairo face. The user-data destructor frees the
  // FreeType face when cairo drops its last reference, so the two lifetimes stay tied.
  void load(const char* paths, std::vector<Face>& out) {
    std::stringstream list(paths);
    for (std::string path; std::getline(list, path, ':');) {
      FT_Face face = nullptr;
      if (path.empty() || FT_New_Face(library_, path.c_str(), 0, &face)) continue;
      cairo_font_face_t* cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
      // The key's address, not its value, identifies the slot, so one static key serves every
      // face.
      static const cairo_user_data_key_t kKey{};
      cairo_font_face_set_user_data(cairo, &kKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
      out.push_back({face, cairo});
    }
  }

  // Decodes UTF-8 by hand. Example: "°" is C2 B0, so extra = 1, cp = 0xC2 & 0x1F = 0x02, then
  // (0x02 << 6) | 0x30 = 0xB0. Code points up to 0x20 (space and controls) are not demanded of a
  // face.
  static bool covers(FT_Face face, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      char32_t cp = c;
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra) cp = c & (0x3F >> extra);
      // A sequence cut short at the end of the text keeps the bits read so far.
      for (++i; extra > 0 && i < text.size(); --extra, ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      if (cp > 0x20 && FT_Get_Char_Index(face, cp) == 0) return false;
    }
    return true;
  }

  FT_Library library_ = nullptr;
  std::vector<Face> regular_, bold_;
  std::mutex mutex_;  // FreeType faces are not safe to query from two threads at once
};

// The first call loads the fonts; a function-local static is initialized once even under
// concurrent first calls.
FontSet& fonts() {
  // Kept for the life of the process: cairo's font caches may refer to the faces until exit.
  static FontSet* set = new FontSet;
  return *set;
}

void selectFont(cairo_t* cr, std::string_view text, double size, bool bold) {
  cairo_set_font_face(cr, fonts().pick(bold, text));
  cairo_set_font_size(cr, size);
}

// Aligns on the pen advance, not the ink box, and needs the font already selected, as every caller
// does first.
double alignedX(cairo_t* cr, double x, const std::string& text, Align align) {
  if (align == Align::Left) return x;
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  return align == Align::Centre ? x - ext.x_advance / 2 : x - ext.x_advance;
}

// Output longer than 63 characters is truncated by snprintf.
std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// Rounds to tenths of a minute and carries into degrees. Example: 31.99999 gives 599.994 tenths,
// rounded to 600, so 60.0 minutes becomes "N32°00.0'". -122.5 with three digits gives
// "W122°30.0'".
std::string formatAngle(double value, char positive, char negative, int degreeDigits) {
  const char hemisphere = value < 0 ? negative : positive;
  const double a = std::abs(value);
  int degrees = static_cast<int>(a);
  double minutes = std::round((a - degrees) * 600) / 10;
  if (minutes >= 60) {
    minutes -= 60;
    ++degrees;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%c%0*d°%04.1f'", hemisphere, degreeDigits, degrees, minutes);
  return buffer;
}

}  // namespace

void setColour(cairo_t* cr, Rgb c, double alpha) {
  // Converts 0–255 channels to cairo's 0–1 range.
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// `y` is the text baseline.
void drawText(cairo_t* cr, double x, double y, std::string_view text, double size, bool bold, Align align) {
  const std::string s(text);
  selectFont(cr, s, size, bold);
  cairo_move_to(cr, alignedX(cr, x, s, align), y);
  cairo_show_text(cr, s.c_str());
  // Clears the current point show_text leaves behind, so the next arc or line does not join onto
  // the text.
  cairo_new_path(cr);
}

// Draws a paper-coloured outline a quarter of the font size wide under the text, so labels stay
// legible over lines. Round joins keep the outline free of spikes.
void drawLabel(cairo_t* cr, double x, double y, std::string_view text, double size, bool bold, Align align) {
  const std::string s(text);
  selectFont(cr, s, size, bold);
  cairo_save(cr);
  cairo_move_to(cr, alignedX(cr, x, s, align), y);
  cairo_text_path(cr, s.c_str());
  setColour(cr, colour::kPaper);
  cairo_set_line_width(cr, size * 0.25);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // Restoring brings back the caller's colour and line width, so the text itself is drawn in the
  // caller's colour.
  cairo_restore(cr);
  drawText(cr, x, y, text, size, bold, align);
}

double textWidth(cairo_t* cr, std::string_view text, double size, bool bold) {
  const std::string s(text);
  selectFont(cr, s, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  return ext.x_advance;
}

// A hexagon of radius size/2 with a vertex every 60 degrees and a centre dot, in the current
// colour. The line width and dot radius never go below 1.
void drawVor(cairo_t* cr, double x, double y, double size) {
  const double r = size / 2;
  cairo_new_path(cr);
  for (int i = 0; i < 6; ++i) {
    const double a = i * std::numbers::pi / 3;
    cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_set_line_width(cr, std::max(1.0, size / 10));
  cairo_stroke(cr);
  cairo_arc(cr, x, y, std::max(1.0, size / 10), 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

// Three rings of dots at r/3, 2r/3 and r, with 14, 18 and 22 dots, then a centre dot of at least
// radius 1.
void drawNdb(cairo_t* cr, double x, double y, double size) {
  const double r = size / 2;
  for (int ring = 1; ring <= 3; ++ring) {
    for (int i = 0; i < 10 + ring * 4; ++i) {
      const double a = i * 2 * std::numbers::pi / (10 + ring * 4);
      cairo_arc(cr, x + r * ring / 3 * std::cos(a), y + r * ring / 3 * std::sin(a), std::max(0.4, size / 40), 0,
                2 * std::numbers::pi);
      cairo_fill(cr);
    }
  }
  cairo_arc(cr, x, y, std::max(1.0, size / 8), 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

// An upward triangle; 0.87 places the lower corners 120 degrees apart on the circle of radius r.
// Fly-over fixes are filled, the others outlined.
void drawFix(cairo_t* cr, double x, double y, double size, bool flyOver) {
  const double r = size / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - r);
  cairo_line_to(cr, x + r * 0.87, y + r * 0.5);
  cairo_line_to(cr, x - r * 0.87, y + r * 0.5);
  cairo_close_path(cr);
  if (flyOver) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, std::max(1.0, size / 9));
    cairo_stroke(cr);
  }
}

// Sets its own colour and leaves the threshold colour as the source for the caller.
void drawThresholdDot(cairo_t* cr, double x, double y, double radius) {
  setColour(cr, colour::kThreshold);
  cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

void drawFrameGraticule(cairo_t* cr, const PlanFrame& f, double fontSize) {
  setColour(cr, colour::kInk);
  cairo_set_line_width(cr, fontSize / 8);
  cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  cairo_stroke(cr);
  // A step of whole minutes giving three to eight ticks along the shorter span.
  const double span = std::min(f.north - f.south, f.east - f.west) * 60;
  // Example: a frame 0.2° tall and 0.3° wide gives a span of 12 minutes. 12/0.5 and 12/1 exceed 8,
  // and 12/2 = 6 does not, so the step is 2 minutes. Spans over 480 minutes keep 60.
  double step = 60;
  for (double s : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0}) {
    if (span / s <= 8) {
      step = s;
      break;
    }
  }
  const double tick = fontSize * 0.8;
  // Starts at the first multiple of the step at or north of the south edge.
  for (double m = std::ceil(f.south * 60 / step) * step; m <= f.north * 60; m += step) {
    // The frame is linear, so a latitude's y is the same at any longitude.
    const double y = f.project(m / 60, f.west).y;
    cairo_move_to(cr, f.left, y);
    cairo_line_to(cr, f.left + tick, y);
    cairo_move_to(cr, f.right, y);
    cairo_line_to(cr, f.right - tick, y);
    cairo_stroke(cr);
    // Latitude labels near the top, and near the bottom where longitude labels sit, are skipped.
    if (y - f.top > fontSize * 1.5 && f.bottom - y > fontSize * 2.5)
      drawLabel(cr, f.left + tick * 1.4, y + fontSize * 0.35, formatLatitude(m / 60), fontSize);
  }
  for (double m = std::ceil(f.west * 60 / step) * step; m <= f.east * 60; m += step) {
    const double x = f.project(f.south, m / 60).x;
    cairo_move_to(cr, x, f.top);
    cairo_line_to(cr, x, f.top + tick);
    cairo_move_to(cr, x, f.bottom);
    cairo_line_to(cr, x, f.bottom - tick);
    cairo_stroke(cr);
    // Labels that would run over the frame's sides are left out.
    if (x - f.left > fontSize * 4 && f.right - x > fontSize * 4)
      drawLabel(cr, x, f.bottom - tick * 1.4, formatLongitude(m / 60), fontSize, false, Align::Centre);
  }
}

void drawScaleBar(cairo_t* cr, double x, double y, double maxWidth, double metresPerUnit, double fontSize) {
  // Steps ascend, so the last one that fits maxWidth wins; the first step is kept even when none
  // fits.
  const auto nice = [&](double unitMetres, std::initializer_list<double> steps) {
    double best = *steps.begin();
    for (double s : steps)
      if (s * unitMetres / metresPerUnit <= maxWidth) best = s;
    return best;
  };
  // Example: 10 metres per unit and maxWidth 200 give 1 NM (185.2 units; 2 NM would be 370) and 2
  // km (exactly 200 units).
  const double nm = nice(1852, {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 20, 50});
  const double km = nice(1000, {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100});
  setColour(cr, colour::kInk);
  cairo_set_line_width(cr, fontSize / 7);
  const auto bar = [&](double length, double yy, const std::string& label) {
    const double w = length / metresPerUnit;
    cairo_move_to(cr, x, yy - fontSize * 0.4);
    cairo_line_to(cr, x, yy);
    cairo_line_to(cr, x + w, yy);
    cairo_line_to(cr, x + w, yy - fontSize * 0.4);
    cairo_stroke(cr);
    drawText(cr, x + w + fontSize * 0.4, yy, label, fontSize);
  };
  bar(nm * 1852, y, format(nm < 1 ? "%.2g NM" : "%.0f NM", nm));
  // The kilometre bar sits 1.5 font sizes below the NM bar. Steps under 1 km are shown in metres:
  // 0.25 km becomes "250 m".
  bar(km * 1000, y + fontSize * 1.5, km < 1 ? format("%.0f m", km * 1000) : format("%.0f km", km));
}

// The right half is filled and the left half outlined; both meet at a notch 0.3 size below the
// centre, with "N" above the tip.
void drawNorthArrow(cairo_t* cr, double x, double y, double size) {
  setColour(cr, colour::kInk);
  cairo_move_to(cr, x, y - size / 2);
  cairo_line_to(cr, x + size * 0.22, y + size / 2);
  cairo_line_to(cr, x, y + size * 0.3);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, x, y - size / 2);
  cairo_line_to(cr, x - size * 0.22, y + size / 2);
  cairo_line_to(cr, x, y + size * 0.3);
  cairo_close_path(cr);
  cairo_set_line_width(cr, std::max(1.0, size / 25));
  cairo_stroke(cr);
  drawText(cr, x, y - size / 2 - size * 0.12, "N", size * 0.35, true, Align::Centre);
}

void drawDemoNotice(cairo_t* cr, double x, double y, double size) {
  // The box is the bold notice's width plus 1.2 font sizes of padding; fill_preserve keeps the
  // rectangle so it can also be outlined.
  const double w = textWidth(cr, kDemoNotice, size, true) + size * 1.2;
  setColour(cr, colour::kPaper);
  cairo_rectangle(cr, x - w / 2, y - size * 1.05, w, size * 1.5);
  cairo_fill_preserve(cr);
  setColour(cr, colour::kWarning);
  cairo_set_line_width(cr, size / 8);
  cairo_stroke(cr);
  drawText(cr, x, y, kDemoNotice, size, true, Align::Centre);
}

// Values in [190, 1800) are printed as whole numbers, all others with three decimals: 375 gives
// "375", 113.1 gives "113.100".
std::string formatFrequency(double mhz) { return format(mhz >= 190 && mhz < 1800 ? "%.0f" : "%.3f", mhz); }
std::string formatLatitude(double lat) { return formatAngle(lat, 'N', 'S', 2); }
std::string formatLongitude(double lon) { return formatAngle(lon, 'E', 'W', 3); }

// Rounds, then puts a comma before each group of three digits from the right, never right after
// the sign. Example: -12345.6 gives "-12346", then "-12,346".
std::string formatThousands(double value) {
  std::string digits = format("%.0f", std::round(value));
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string renderPng(int width, int height, const std::function<void(cairo_t*)>& draw) {
  // RGB24 stores each pixel in 32 bits with the top byte unused.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  setColour(cr.get(), colour::kPaper);
  // Paints the paper background before the caller draws.
  cairo_paint(cr.get());
  draw(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("chart drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
  // Flushing completes pending drawing before the pixel memory is read directly.
  cairo_surface_flush(surface.get());
  map::Image image{width, height, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // Rows may be padded, so each row starts at y * stride. Reading whole 32-bit words makes the
  // shifts extract red, green and blue on any byte order.
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      out[x * 3] = static_cast<std::uint8_t>(row[x] >> 16);
      out[x * 3 + 1] = static_cast<std::uint8_t>(row[x] >> 8);
      out[x * 3 + 2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  return map::encodePng(image, kPngCompression, map::PngFilters::Sub);
}

// Pages are drawn in order, each closed with show_page, and the sizes are in PDF points. The write
// callback appends each chunk to `out`.
std::string renderPdf(double width, double height, int pages, const std::function<void(cairo_t*, int page)>& draw) {
  std::string out;
  const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_pdf_surface_create_for_stream(write, &out, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    for (int page = 0; page < pages; ++page) {
      draw(cr.get(), page);
      cairo_show_page(cr.get());
    }
    // Checked while the context is alive so a drawing error throws instead of returning a partial
    // document.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("chart drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    cairo_surface_finish(surface.get());
  }
  return out;
}

}  // namespace vireo::charts
