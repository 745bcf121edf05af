#pragma once

#include <chrono>
#include <memory>

#include "platform/platform.hpp"

namespace vireo {

struct ShellOptions {
  // Lets a WebDriver session drive the window (used by the desktop tests).
  bool automation = false;
  // Loads the pages from the interface's development server (development builds only).
  bool devServer = false;
  // Writes the time from process start to the first painted frame to stderr.
  bool reportStartup = false;
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

// The desktop shell on GTK 3 + WebKitGTK: window "main", the app protocol,
// the command bridge and the navigation policy.
class GtkShell final : public Shell {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  int run(const AppContext& context, bridge::CommandRouter& router) override;
  bool openExternal(const std::string& url, std::string& error) override;
  void sendToChannel(std::uint64_t channel, const nlohmann::json& message) override;
  void exit(int status) override;
  void restart() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vireo
