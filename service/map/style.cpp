/*
 * Builds the MapLibre style document and the terrain TileJSON as nlohmann::json. buildStyle
 * declares vector, raster and raster-dem sources from ResourceUrls, then appends layers in drawing
 * order. The order runs from background and raster relief, through the hidden imagery and DEM
 * layers, basemap fills and lines, place labels, the airport moving map, airspace and grid MORA,
 * and airways, to airspace labels, point symbols and finally basemap labels. Small helpers build
 * the repeated layer skeletons, equality filters and text layouts. The sprite and glyph URLs
 * placed in the style point clients at the other map routes.
 */
#include "style.hpp"

#include "tiles.hpp"

namespace vireo::map {
namespace {

using nlohmann::json;

const json kRegular = json::array({"Open Sans Regular", "Arial Unicode MS Regular"});
const json kBold = json::array({"Open Sans Bold", "Arial Unicode MS Bold"});
const char* kAttribution = "Natural Earth; GeoNames; GSHHG; synthetic terrain and demo aviation data, not for navigation";

// Text fades in from zoom 5 on every aviation label layer.
const json kLabelOpacity = json::array({"step", json::array({"zoom"}), 0, 5, 1});

// An empty sourceLayer omits source-layer, which raster and raster-dem layers must not carry.
json layer(const std::string& id, const std::string& type, const std::string& source, const std::string& sourceLayer) {
  json l = {{"id", id}, {"type", type}, {"source", source}};
  if (!sourceLayer.empty()) l["source-layer"] = sourceLayer;
  return l;
}

// For example, eq("class", "ice") gives ["==", ["get", "class"], "ice"].
json eq(const std::string& prop, const json& value) { return json::array({"==", json::array({"get", prop}), value}); }

// Airway colour: RNAV and oceanic blue, low airways grey, the rest black.
json airwayColour() {
  // case takes the first true branch: an oceanic or RNAV line-type gives blue; otherwise
  // flight_level equal to "airway.low" gives grey; anything else is black.
  return json::array({"case",
                      json::array({"match", json::array({"get", "line-type"}),
                                   json::array({"airway.oceanic", "airway.rnav"}), true, false}),
                      "#3879F6", eq("flight_level", "airway.low"), "#696969", "#000000"});
}

json vectorSource(const ResourceUrls& urls, const std::string& set) {
  // The zoom range comes from the named layer set's own definition, so clients request tiles only
  // at the zooms that set covers.
  const LayerSet* ls = findLayerSet(set);
  return {{"type", "vector"},
          {"tiles", json::array({urls.vectorTiles(set)})},
          {"minzoom", ls->minZoom},
          {"maxzoom", ls->maxZoom},
          {"attribution", kAttribution}};
}

// Stops 0.1 m apart make the linear interpolation act as near-hard bands: one colour from 0.1 to
// 300 m, then a jump to the next by 300.1 m.
json colourRelief() {
  // Bands with 0.1 m transitions, from the sea floor to the highest peaks.
  json e = json::array({"interpolate", json::array({"linear"}), json::array({"elevation"})});
  const std::pair<double, const char*> stops[] = {
      {-1000, "#87ad86"}, {0, "#87ad86"},      {0.1, "#80b280"},    {300, "#80b280"},    {300.1, "#b4cd98"},
      {600, "#b4cd98"},   {600.1, "#e0d7b6"},  {1000, "#e0d7b6"},   {1000.1, "#e0c884"}, {1500, "#e0c884"},
      {1500.1, "#caad73"}, {2200, "#caad73"},  {2200.1, "#b98d5e"}, {3000, "#b98d5e"},   {3000.1, "#a66a44"},
      {4000, "#a66a44"},  {4000.1, "#985d47"}, {5200, "#985d47"},   {5200.1, "#c3a29e"}, {6200, "#c3a29e"},
      {6200.1, "#f0ece1"}, {7600, "#f0ece1"},  {7600.1, "#ffffff"}, {10000, "#ffffff"}};
  // Flattens the pairs into the expression: ..., -1000, "#87ad86", 0, "#87ad86", ....
  for (const auto& [h, c] : stops) {
    e.push_back(h);
    e.push_back(c);
  }
  return e;
}

// Callers add further layout keys with update or by index.
json symbolText(const json& field, const json& font, const json& size) {
  return {{"text-field", field}, {"text-font", font}, {"text-size", size}};
}

}  // namespace

json buildDemTileJson(const ResourceUrls& urls) {
  // bounds stop at ±85.0511°, the Web Mercator latitude limit; tileSize 512 matches the dem source
  // in buildStyle.
  return {{"tilejson", "2.2.0"},
          {"name", "Synthetic terrain"},
          {"description", "Procedural elevation model; not real terrain"},
          {"tiles", json::array({urls.demTiles()})},
          {"minzoom", 0},
          {"maxzoom", kDemMaxZoom},
          {"tileSize", 512},
          {"encoding", "terrarium"},
          {"bounds", json::array({-180, -85.0511, 180, 85.0511})},
          {"attribution", kAttribution}};
}

json buildStyle(const ResourceUrls& urls) {
  // These ids are what each layer's source field names; the vector set names must match the tiles
  // route's layer-set capture.
  json sources = {
      {"basemap", vectorSource(urls, "basemap")},
      {"enroute", vectorSource(urls, "enroute")},
      {"airspace", vectorSource(urls, "airspace")},
      {"amm", vectorSource(urls, "amm")},
      {"natural_earth",
       {{"type", "raster"}, {"tiles", json::array({urls.relief()})}, {"tileSize", 256}, {"maxzoom", kReliefMaxZoom},
        {"attribution", kAttribution}}},
      {"satellite",
       {{"type", "raster"}, {"tiles", json::array({urls.imagery()})}, {"tileSize", 256}, {"minzoom", 0},
        {"maxzoom", kImageryMaxZoom}, {"attribution", "Synthetic imagery"}}},
      {"dem", {{"type", "raster-dem"}, {"url", urls.demTileJson()}, {"tileSize", 512}, {"encoding", "terrarium"}}},
  };

  json layers = json::array();
  // Array order is drawing order, so each added layer paints over the ones before it.
  auto add = [&](json l) { layers.push_back(std::move(l)); };
  // Layers with this layout exist but stay hidden until a client switches their visibility.
  const json hidden = {{"visibility", "none"}};

  add({{"id", "background"}, {"type", "background"}, {"paint", {{"background-color", "#f8f4f0"}}}});
  {
    json l = layer("natural_earth", "raster", "natural_earth", "");
    // Relief opacity falls from 0.6 at zoom 0 to 0.1 at zoom 6 along an exponential curve of base
    // 1.5.
    l["paint"] = {{"raster-opacity", json::array({"interpolate", json::array({"exponential", 1.5}), json::array({"zoom"}), 0, 0.6, 6, 0.1})}};
    add(l);
  }
  {
    json l = layer("satellite-imagery", "raster", "satellite", "");
    l["minzoom"] = 0;
    l["maxzoom"] = 22;
    l["layout"] = hidden;
    l["paint"] = {{"raster-fade-duration", 300}};
    add(l);
  }
  {
    // The colour relief and the hillshade both read the single dem source.
    json l = layer("dem-color-relief", "color-relief", "dem", "");
    l["layout"] = hidden;
    l["paint"] = {{"color-relief-color", colourRelief()}, {"color-relief-opacity", 0.72}};
    add(l);
  }
  {
    json l = layer("dem-hillshade", "hillshade", "dem", "");
    l["layout"] = hidden;
    l["paint"] = {{"hillshade-illumination-anchor", "map"},
                  {"hillshade-exaggeration", 0.65},
                  {"hillshade-shadow-color", "rgba(95, 80, 62, 0.48)"},
                  {"hillshade-highlight-color", "rgba(255, 246, 228, 0.45)"},
                  {"hillshade-accent-color", "rgba(175, 148, 120, 0.4)"}};
    add(l);
  }
  {
    json l = layer("landcover_ice", "fill", "basemap", "landcover");
    l["filter"] = eq("class", "ice");
    l["paint"] = {{"fill-color", "#ffffff"}, {"fill-opacity", 0.8}};
    add(l);
  }
  {
    json l = layer("water", "fill", "basemap", "water");
    l["paint"] = {{"fill-color", "rgb(158,189,255)"}, {"fill-antialias", true}};
    add(l);
  }
  {
    json r = layer("waterway_river", "line", "basemap", "waterway");
    r["filter"] = eq("class", "river");
    r["layout"] = {{"line-join", "round"}, {"line-cap", "round"}};
    r["paint"] = {{"line-color", "#a0c8f0"},
                  {"line-width", json::array({"interpolate", json::array({"exponential", 1.3}), json::array({"zoom"}), 3, 0.5, 8, 1.2, 12, 3})}};
    add(r);
    json o = layer("waterway_other", "line", "basemap", "waterway");
    // match yields true for stream or canal and false for any other class.
    o["filter"] = json::array({"match", json::array({"get", "class"}), json::array({"stream", "canal"}), true, false});
    o["layout"] = {{"line-join", "round"}, {"line-cap", "round"}};
    o["paint"] = {{"line-color", "#a0c8f0"},
                  {"line-width", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 8, 0.4, 12, 1.5})}};
    add(o);
  }
  {
    json l = layer("boundary_2", "line", "basemap", "boundary");
    // Only national land boundaries: admin_level 2 and not maritime.
    l["filter"] = json::array({"all", eq("admin_level", 2), eq("maritime", 0)});
    l["layout"] = {{"line-join", "round"}, {"line-cap", "round"}};
    l["paint"] = {{"line-color", "hsl(248, 7%, 66%)"},
                  {"line-width", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 0, 0.6, 4, 1.4, 5, 2, 12, 8})}};
    add(l);
  }
  // Populated places: the most populous first, so big cities keep their labels when space runs out.
  auto placeLayer = [&](const std::string& id, const std::string& cls, int minzoom, const json& size, const json& font,
                        const std::string& colour) {
    json l = layer(id, "symbol", "basemap", "place");
    l["filter"] = eq("class", cls);
    l["minzoom"] = minzoom;
    // The text size of 12 set here is replaced by size in the update below.
    l["layout"] = symbolText(json::array({"get", "name"}), font, 12);
    // Beside an airport symbol rather than dropped when the spot itself is taken.
    l["layout"].update({{"text-size", size}, {"text-max-width", 8}, {"symbol-sort-key", json::array({"get", "rank"})},
                        {"text-padding", 2}, {"text-variable-anchor", json::array({"center", "top", "bottom", "left", "right"})},
                        {"text-radial-offset", 0.9}});
    l["paint"] = {{"text-color", colour}, {"text-halo-color", "rgba(255,255,255,0.85)"}, {"text-halo-width", 1.2}};
    return l;
  };
  add(placeLayer("place_village", "village", 10, 10, kRegular, "#5b5b5b"));
  // Town labels grow from 10 at zoom 7 to 13 at zoom 12.
  add(placeLayer("place_town", "town", 7,
                 json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 7, 10, 12, 13}), kRegular, "#444444"));
  // City size follows population: 100k → 11, 1M → 13, 10M → 16; 550000 lies halfway between the
  // first two stops and gives 12.
  add(placeLayer("place_city", "city", 2,
                 json::array({"interpolate", json::array({"linear"}), json::array({"get", "population"}), 100000, 11, 1000000, 13,
                              10000000, 16}),
                 kBold, "#333333"));
  {
    // aeroway_fill and amm-airport both draw airport_area; this one starts at zoom 9.
    json l = layer("aeroway_fill", "fill", "amm", "airport_area");
    l["minzoom"] = 9;
    l["paint"] = {{"fill-color", "rgba(229, 228, 224, 1)"}, {"fill-opacity", 0.7}};
    add(l);
  }
  {
    json l = layer("aeroway_runway", "line", "amm", "runway_centerline");
    l["minzoom"] = 9;
    l["paint"] = {{"line-color", "#f0ede9"},
                  {"line-width", json::array({"interpolate", json::array({"exponential", 1.2}), json::array({"zoom"}), 9, 3, 15, 40})}};
    add(l);
  }
  // Airport moving map.
  {
    json l = layer("amm-airport", "fill", "amm", "airport_area");
    // The moving-map airport fill fades in between zooms 9 and 11.
    l["paint"] = {{"fill-color", "#F2FAFF"}, {"fill-opacity", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 9, 0, 11, 0.9})}};
    add(l);
    json o = layer("amm-airport-outline", "line", "amm", "airport_area");
    o["paint"] = {{"line-color", "#9BB9CE"}, {"line-width", 1}};
    add(o);
    json r = layer("amm-runway", "fill", "amm", "runway");
    r["paint"] = {{"fill-color", "#4a5560"}};
    add(r);
    json c = layer("amm-runway-centerline", "line", "amm", "runway_centerline");
    c["minzoom"] = 12;
    c["paint"] = {{"line-color", "#ffffff"}, {"line-width", 1}, {"line-dasharray", json::array({4, 3})}};
    add(c);
    json t = layer("amm-runway-label", "symbol", "amm", "runway_label");
    t["minzoom"] = 11;
    t["layout"] = symbolText(json::array({"get", "ref"}), kBold, 11);
    // Beside its threshold, on whichever side the aerodrome's name leaves free.
    t["layout"]["text-variable-anchor"] = json::array({"top", "bottom", "left", "right"});
    t["layout"]["text-radial-offset"] = 0.6;
    t["paint"] = {{"text-color", "#1f2933"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1.5}};
    add(t);
  }
  // Airspace, grid MORA.
  {
    json f = layer("efb-restrictive-airspace-fill", "fill", "airspace", "airspace");
    // Restrictive airspace gets a faint fill as well as a dashed outline; controlled and FIR
    // airspace get outlines only.
    f["filter"] = eq("kind", "restrictive");
    f["paint"] = {{"fill-color", "#b0306a"}, {"fill-opacity", 0.08}};
    add(f);
    json l = layer("efb-restrictive-airspace-line", "line", "airspace", "airspace");
    l["filter"] = eq("kind", "restrictive");
    l["paint"] = {{"line-color", "#b0306a"}, {"line-width", 1.2}, {"line-dasharray", json::array({3, 2})}};
    add(l);
    json c = layer("efb-controlled-airspace-line", "line", "airspace", "airspace");
    c["filter"] = eq("kind", "controlled");
    c["paint"] = {{"line-color", "#2f6db5"}, {"line-width", 1.4}, {"line-opacity", 0.85}};
    add(c);
    json fir = layer("efb-fir-uir-line", "line", "airspace", "airspace");
    fir["filter"] = eq("kind", "fir");
    fir["paint"] = {{"line-color", "#5a6b7d"}, {"line-width", 2}, {"line-dasharray", json::array({6, 2, 1, 2})}};
    add(fir);
    json m = layer("efb-grid-mora-outline", "line", "airspace", "grid_mora");
    m["paint"] = {{"line-color", "#1B5E20"},
                  {"line-width", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 4, 0.4, 8, 0.5})},
                  {"line-opacity", 0.8}};
    add(m);
    // Hundreds of feet, one figure in the middle of each one-degree cell.
    json ml = layer("efb-grid-mora-label", "symbol", "airspace", "grid_mora_label");
    ml["minzoom"] = 5;
    ml["layout"] = symbolText(json::array({"get", "text"}), kBold,
                              json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 5, 10, 9, 22}));
    // Each cell's figure is always drawn and never pushes other labels away.
    ml["layout"].update({{"text-allow-overlap", true}, {"text-ignore-placement", true}});
    ml["paint"] = {{"text-color", "#1B5E20"}, {"text-opacity", 0.55}};
    add(ml);
  }
  // Airways and their labels.
  {
    json l = layer("efb-airways", "line", "enroute", "airways");
    l["layout"] = {{"line-join", "round"}};
    l["paint"] = {{"line-color", airwayColour()},
                  {"line-width", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 6, 1, 10, 2.6})},
                  {"line-opacity", 0.85}};
    add(l);
    json t = layer("efb-airways-label", "symbol", "enroute", "airways");
    t["minzoom"] = 5;
    t["layout"] = symbolText(json::array({"get", "ident"}), kBold, 10);
    // line-center puts one label at the middle of each airway, and icon-text-fit stretches the
    // airway.background icon around the text.
    t["layout"].update({{"symbol-placement", "line-center"},
                        {"icon-image", "airway.background"},
                        {"icon-text-fit", "both"},
                        {"icon-text-fit-padding", json::array({1, 3, 1, 3})},
                        {"text-rotation-alignment", "viewport"},
                        {"icon-rotation-alignment", "viewport"}});
    // The icon uses the same colour expression as the line, so the label box matches its airway.
    t["paint"] = {{"text-color", "#f7f3e8"}, {"icon-color", airwayColour()}, {"text-opacity", kLabelOpacity}};
    add(t);
    json a = layer("efb-airways-label-arraw", "symbol", "enroute", "airways");
    a["minzoom"] = 7;
    // Arrows appear only on one-way airways, every 220 pixels along the line, from zoom 7.
    a["filter"] = eq("oneway", true);
    a["layout"] = {{"symbol-placement", "line"}, {"symbol-spacing", 220}, {"icon-image", "airway.arrow.forward"},
                   {"icon-size", 0.35}, {"icon-rotate", 90}, {"icon-rotation-alignment", "map"}};
    // This tint reads line-type for both oceanic and low, whereas airwayColour also matches RNAV
    // and reads flight_level for low.
    a["paint"] = {{"icon-color",
                   json::array({"case", eq("line-type", "airway.oceanic"), "#3879F6", eq("line-type", "airway.low"),
                                "#696969", "#000000"})}};
    add(a);
  }
  // Airspace labels sit above the airways.
  {
    // Renders the name, a line break, then "lower - upper" at 0.85 scale.
    const json text = json::array({"format", json::array({"get", "name"}), json::object(), "\n", json::object(),
                                   json::array({"concat", json::array({"get", "lower"}), " - ", json::array({"get", "upper"})}),
                                   json{{"font-scale", 0.85}}});
    json c = layer("efb-controlled-airspace-label", "symbol", "airspace", "airspace_label");
    c["filter"] = eq("kind", "controlled");
    c["layout"] = symbolText(text, kRegular, 10);
    c["paint"] = {{"text-color", "#2f6db5"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1}, {"text-opacity", kLabelOpacity}};
    add(c);
    json r = layer("efb-restrictive-airspace-label", "symbol", "airspace", "airspace_label");
    r["filter"] = eq("kind", "restrictive");
    r["layout"] = symbolText(text, kBold, 10);
    r["paint"] = {{"text-color", "#b0306a"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1}, {"text-opacity", kLabelOpacity}};
    add(r);
    json f = layer("efb-fir-uir-label", "symbol", "airspace", "airspace_label");
    f["filter"] = eq("kind", "fir");
    f["layout"] = symbolText(json::array({"get", "name"}), kBold, 12);
    f["layout"]["text-letter-spacing"] = 0.1;
    f["paint"] = {{"text-color", "#5a6b7d"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1.5}, {"text-opacity", kLabelOpacity}};
    add(f);
  }
  // Points: waypoints, navaids, airports (topmost).
  auto pointLayer = [&](const std::string& id, const std::string& sourceLayer, json filter, double iconSize,
                        const std::string& textColour, const std::string& halo, double haloWidth, int minzoom) {
    json l = layer(id, "symbol", "enroute", sourceLayer);
    // A null filter leaves the filter key out, so every feature of the source layer is drawn.
    if (!filter.is_null()) l["filter"] = std::move(filter);
    l["minzoom"] = minzoom;
    l["layout"] = symbolText(json::array({"get", "ident"}), kRegular, 10);
    // Each feature picks its icon from its icon-type property; text-optional keeps the icon when
    // its label cannot be placed.
    l["layout"].update({{"icon-image", json::array({"get", "icon-type"})},
                        {"icon-size", iconSize},
                        {"text-anchor", "top"},
                        {"text-offset", json::array({0, 0.8})},
                        {"text-optional", true}});
    l["paint"] = {{"text-color", textColour}, {"text-halo-color", halo}, {"text-halo-width", haloWidth}, {"text-opacity", kLabelOpacity}};
    return l;
  };
  // Arguments: id, source layer, filter, icon size, text colour, halo colour, halo width, minzoom.
  add(pointLayer("efb-terminal-waypoints", "waypoints", eq("area", "terminal"), 0.22, "#000000", "#f7f3e8", 1.1, 9));
  add(pointLayer("efb-enroute-waypoints", "waypoints", json::array({"all", eq("area", "enroute"), eq("coordlike", false)}), 0.25,
                 "#000000", "#f7f3e8", 1.1, 7));
  // Coordinate-like enroute waypoints appear one zoom later than named ones, with smaller icons.
  add(pointLayer("efb-enroute-waypoints-coordlike", "waypoints", json::array({"all", eq("area", "enroute"), eq("coordlike", true)}),
                 0.2, "#000000", "#f7f3e8", 1.1, 8));
  add(pointLayer("efb-terminal-ndbs", "ndbs", eq("area", "terminal"), 0.35, "#2f5a3e", "#f7f3e8", 0.4, 8));
  add(pointLayer("efb-enroute-ndbs", "ndbs", eq("area", "enroute"), 0.4, "#2f5a3e", "#f7f3e8", 0.4, 6));
  {
    json rose = layer("efb-vors-compass-rose", "symbol", "enroute", "vors");
    rose["minzoom"] = 8;
    // The rose grows from 0.4 at zoom 8 to 1 at zoom 12, is aligned to the map, and is drawn
    // regardless of collisions.
    rose["layout"] = {{"icon-image", "vor.compassrose"}, {"icon-size", json::array({"interpolate", json::array({"linear"}), json::array({"zoom"}), 8, 0.4, 12, 1})},
                      {"icon-rotation-alignment", "map"}, {"icon-allow-overlap", true}, {"icon-ignore-placement", true}};
    rose["paint"] = {{"icon-opacity", 0.7}};
    add(rose);
  }
  {
    // With no filter, every VOR is shown.
    json v = pointLayer("efb-vors", "vors", nullptr, 0.3, "#1f3b5b", "#f7f3e8", 1.4, 5);
    // Replaces the plain ident with the ident and, below it, the frequency with exactly two
    // decimals, so 113.5 shows as 113.50.
    v["layout"]["text-field"] = json::array({"format", json::array({"get", "ident"}), json::object(), "\n", json::object(),
                                             json::array({"number-format", json::array({"get", "frequency"}),
                                                          json{{"min-fraction-digits", 2}, {"max-fraction-digits", 2}}}),
                                             json{{"font-scale", 0.85}}});
    add(v);
  }
  {
    // Airports appear from zoom 2 in bold 11 and are sorted by rank like the city labels.
    json a = pointLayer("efb-airports", "airports", nullptr, 0.3, "#2f6b4f", "#f7f3e8", 2, 2);
    a["layout"]["text-font"] = kBold;
    a["layout"]["text-size"] = 11;
    a["layout"]["symbol-sort-key"] = json::array({"get", "rank"});
    add(a);
  }
  // Place labels of the basemap.
  {
    json w = layer("water_name_point_label", "symbol", "basemap", "water_name");
    w["layout"] = symbolText(json::array({"get", "name"}), json::array({"Open Sans Regular", "Arial Unicode MS Regular"}), 12);
    w["layout"]["text-letter-spacing"] = 0.2;
    w["layout"]["text-max-width"] = 6;
    w["paint"] = {{"text-color", "#495e91"}, {"text-halo-color", "rgba(255,255,255,0.7)"}, {"text-halo-width", 1}};
    add(w);
    // A second layer on the same airports source draws the full name above the icon from zoom 9,
    // while efb-airports draws the ident below it.
    json a = layer("airport", "symbol", "enroute", "airports");
    a["minzoom"] = 9;
    a["layout"] = symbolText(json::array({"get", "name"}), kRegular, 11);
    a["layout"].update({{"text-anchor", "bottom"}, {"text-offset", json::array({0, -1.2})}, {"text-max-width", 9}, {"text-optional", true}});
    a["paint"] = {{"text-color", "#666"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1}, {"text-halo-blur", 0.5}};
    add(a);
  }

  // version 8 is the style specification version; center, given as [lon, lat], and zoom set the
  // initial view.
  return {{"version", 8},
          {"name", "Vireo enroute"},
          {"metadata", {{"vireo:synthetic-terrain", true}}},
          {"center", json::array({116.4074, 39.9042})},
          {"zoom", 8},
          {"sources", sources},
          {"sprite", urls.sprite()},
          {"glyphs", urls.glyphs()},
          {"layers", layers}};
}

}  // namespace vireo::map
