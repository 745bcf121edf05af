/*
 * A Shell that records each request made by the facilities in public fields, so tests can check
 * the effects without a desktop. Its behaviour can be changed by setting openFailure or replacing
 * onRun.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace vireo::testing {

// Records what the facilities ask of the desktop.
class FakeShell : public Shell {
 public:
  std::vector<std::string> opened;
  std::string openFailure;  // when set, opening fails with this reason
  std::vector<std::pair<std::uint64_t, nlohmann::json>> channelMessages;
  std::vector<int> exits;
  int restarts = 0;
  // The default run reports success without doing anything; tests replace it to inspect the
  // context or to throw.
  std::function<int(const AppContext&, bridge::CommandRouter&)> onRun = [](const AppContext&, bridge::CommandRouter&) { return 0; };
  int runs = 0;

  // A failing open records nothing, so opened lists only successful URLs.
  bool openExternal(const std::string& url, std::string& error) override {
    if (!openFailure.empty()) {
      error = openFailure;
      return false;
    }
    opened.push_back(url);
    return true;
  }
  void sendToChannel(std::uint64_t channel, const nlohmann::json& message) override { channelMessages.emplace_back(channel, message); }
  void exit(int status) override { exits.push_back(status); }
  void restart() override { ++restarts; }
  int run(const AppContext& context, bridge::CommandRouter& router) override {
    ++runs;
    return onRun(context, router);
  }
};

}  // namespace vireo::testing
