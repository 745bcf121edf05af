// Reader for comma-separated files with a header row (RFC 4180 quoting).
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vireo::service {

class CsvReader {
 public:
  // Reads the header row; throws std::runtime_error when the input is empty.
  explicit CsvReader(std::istream& in);

  // Reads the next record; false at the end of the input.
  bool next();

  // The named field of the current record; empty when the column is absent.
  std::string_view field(std::string_view column) const;
  std::optional<double> number(std::string_view column) const;

 private:
  bool readRecord(std::vector<std::string>& out);

  std::istream& in_;
  std::unordered_map<std::string, std::size_t> columns_;
  std::vector<std::string> record_;
};

}  // namespace vireo::service
