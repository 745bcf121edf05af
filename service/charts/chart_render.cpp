/*
 * Picks how a chart is drawn from its category. APP and REF charts go to their PDF renderers; APT,
 * SID and STAR charts get a layout first and are painted onto a PNG page of that size.
 */
#include "chart_render.hpp"

#include "drawing.hpp"

namespace vireo::charts {

std::optional<ChartLayout> layoutOf(const AirportData& airport, const ChartSpec& chart) {
  if (!chart.georeferenced()) return std::nullopt;
  return chart.category == "APT" ? diagramLayout(airport) : planViewLayout(airport, chart);
}

std::string renderChart(const AirportData& airport, const ChartSpec& chart) {
  if (chart.category == "APP") return renderApproachChart(airport, chart);
  if (chart.category == "REF") return renderReferencePage(airport, chartsFor(airport));
  // Only PNG charts reach this line, and layoutOf returns a layout for every one of them.
  const ChartLayout layout = *layoutOf(airport, chart);
  return renderPng(layout.width, layout.height, [&](cairo_t* cr) {
    if (chart.category == "APT") drawDiagram(cr, airport, layout);
    else drawPlanViewPage(cr, airport, chart, layout);
  });
}

}  // namespace vireo::charts
