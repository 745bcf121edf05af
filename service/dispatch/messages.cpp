/*
 * Holds the English, Chinese and Japanese text of each pilot-facing Message and fills in its
 * {name} placeholders. text() renders a message at once, while PilotError keeps the message and
 * its arguments: what() is the English rendering, and localised() renders the same refusal again
 * in whichever language the request prefers.
 */
#include "messages.hpp"

#include <array>

namespace vireo::dispatch {

namespace {

// One message in the three languages, as UTF-8 string literals.
struct Texts {
  const char* en;
  const char* zh;
  const char* ja;
};

const Texts& textsOf(Message message) {
  // The rows are indexed by the enum's numeric value, so they must stay in the declaration order
  // of Message. A value past the 16 rows makes at() throw std::out_of_range instead of reading
  // past the array.
  static const std::array<Texts, 16> kTexts = {{
      {"Route item \"{token}\" at position {position} is not a known airport, fix, navaid, airway or procedure",
       "航路第 {position} 项“{token}”不是已知的机场、航路点、导航台、航路或程序",
       "経路の {position} 番目の「{token}」は既知の空港・フィックス・航法援助施設・航空路・方式ではありません"},
      {"Route item \"{token}\" at position {position} is not on airway {airway}",
       "航路第 {position} 项“{token}”不在航路 {airway} 上",
       "経路の {position} 番目の「{token}」は航空路 {airway} 上にありません"},
      {"Airway \"{token}\" at position {position} does not pass through {point}, the point before it",
       "航路第 {position} 项航路“{token}”不经过其前一个点 {point}",
       "経路の {position} 番目の航空路「{token}」は直前の地点 {point} を通りません"},
      {"Airway \"{token}\" at position {position} needs a point before it",
       "航路第 {position} 项航路“{token}”前面需要一个点",
       "経路の {position} 番目の航空路「{token}」の前に地点が必要です"},
      {"Airway \"{token}\" at position {position} needs an exit point after it",
       "航路第 {position} 项航路“{token}”后面需要一个出口点",
       "経路の {position} 番目の航空路「{token}」の後に出口地点が必要です"},
      {"Airway \"{token}\" at position {position} does not meet airway {airway}",
       "航路第 {position} 项航路“{token}”与航路 {airway} 不相交",
       "経路の {position} 番目の航空路「{token}」は航空路 {airway} と交わりません"},
      {"Speed and level group \"{token}\" at position {position} is not valid",
       "航路第 {position} 项速度高度组“{token}”无效",
       "経路の {position} 番目の速度・高度グループ「{token}」が不正です"},
      {"Procedure \"{token}\" at position {position} does not belong to the route's airports",
       "航路第 {position} 项程序“{token}”不属于该航线的机场",
       "経路の {position} 番目の方式「{token}」はこの経路の空港のものではありません"},
      {"Airport {icao} not found", "未找到机场 {icao}", "空港 {icao} が見つかりません"},
      {"Unknown aircraft type {type}", "未知机型 {type}", "不明な機種 {type}"},
      {"Zero fuel weight {value} kg exceeds the type's limit of {max} kg",
       "无油重量 {value} kg 超过该机型限制 {max} kg", "ゼロ燃料重量 {value} kg が機種の制限 {max} kg を超えています"},
      {"Take-off weight {value} kg exceeds the type's limit of {max} kg",
       "起飞重量 {value} kg 超过该机型限制 {max} kg", "離陸重量 {value} kg が機種の制限 {max} kg を超えています"},
      {"Landing weight {value} kg exceeds the type's limit of {max} kg",
       "着陆重量 {value} kg 超过该机型限制 {max} kg", "着陸重量 {value} kg が機種の制限 {max} kg を超えています"},
      {"Block fuel {value} kg exceeds the type's tank capacity of {max} kg",
       "轮挡油量 {value} kg 超过该机型油箱容量 {max} kg", "ブロック燃料 {value} kg が機種の燃料タンク容量 {max} kg を超えています"},
      {"The route needs at least two positioned points", "航路至少需要两个有坐标的点",
       "経路には座標のある地点が2つ以上必要です"},
      {"No flight plan stored for this pilot id", "该飞行员 ID 没有已存储的飞行计划",
       "このパイロット ID の飛行計画はありません"},
  }};
  return kTexts.at(static_cast<std::size_t>(message));
}

using Arguments = std::vector<std::pair<const char*, std::string>>;

std::string fill(Language language, Message message, const Arguments& arguments) {
  const Texts& t = textsOf(message);
  // Any language other than Chinese or Japanese gets the English text.
  std::string out = language == Language::Chinese ? t.zh : language == Language::Japanese ? t.ja : t.en;
  // Arguments are applied in the order given. A placeholder with no matching argument stays in the
  // output as written.
  for (const auto& [name, value] : arguments) {
    const std::string key = std::string("{") + name + "}";
    // The search resumes after the inserted value, so a value that itself contains the placeholder
    // is not replaced again. For example, filling {token} with "A{token}" makes one replacement
    // and does not loop.
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
      out.replace(at, key.size(), value);
  }
  return out;
}

}  // namespace

// The choice of language is the same one the service makes for its pages.
Language languageOf(std::string_view acceptLanguage) { return service::pickPageLanguage(acceptLanguage); }

std::string text(Language language, Message message,
                 std::initializer_list<std::pair<const char*, std::string>> arguments) {
  return fill(language, message, Arguments(arguments));
}

// what() always carries the English text. The stored message and arguments let localised() render
// it again in another language.
PilotError::PilotError(Message message, Arguments arguments, nlohmann::json details)
    : std::runtime_error(fill(Language::English, message, arguments)),
      message_(message),
      arguments_(std::move(arguments)),
      details_(std::move(details)) {}

std::string PilotError::localised(Language language) const { return fill(language, message_, arguments_); }

}  // namespace vireo::dispatch
