#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vireo {

struct AppContext;
namespace bridge {
class CommandRouter;
}

// What the host's facilities need from the desktop they run on. One
// implementation per web-view toolkit (platform/gtk for GTK + WebKitGTK).
class Platform {
 public:
  virtual ~Platform() = default;
  // Hands a URL to the system's default handler; false with a reason on failure.
  virtual bool openExternal(const std::string& url, std::string& error) = 0;
  // Delivers a message to a callback channel of the current page.
  virtual void sendToChannel(std::uint64_t channel, const nlohmann::json& message) = 0;
  // Ends the event loop; the process exits with this status.
  virtual void exit(int status) = 0;
  // Starts a new instance of the program, then ends this one with status 0.
  virtual void restart() = 0;
};

// The window and web view: runs the application until the window closes.
class Shell : public Platform {
 public:
  // Returns the exit status; throws std::runtime_error when the application
  // cannot be run.
  virtual int run(const AppContext& context, bridge::CommandRouter& router) = 0;
};

}  // namespace vireo
