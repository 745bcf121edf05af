#pragma once
// The drawing kit every chart shares: fonts (the glyph tool's Open Sans, with Noto Sans and
// DejaVu Sans for what it lacks), colours, text, symbols, and PNG and PDF output.
#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

#include "georeference.hpp"

namespace vireo::charts {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

namespace colour {
inline constexpr Rgb kPaper{255, 255, 255};
inline constexpr Rgb kInk{26, 28, 32};
inline constexpr Rgb kGrey{120, 124, 130};
inline constexpr Rgb kLightGrey{222, 224, 228};
inline constexpr Rgb kRunway{52, 56, 62};
inline constexpr Rgb kRoute{28, 64, 150};
inline constexpr Rgb kTransition{96, 112, 160};
inline constexpr Rgb kNavaid{128, 36, 120};
inline constexpr Rgb kTerrain{236, 228, 210};
inline constexpr Rgb kWarning{190, 30, 40};
// Runway thresholds, and nothing else, are drawn in this colour: it marks them for checks.
inline constexpr Rgb kThreshold{0, 176, 80};
}  // namespace colour

inline constexpr const char* kDemoNotice = "Demo data, not for navigation";

enum class Align { Left, Centre, Right };

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Text on the baseline at (x, y).
void drawText(cairo_t* cr, double x, double y, std::string_view text, double size, bool bold = false,
              Align align = Align::Left);
// The same with a paper-coloured halo, for labels over lines.
void drawLabel(cairo_t* cr, double x, double y, std::string_view text, double size, bool bold = false,
               Align align = Align::Left);
double textWidth(cairo_t* cr, std::string_view text, double size, bool bold = false);

// Symbols centred on (x, y), `size` their outer size in the surface's units.
void drawVor(cairo_t* cr, double x, double y, double size);
void drawNdb(cairo_t* cr, double x, double y, double size);
void drawFix(cairo_t* cr, double x, double y, double size, bool flyOver);
void drawThresholdDot(cairo_t* cr, double x, double y, double radius);

// A frame's border with latitude and longitude ticks and labels every `stepMinutes`.
void drawFrameGraticule(cairo_t* cr, const PlanFrame& frame, double fontSize);
// A scale bar of round kilometres and nautical miles at (x, y), its bar at most `maxWidth` long.
void drawScaleBar(cairo_t* cr, double x, double y, double maxWidth, double metresPerUnit, double fontSize);
void drawNorthArrow(cairo_t* cr, double x, double y, double size);
// The demo notice in a red-bordered box centred on (x, y).
void drawDemoNotice(cairo_t* cr, double x, double y, double size);

// "118.500", "N31°09.6'", "E121°48.5'", "12,467".
std::string formatFrequency(double mhz);
std::string formatLatitude(double lat);
std::string formatLongitude(double lon);
std::string formatThousands(double value);

// An opaque image surface of the given size filled with paper, drawn by `draw`, as PNG bytes.
std::string renderPng(int width, int height, const std::function<void(cairo_t*)>& draw);
// A PDF of one page per `draw` call (points), as bytes.
std::string renderPdf(double width, double height, int pages, const std::function<void(cairo_t*, int page)>& draw);

}  // namespace vireo::charts
