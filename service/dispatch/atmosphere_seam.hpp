// Where the OFP gets its winds and temperatures aloft: the service's synthetic atmosphere, or
// the ISA in still air. The OFP names the one it used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vireo::weather {
class Atmosphere;
}

namespace vireo::dispatch {

struct AirConditions {
  double windFromDeg = 0;  // true
  double windKt = 0;
  double tempC = 15;
};

// ISA temperature (°C) and pressure (hPa) at a pressure altitude (ft).
double isaTemperatureC(double altitudeFt);
double isaPressureHpa(double altitudeFt);

class Atmosphere {
 public:
  virtual ~Atmosphere() = default;
  virtual AirConditions at(double lat, double lon, double altitudeFt, std::int64_t epochSeconds) const = 0;
  // Named in the OFP.
  virtual std::string name() const = 0;
};

class StillIsaAtmosphere final : public Atmosphere {
 public:
  AirConditions at(double lat, double lon, double altitudeFt, std::int64_t epochSeconds) const override;
  std::string name() const override { return "ISA, still air"; }
};

class SyntheticAtmosphere final : public Atmosphere {
 public:
  explicit SyntheticAtmosphere(std::uint64_t seed);
  ~SyntheticAtmosphere() override;
  AirConditions at(double lat, double lon, double altitudeFt, std::int64_t epochSeconds) const override;
  std::string name() const override;

 private:
  std::unique_ptr<weather::Atmosphere> model_;
};

}  // namespace vireo::dispatch
