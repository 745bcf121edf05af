// Pilot-facing dispatch messages (the 422 replies) in the language the request's
// Accept-Language header prefers: Simplified Chinese, Japanese, else English.
#pragma once

#include <initializer_list>
#include <vector>
#include <stdexcept>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

#include "registration.hpp"

namespace vireo::dispatch {

enum class Message {
  UnknownToken,        // {token} {position}
  ExitNotOnAirway,     // {token} {position} {airway}
  EntryNotOnAirway,    // {token} {position} {point}
  AirwayWithoutEntry,  // {token} {position}
  AirwayWithoutExit,   // {token} {position}
  NoJunction,          // {token} {position} {airway}
  BadSpeedLevel,       // {token} {position}
  UnknownProcedure,    // {token} {position}
  UnknownAirport,      // {icao}
  UnknownAircraft,     // {type}
  ZeroFuelWeightExceeded,  // {value} {max}
  TakeoffWeightExceeded,   // {value} {max}
  LandingWeightExceeded,   // {value} {max}
  FuelCapacityExceeded,    // {value} {max}
  RouteTooShort,
  UnknownPilotId,
};

using Language = service::PageLanguage;

Language languageOf(std::string_view acceptLanguage);

// The message in `language` with each {name} replaced by its argument.
std::string text(Language language, Message message,
                 std::initializer_list<std::pair<const char*, std::string>> arguments = {});

// A refusal the pilot can act on: HTTP 422 with the message localised when it is answered.
class PilotError : public std::runtime_error {
 public:
  PilotError(Message message, std::vector<std::pair<const char*, std::string>> arguments,
             nlohmann::json details = nullptr);
  Message message() const { return message_; }
  const std::vector<std::pair<const char*, std::string>>& arguments() const { return arguments_; }
  const nlohmann::json& details() const { return details_; }
  std::string localised(Language language) const;

 private:
  Message message_;
  std::vector<std::pair<const char*, std::string>> arguments_;
  nlohmann::json details_;
};

}  // namespace vireo::dispatch
