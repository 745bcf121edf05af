// vireo-map-style BASE_URL: writes the served style document to standard output.
#include <cstdio>
#include <string>

#include "style.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vireo-map-style BASE_URL\n");
    return 2;
  }
  const std::string json = vireo::map::buildStyle({argv[1]}).dump(1);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
