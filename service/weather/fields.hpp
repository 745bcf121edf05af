// Gridded weather fields from the synthetic atmosphere, as the page's weather data files:
// a manifest (`latest.json`) that changes every hour, point grids as GeoJSON for the scalar
// fields, and u/v wind records at 10 m and at the standard levels. Files are made on first
// request and kept, plain and gzip-compressed, for the current hour.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "atmosphere.hpp"

namespace vireo::weather {

class WeatherFields {
 public:
  static constexpr double kStepDeg = 1.0;  // grid spacing, both ways
  static constexpr int kColumns = 360;     // longitude -180 .. 179
  static constexpr int kRows = 181;        // latitude 90 .. -90
  static constexpr std::int64_t kVersionStep = 3600;

  struct File {
    std::shared_ptr<const std::string> plain, gzip;
  };

  explicit WeatherFields(const Atmosphere& atmosphere) : atmosphere_(atmosphere) {}

  // The hour the files describe, and its text form ("2026-12-16T06:00:00Z").
  static std::int64_t versionTime(std::int64_t now);
  static std::string versionText(std::int64_t versionTime);

  // {updated_at_utc, files: {name: {file}}}.
  static nlohmann::json manifest(std::int64_t now);
  // Known file names (the manifest's `file` values).
  static std::vector<std::string> fileNames();

  // One file of the version current at `now`; nullopt for an unknown name, or when
  // `askedVersion` is given and is not the current version text.
  std::optional<File> file(const std::string& name, const std::optional<std::string>& askedVersion, std::int64_t now);

  // The document itself (no cache, no compression): a FeatureCollection or the wind records.
  nlohmann::json document(const std::string& name, std::int64_t versionTime);

 private:
  struct Surface {
    std::int64_t time = -1;
    std::vector<AtmosphereState> states;  // row-major from the north-west corner
  };
  std::shared_ptr<const Surface> surface(std::int64_t versionTime);
  // The level-independent part of every grid point, in the wind records' order (from
  // longitude 0 eastwards): made once per hour, shared by all the level files.
  struct Columns {
    std::int64_t time = -1;
    std::vector<Atmosphere::Column> points;
  };
  std::shared_ptr<const Columns> columns(std::int64_t versionTime);

  const Atmosphere& atmosphere_;
  std::mutex mutex_;
  std::shared_ptr<const Surface> surface_;
  std::shared_ptr<const Columns> columns_;
  std::int64_t filesVersion_ = -1;
  std::vector<std::pair<std::string, File>> files_;
};

// gzip of a text (zlib, best speed vs size at level 6).
std::string gzipText(const std::string& text);

}  // namespace vireo::weather
