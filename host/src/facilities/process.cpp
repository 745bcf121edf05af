/*
 * Registers the exit and restart commands; each resolves the call before it invokes the platform.
 */
#include <limits>

#include "facilities.hpp"

namespace vireo::facilities {

void registerProcess(bridge::CommandRouter& router, Platform& platform) {
  router.add("plugin:process|exit", [&platform](const bridge::Json& args, const bridge::Reply& reply) {
    const auto code = args.find("code");
    long long status = 0;
    // A missing or null code means status 0. A value such as 3000000000 is an integer but is
    // refused below because it does not fit in an int.
    if (code != args.end() && !code->is_null()) {
      if (!code->is_number_integer()) throw bridge::ArgumentError("argument 'code' must be an integer");
      status = code->get<long long>();
    }
    if (status < std::numeric_limits<int>::min() || status > std::numeric_limits<int>::max())
      throw bridge::ArgumentError("argument 'code' is out of range");
    reply.resolve(nullptr);
    platform.exit(static_cast<int>(status));
  });
  router.add("plugin:process|restart", [&platform](const bridge::Json&, const bridge::Reply& reply) {
    reply.resolve(nullptr);
    platform.restart();
  });
}

}  // namespace vireo::facilities
