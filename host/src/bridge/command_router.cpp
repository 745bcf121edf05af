/*
 * Turns bridge message text into a checked invocation, settles each call through a reply that acts
 * only once, and routes calls to their handlers. parseInvocation checks the shape and the page
 * token before dispatch sees anything. dispatch consults the capability set before the handler
 * table, so a command that is not granted is refused as not allowed even if it has no handler. An
 * exception thrown by a handler becomes a rejection prefixed with the command name.
 */
#include "command_router.hpp"

#include <sodium.h>

namespace vireo::bridge {

Reply::Reply(std::function<void(const Json&)> resolve, std::function<void(const std::string&)> reject)
    : state_(std::make_shared<State>()) {
  state_->resolve = std::move(resolve);
  state_->reject = std::move(reject);
}

void Reply::resolve(const Json& value) const {
  if (state_->settled) return;
  // The flag is set before the callback runs, so a callback that calls back into this Reply is
  // ignored.
  state_->settled = true;
  state_->resolve(value);
}

void Reply::reject(const std::string& message) const {
  if (state_->settled) return;
  state_->settled = true;
  state_->reject(message);
}

std::optional<Invocation> parseInvocation(std::string_view message, std::string_view token, std::string& error) {
  // Parses without throwing; text that is not JSON yields a discarded value.
  const Json parsed = Json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = "malformed bridge message";
    return std::nullopt;
  }
  const auto sent = parsed.find("token");
  // The lengths are compared first because sodium_memcmp compares a fixed count of bytes, and it
  // takes the same time whatever those bytes hold.
  if (sent == parsed.end() || !sent->is_string() || sent->get_ref<const std::string&>().size() != token.size() ||
      sodium_memcmp(sent->get_ref<const std::string&>().data(), token.data(), token.size()) != 0) {
    error = "bridge message from an unknown sender";
    return std::nullopt;
  }
  const auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
    error = "bridge message names no command";
    return std::nullopt;
  }
  // Missing args and explicit null both become an empty object: {"args":null} passes, while
  // {"args":[1]} is refused.
  Json args = parsed.value("args", Json::object());
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    error = "command arguments must be one JSON object";
    return std::nullopt;
  }
  return Invocation{command->get<std::string>(), std::move(args)};
}

std::optional<std::uint64_t> idOf(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Negative integers and fractional numbers are refused: -1 and 2.5 give nullopt, while 7 gives
  // 7.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

std::optional<std::uint64_t> channelIdOf(const Json& value) {
  // Only an object whose sole key is __channel qualifies: {"__channel":4} gives 4, but
  // {"__channel":4,"x":1} gives nullopt.
  if (!value.is_object() || value.size() != 1) return std::nullopt;
  const auto id = value.find("__channel");
  if (id == value.end()) return std::nullopt;
  return idOf(*id);
}

std::string requireString(const Json& args, const char* name) {
  const auto value = args.find(name);
  if (value == args.end() || !value->is_string()) throw ArgumentError(std::string("argument '") + name + "' must be text");
  return value->get<std::string>();
}

// Adding the same command again replaces the earlier handler.
void CommandRouter::add(std::string command, Handler handler) { handlers_[std::move(command)] = std::move(handler); }

void CommandRouter::resetPage() {
  for (const auto& hook : resetHooks_) hook();
}

void CommandRouter::dispatch(const Invocation& call, const Reply& reply) const {
  if (!capabilities_.allows(call.command)) {
    reply.reject("command " + call.command + " is not allowed");
    return;
  }
  const auto handler = handlers_.find(call.command);
  if (handler == handlers_.end()) {
    reply.reject("command " + call.command + " is not available");
    return;
  }
  try {
    handler->second(call.args, reply);
  } catch (const std::exception& e) {
    // If the handler had already settled the reply before throwing, this rejection is ignored.
    reply.reject(call.command + ": " + e.what());
  }
}

}  // namespace vireo::bridge
