#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capabilities.hpp"

namespace vireo::bridge {

using Json = nlohmann::json;

// Settles one command call exactly once; later calls are ignored.
class Reply {
 public:
  Reply(std::function<void(const Json&)> resolve, std::function<void(const std::string&)> reject);
  void resolve(const Json& value) const;
  void reject(const std::string& message) const;
  bool settled() const { return state_->settled; }

 private:
  struct State {
    bool settled = false;
    std::function<void(const Json&)> resolve;
    std::function<void(const std::string&)> reject;
  };
  std::shared_ptr<State> state_;
};

// A command implementation: validates its arguments and settles the reply.
// An exception it throws rejects the call with the exception's message.
using Handler = std::function<void(const Json& args, const Reply& reply)>;

// One call as the page's bridge sends it.
struct Invocation {
  std::string command;
  Json args;
};

// Parses the bridge's message text; nullopt (with a reason) when it is not
// JSON of the expected shape or does not carry this page's bridge token.
std::optional<Invocation> parseInvocation(std::string_view message, std::string_view token, std::string& error);

// A non-negative whole number (ids, resource numbers), however JSON typed it.
std::optional<std::uint64_t> idOf(const Json& value);

// The channel id of an argument the page passed as a callback channel.
std::optional<std::uint64_t> channelIdOf(const Json& value);

// The error for an argument a handler cannot use.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Reads a required text argument, throwing ArgumentError when absent or not text.
std::string requireString(const Json& args, const char* name);

// Routes page calls to the registered handlers, refusing every command outside
// the capability set.
class CommandRouter {
 public:
  explicit CommandRouter(CapabilitySet capabilities) : capabilities_(std::move(capabilities)) {}

  void add(std::string command, Handler handler);
  // Called when the page that owns the channels goes away.
  void onPageReset(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }
  void resetPage();

  void dispatch(const Invocation& call, const Reply& reply) const;
  const CapabilitySet& capabilities() const { return capabilities_; }

 private:
  CapabilitySet capabilities_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<std::function<void()>> resetHooks_;
};

}  // namespace vireo::bridge
