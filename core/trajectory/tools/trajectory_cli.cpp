// vireo_trajectory_cli RECORDS.json OPTIONS.json
//   prints the build's JSON answer; exit 0 with {"ok":...}, 1 with {"error":...}.
// vireo_trajectory_cli --cases CASES.json
//   builds every {name, records, options} of the file and prints
//   [{name, answer}], the native answers the WebAssembly module is checked against.
// Exit 2 on a usage or file error.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "vireo/trajectory/json_codec.hpp"

namespace {

bool readFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

int buildCases(const char* path) {
  std::string text;
  if (!readFile(path, text)) {
    std::cerr << "vireo_trajectory_cli: cannot read " << path << "\n";
    return 2;
  }
  const nlohmann::json cases = nlohmann::json::parse(text, nullptr, false);
  if (!cases.is_array()) {
    std::cerr << "vireo_trajectory_cli: " << path << " is not a JSON array of cases\n";
    return 2;
  }
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& c : cases) {
    if (!c.is_object() || !c.contains("records") || !c.contains("options")) {
      std::cerr << "vireo_trajectory_cli: each case needs records and options\n";
      return 2;
    }
    const std::string answer = vireo::trajectory::buildProcedureJson(c["records"].dump(), c["options"].dump());
    out.push_back({{"name", c.value("name", "")}, {"answer", nlohmann::json::parse(answer)}});
  }
  std::cout << out.dump(1) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--cases") return buildCases(argv[2]);
  if (argc != 3) {
    std::cerr << "usage: vireo_trajectory_cli RECORDS.json OPTIONS.json | --cases CASES.json\n";
    return 2;
  }
  std::string records, options;
  for (int i = 1; i <= 2; ++i) {
    if (!readFile(argv[i], i == 1 ? records : options)) {
      std::cerr << "vireo_trajectory_cli: cannot read " << argv[i] << "\n";
      return 2;
    }
  }
  const std::string answer = vireo::trajectory::buildProcedureJson(records, options);
  std::cout << answer << "\n";
  return answer.rfind("{\"ok\"", 0) == 0 ? 0 : 1;
}
