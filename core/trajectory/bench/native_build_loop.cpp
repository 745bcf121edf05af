// Builds one procedure N times, for counting instructions with callgrind
// (figures that do not depend on the machine's load):
//   g++ -O2 -std=c++20 -Icore/trajectory/include -Icore/trajectory/src
//       core/trajectory/bench/native_build_loop.cpp core/trajectory/src/*.cpp -o /tmp/build_loop
//   valgrind --tool=callgrind /tmp/build_loop RECORDS.json OPTIONS.json N [json]
// Per call: (count at N = 21 - count at N = 1) / 20. With `json` it times
// the full JSON answer instead of the compact one.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "vireo/trajectory/json_codec.hpp"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: build_loop RECORDS.json OPTIONS.json N [json]\n");
    return 2;
  }
  const std::string records = readFile(argv[1]), options = readFile(argv[2]);
  const bool json = argc > 4 && std::string(argv[4]) == "json";
  std::size_t size = 0;
  for (int i = 0; i < std::atoi(argv[3]); ++i) {
    size += json ? vireo::trajectory::buildProcedureJson(records, options).size()
                 : vireo::trajectory::buildProcedureCompact(records, options).coordinates.size();
  }
  std::printf("%zu\n", size);
  return 0;
}
