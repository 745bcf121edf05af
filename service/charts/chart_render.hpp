#pragma once
// Draws an airport's charts: the diagram and the SID and STAR plan views as PNG images
// (north up, linear in latitude and longitude, a plan frame whose corners are the
// georeference), approach charts and the information page as PDF documents.
#include <array>
#include <cairo.h>
#include <optional>
#include <string>
#include <vector>

#include "airport_data.hpp"
#include "chart_catalogue.hpp"
#include "georeference.hpp"

namespace vireo::charts {

struct ChartLayout {
  int width = 0, height = 0;
  PlanFrame frame;
};

// The page and plan frame of a georeferenced chart; nullopt for PDF charts. Cheap: no drawing.
std::optional<ChartLayout> layoutOf(const AirportData& airport, const ChartSpec& chart);

// The chart file's bytes (PNG or PDF as the chart's format says).
std::string renderChart(const AirportData& airport, const ChartSpec& chart);

// Parts of the renderer, one file each.
ChartLayout diagramLayout(const AirportData& airport);
void drawDiagram(cairo_t* cr, const AirportData& airport, const ChartLayout& layout);

ChartLayout planViewLayout(const AirportData& airport, const ChartSpec& chart);
void drawPlanViewPage(cairo_t* cr, const AirportData& airport, const ChartSpec& chart, const ChartLayout& layout);
// The plan content alone (runways, routes, fixes, navaids) inside `frame`; `unit` scales
// lines and text (1 for the PNG pages' pixels).
void drawPlanContent(cairo_t* cr, const AirportData& airport, const ChartSpec& chart, const PlanFrame& frame, double unit);
// The flown routes a SID, STAR or approach chart shows (for its runways).
std::vector<const ProcedureRoute*> chartRoutes(const AirportData& airport, const ChartSpec& chart);
// The box of everything a plan view of the chart shows: south, west, north, east.
std::array<double, 4> planBounds(const AirportData& airport, const ChartSpec& chart);

std::string renderApproachChart(const AirportData& airport, const ChartSpec& chart);
std::string renderReferencePage(const AirportData& airport, const std::vector<ChartSpec>& charts);

// The runways with their thresholds in the threshold colour, drawn last on a plan. A detailed
// drawing (the diagram) labels every end; otherwise only the `labelled` runways are named.
void drawRunways(cairo_t* cr, const AirportData& airport, const PlanFrame& frame, double unit, bool detailed,
                 const std::vector<std::string>& labelled);
// The page header shared by every chart: airport, chart title, notice.
void drawChartHeader(cairo_t* cr, const AirportData& airport, const std::string& title, double width, double unit);

}  // namespace vireo::charts
