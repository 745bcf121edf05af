/*
 * Parses CSV text from a stream into named fields. The constructor reads the first record as the
 * header and maps each column name to its index. next() then loads the following non-blank record
 * into record_, and field() and number() look a value up by name in that current record.
 * readRecord consumes one record a character at a time, tracking whether it is inside quotes so
 * that commas and newlines there stay in the field. Views returned by field() point into record_
 * and are valid only until the next call to next().
 */
#include "csv.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace vireo::service {

CsvReader::CsvReader(std::istream& in) : in_(in) {
  std::vector<std::string> header;
  if (!readRecord(header)) throw std::runtime_error("CSV file has no header row");
  // emplace keeps the first index, so a repeated header name always resolves to its leftmost
  // column.
  for (std::size_t i = 0; i < header.size(); ++i) columns_.emplace(header[i], i);
}

bool CsvReader::next() {
  while (readRecord(record_)) {
    // A blank line, such as a bare "\r\n", reads as one empty field. A line of just "," gives two
    // empty fields and is returned as a record.
    if (!(record_.size() == 1 && record_[0].empty())) return true;  // skip blank lines
  }
  return false;
}

std::string_view CsvReader::field(std::string_view column) const {
  const auto it = columns_.find(std::string(column));
  // A record shorter than the header yields an empty view rather than an out-of-range read.
  if (it == columns_.end() || it->second >= record_.size()) return {};
  return record_[it->second];
}

std::optional<double> CsvReader::number(std::string_view column) const {
  const auto text = field(column);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "12abc", surrounding spaces, a leading '+', and inf or nan all give
  // nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

bool CsvReader::readRecord(std::vector<std::string>& out) {
  out.clear();
  // Peeking first means a stream ending in "\n" reports no extra empty record.
  if (in_.peek() == std::char_traits<char>::eof()) return false;
  std::string fieldText;
  bool quoted = false;
  char c = 0;
  while (in_.get(c)) {
    if (quoted) {
      if (c == '"') {
        // Inside quotes, "" becomes one quote, and a lone quote closes quoting. Text after the
        // closing quote joins the same field, so "ab"c reads as abc.
        if (in_.peek() == '"') {
          in_.get(c);
          fieldText.push_back('"');
        } else {
          quoted = false;
        }
      } else {
        fieldText.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(std::move(fieldText));
      fieldText.clear();
    } else if (c == '\n') {
      break;
    } else if (c != '\r') {
      fieldText.push_back(c);
    }
  }
  out.push_back(std::move(fieldText));
  return true;
}

}  // namespace vireo::service
