// Decoded reports as the JSON records the weather endpoints and `weather decode` print.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "vireo/weather/decoder.hpp"

namespace vireo::weather {

// "YYYY-MM-DD HH:MM UTC".
std::string utcText(std::int64_t epochSeconds);

nlohmann::json metarRecord(const Metar& metar);
nlohmann::json tafRecord(const Taf& taf);

// One input line of `weather decode`: the record, or {"error", "raw"} when it cannot be read.
nlohmann::json decodeLine(const std::string& line, std::int64_t referenceTime);

}  // namespace vireo::weather
