// vireo_trajectory_cli RECORDS.json OPTIONS.json: prints the build's JSON
// answer. Exit 0 with {"ok":...}, 1 with {"error":...}, 2 on a usage or file error.
#include <fstream>
#include <iostream>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vireo_trajectory_cli RECORDS.json OPTIONS.json\n";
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
