/*
 * Serves the account registration page. A GET renders a form that carries a freshly issued form
 * token both in a hidden field and in a cookie. A POST checks a per-address attempt limit, then
 * that the cookie and field tokens match and are still valid, then the username and password
 * rules, and only then creates the account. Pages are English, Chinese or Japanese, chosen from
 * Accept-Language. Each refusal redraws the form with a new token and a localized message, and a
 * success clears the cookie.
 */
#include "registration.hpp"

#include <algorithm>
#include <cctype>

#include "api.hpp"
#include "auth.hpp"
#include "log.hpp"

namespace vireo::service {

namespace {

constexpr std::string_view kCsrfCookie = "vireo_register_csrf";
constexpr std::int64_t kFormLifetimeSeconds = 3600;
constexpr std::size_t kMinPasswordChars = 10;
constexpr std::size_t kMaxPasswordBytes = 1024;

// The order of these values must match the rows of kTexts, because text() indexes the array by the
// enum's ordinal.
enum class Text {
  Title,
  Intro,
  Username,
  UsernameRule,
  Password,
  PasswordRule,
  Repeat,
  Submit,
  UsernameInvalid,
  UsernameTaken,
  PasswordWeak,
  PasswordMismatch,
  FormExpired,
  RateLimited,
  Failed,
  DoneTitle,
  DoneBody,
  DoneClose,
};

struct Translation {
  const char* en;
  const char* zh;
  const char* ja;
};

// Indexed by Text. "{name}" stands for the escaped user name.
constexpr Translation kTexts[] = {
    {"Create a Vireo account", "创建 Vireo 账号", "Vireo アカウントを作成"},
    {"Choose a username and a password. You sign in with them in the Vireo app.",
     "请选择用户名和密码，之后用它们登录 Vireo 应用。",
     "ユーザー名とパスワードを決めてください。Vireo アプリへのサインインに使います。"},
    {"Username", "用户名", "ユーザー名"},
    {"3 to 32 characters: letters, digits, dot, underscore or hyphen.",
     "3 至 32 个字符：字母、数字、点、下划线或连字符。",
     "3〜32 文字：英字、数字、ピリオド、アンダースコア、ハイフン。"},
    {"Password", "密码", "パスワード"},
    {"At least 10 characters, not the username, not one character repeated.",
     "至少 10 个字符，不能与用户名相同，也不能是同一字符的重复。",
     "10 文字以上。ユーザー名と同じもの、同じ文字の繰り返しは使えません。"},
    {"Repeat the password", "再次输入密码", "パスワード（確認）"},
    {"Create account", "创建账号", "アカウントを作成"},
    {"This username does not follow the rules below it.", "用户名不符合下方的规则。",
     "ユーザー名が下記のルールに合っていません。"},
    {"This username is already taken. Please choose another one.", "该用户名已被使用，请换一个。",
     "このユーザー名は既に使われています。別の名前を選んでください。"},
    {"This password is too weak. Follow the rules below it.", "密码强度不足，请按照下方的规则设置。",
     "パスワードが弱すぎます。下記のルールに従ってください。"},
    {"The two passwords do not match.", "两次输入的密码不一致。", "2 つのパスワードが一致しません。"},
    {"This form has expired or did not come from this page. Please submit it again.",
     "表单已过期或并非来自本页面，请重新提交。",
     "このフォームは期限切れか、このページからのものではありません。もう一度送信してください。"},
    {"Too many attempts from your address. Please wait a few minutes and try again.",
     "来自您地址的尝试次数过多，请几分钟后再试。",
     "このアドレスからの試行が多すぎます。数分待ってからもう一度お試しください。"},
    {"The account could not be created. Please try again later.", "无法创建账号，请稍后再试。",
     "アカウントを作成できませんでした。しばらくしてからもう一度お試しください。"},
    {"Account created", "账号已创建", "アカウントを作成しました"},
    {"The account “{name}” is ready. Return to the Vireo app and sign in with it.",
     "账号“{name}”已就绪。请回到 Vireo 应用并用它登录。",
     "アカウント「{name}」の準備ができました。Vireo アプリに戻ってサインインしてください。"},
    {"You can close this window.", "您可以关闭此窗口。", "このウィンドウは閉じてかまいません。"},
};

// Any language other than Chinese or Japanese falls through to the English column.
const char* text(PageLanguage language, Text key) {
  const Translation& t = kTexts[static_cast<std::size_t>(key)];
  switch (language) {
    case PageLanguage::Chinese: return t.zh;
    case PageLanguage::Japanese: return t.ja;
    case PageLanguage::English: break;
  }
  return t.en;
}

const char* htmlLang(PageLanguage language) {
  switch (language) {
    case PageLanguage::Chinese: return "zh-CN";
    case PageLanguage::Japanese: return "ja-JP";
    case PageLanguage::English: break;
  }
  return "en-US";
}

// Lowercases byte by byte, so only ASCII letters change and multibyte UTF-8 passes through
// unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one form-urlencoded piece: "+" becomes a space and "%XX" becomes the byte it encodes.
// For example, "a%41+b" becomes "aA b". A "%" that is not followed by two hex digits is kept as a
// literal character.
std::string decodeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), giving code points. For
// example, a two-character Japanese word of 6 bytes counts as 2.
std::size_t utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr const char* kStyle =
    "body{margin:0;font:16px/1.5 system-ui,sans-serif;background:#0f172a;color:#e2e8f0;display:flex;"
    "justify-content:center;padding:32px 16px}"
    "main{width:100%;max-width:420px;background:#1e293b;border-radius:12px;padding:24px 28px;"
    "box-shadow:0 8px 24px rgba(0,0,0,.4)}"
    "h1{font-size:22px;margin:0 0 8px}p{margin:0 0 16px;color:#cbd5e1}"
    "label{display:block;font-weight:600;margin-top:16px}"
    "input{box-sizing:border-box;width:100%;margin-top:4px;padding:10px 12px;border-radius:8px;"
    "border:1px solid #475569;background:#0f172a;color:#f8fafc;font:inherit}"
    "input:focus{outline:2px solid #38bdf8;outline-offset:1px}"
    ".rule{font-size:13px;color:#94a3b8;margin:4px 0 0}"
    ".error{background:#7f1d1d;color:#fee2e2;border-radius:8px;padding:10px 12px;margin:12px 0 0}"
    "button{margin-top:24px;width:100%;padding:12px;border:0;border-radius:8px;background:#0284c7;color:#fff;"
    "font:inherit;font-weight:600;cursor:pointer}button:hover{background:#0369a1}";

std::string page(PageLanguage language, std::string_view title, std::string_view body) {
  std::string html = "<!doctype html><html lang=\"";
  html += htmlLang(language);
  html += "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
          "<title>";
  html += escapeHtml(title);
  html += "</title><style>";
  html += kStyle;
  html += "</style></head><body><main>";
  html += body;
  html += "</main></body></html>";
  return html;
}

// Added to both the form page and the done page. The policy allows only inline styles and form
// posts back to this origin.
PageReply withCommonHeaders(PageReply reply) {
  reply.headers.emplace_back("Cache-Control", "no-store");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
  reply.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
  return reply;
}

}  // namespace

// Picks the listed language (zh, ja or en) with the highest q value, using the primary subtag
// only. For example, "ja;q=0.8, zh-CN" yields Chinese at q=1. Ties keep the earlier entry because
// the comparison is strict. An unparsable q counts as 0, so that entry can never win. With no
// match, the result is English.
PageLanguage pickPageLanguage(std::string_view acceptLanguage) {
  PageLanguage best = PageLanguage::English;
  double bestQuality = 0;
  std::size_t start = 0;
  // Uses <= with a sentinel of size+1, so the last item after the final comma is still handled and
  // the loop then ends.
  while (start <= acceptLanguage.size()) {
    const auto comma = acceptLanguage.find(',', start);
    const std::string_view item =
        acceptLanguage.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? acceptLanguage.size() + 1 : comma + 1;
    const auto semicolon = item.find(';');
    const std::string tag = lower(trimmed(item.substr(0, semicolon)));
    double quality = 1;
    if (semicolon != std::string_view::npos) {
      const std::string params = lower(item.substr(semicolon + 1));
      if (const auto q = params.find("q="); q != std::string::npos) {
        try {
          quality = std::stod(params.substr(q + 2));
        } catch (const std::exception&) {
          quality = 0;
        }
      }
    }
    const auto primary = tag.substr(0, tag.find('-'));
    std::optional<PageLanguage> language;
    if (primary == "zh") language = PageLanguage::Chinese;
    else if (primary == "ja") language = PageLanguage::Japanese;
    else if (primary == "en") language = PageLanguage::English;
    // The default bestQuality is 0, so an entry must have a positive q to be chosen.
    if (language && quality > bestQuality) {
      best = *language;
      bestQuality = quality;
    }
  }
  return best;
}

// Splits the body on "&" and decodes each name and value. An empty name is skipped. A name without
// "=" maps to an empty value. For repeated names, emplace keeps the first occurrence.
std::unordered_map<std::string, std::string> parseFormBody(std::string_view body) {
  std::unordered_map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < body.size()) {
    auto end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    const auto eq = pair.find('=');
    const std::string name = decodeFormComponent(pair.substr(0, eq));
    if (!name.empty())
      fields.emplace(name, eq == std::string_view::npos ? std::string() : decodeFormComponent(pair.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

// Returns the value of the first cookie whose name matches exactly, after trimming spaces around
// each pair. A missing cookie gives nullopt, which is different from an empty value.
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name) {
  std::size_t start = 0;
  while (start < cookieHeader.size()) {
    auto end = cookieHeader.find(';', start);
    if (end == std::string_view::npos) end = cookieHeader.size();
    const std::string_view item = trimmed(cookieHeader.substr(start, end - start));
    const auto eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == name) return std::string(item.substr(eq + 1));
    start = end + 1;
  }
  return std::nullopt;
}

// Escapes both quote types as well as the angle brackets, so the output can be placed in element
// text and in double-quoted attributes.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The checks run in a fixed order: username first, then password strength, then the repeat.
// registrationSubmit depends on this order when it calls the function with empty passwords only to
// test the name.
std::optional<AccountRefusal> checkNewAccount(std::string_view username, std::string_view password,
                                              std::string_view repeated) {
  const bool nameOk = username.size() >= 3 && username.size() <= 32 &&
                      std::all_of(username.begin(), username.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
                      });
  if (!nameOk) return AccountRefusal::UsernameInvalid;
  // A password made of one repeated byte, such as "aaaaaaaaaaaa", is refused even though it is
  // long enough.
  const bool oneCharacter = !password.empty() && password.find_first_not_of(password.front()) == std::string_view::npos;
  // Length is measured in code points for the minimum but in bytes for the maximum. The comparison
  // with the username ignores ASCII case.
  if (utf8Length(password) < kMinPasswordChars || password.size() > kMaxPasswordBytes || oneCharacter ||
      lower(password) == lower(username))
    return AccountRefusal::PasswordWeak;
  if (password != repeated) return AccountRefusal::PasswordMismatch;
  return std::nullopt;
}

// Sliding-window limit per key. Times older than the window are dropped from the front. A call is
// refused once the window already holds limit entries, and a refused call is not recorded, so it
// does not extend the block.
bool AttemptLimiter::allow(const std::string& key, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  const auto expired = [&](const std::deque<std::int64_t>& times) {
    return times.empty() || times.back() <= nowMs - windowMs_;
  };
  // Forget addresses that went quiet, so the table cannot grow without end.
  if (attempts_.size() > 4096) std::erase_if(attempts_, [&](const auto& entry) { return expired(entry.second); });
  auto& times = attempts_[key];
  while (!times.empty() && times.front() <= nowMs - windowMs_) times.pop_front();
  if (times.size() >= static_cast<std::size_t>(limit_)) return false;
  times.push_back(nowMs);
  return true;
}

// The page itself: the form (with any refusal above it) and the success page.

namespace {

// Every rendering sets a new cookie with the same token as the hidden field. The token issued with
// the page therefore replaces any earlier one.
PageReply formPage(PageLanguage language, std::string_view username, int status, std::optional<Text> error,
                   const std::string& token) {
  const auto t = [language](Text key) { return escapeHtml(text(language, key)); };
  std::string body = "<h1>" + t(Text::Title) + "</h1><p>" + t(Text::Intro) + "</p>";
  if (error) body += "<p class=\"error\" role=\"alert\">" + t(*error) + "</p>";
  body += "<form method=\"post\" action=\"/register\">";
  body += "<input type=\"hidden\" name=\"csrf\" value=\"" + escapeHtml(token) + "\">";
  body += "<label for=\"username\">" + t(Text::Username) + "</label>";
  body += "<input id=\"username\" name=\"username\" autocomplete=\"username\" required minlength=\"3\" maxlength=\"32\" "
          "aria-describedby=\"username-rule\" value=\"" + escapeHtml(username) + "\">";
  body += "<p class=\"rule\" id=\"username-rule\">" + t(Text::UsernameRule) + "</p>";
  body += "<label for=\"password\">" + t(Text::Password) + "</label>";
  body += "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"new-password\" required "
          "minlength=\"10\" aria-describedby=\"password-rule\">";
  body += "<p class=\"rule\" id=\"password-rule\">" + t(Text::PasswordRule) + "</p>";
  body += "<label for=\"password2\">" + t(Text::Repeat) + "</label>";
  body += "<input id=\"password2\" name=\"password2\" type=\"password\" autocomplete=\"new-password\" required>";
  body += "<button type=\"submit\">" + t(Text::Submit) + "</button></form>";

  PageReply reply{status, page(language, text(language, Text::Title), body), {}};
  reply.headers.emplace_back("Set-Cookie", std::string(kCsrfCookie) + "=" + token + "; Path=/register; Max-Age=" +
                                               std::to_string(kFormLifetimeSeconds) + "; HttpOnly; SameSite=Strict");
  return withCommonHeaders(std::move(reply));
}

PageReply donePage(PageLanguage language, std::string_view username) {
  const std::string_view done = text(language, Text::DoneBody);
  const auto at = done.find("{name}");
  std::string body = "<h1>" + escapeHtml(text(language, Text::DoneTitle)) + "</h1><p role=\"status\">";
  // Splits the message around "{name}" and escapes each piece as well as the name, so the name
  // cannot add markup.
  body += escapeHtml(done.substr(0, at)) + escapeHtml(username) + escapeHtml(done.substr(at + 6));
  body += "</p><p>" + escapeHtml(text(language, Text::DoneClose)) + "</p>";
  PageReply reply{200, page(language, text(language, Text::DoneTitle), body), {}};
  // The form token has done its job.
  reply.headers.emplace_back("Set-Cookie",
                             std::string(kCsrfCookie) + "=; Path=/register; Max-Age=0; HttpOnly; SameSite=Strict");
  return withCommonHeaders(std::move(reply));
}

}  // namespace

PageReply Api::registrationForm(const PageRequest& request) {
  // An empty username and no error message give the blank form for a first visit.
  return formPage(pickPageLanguage(request.acceptLanguage), {}, 200, std::nullopt,
                  issueFormToken(secrets_.jwtKey, nowMs() / 1000));
}

PageReply Api::registrationSubmit(const PageRequest& request) {
  const PageLanguage language = pickPageLanguage(request.acceptLanguage);
  const auto fields = parseFormBody(request.body);
  const auto field = [&fields](const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  };
  // Surrounding spaces and tabs are trimmed before validation and before the account is created,
  // so " pilot " registers as "pilot".
  const std::string username(trimmed(field("username")));
  // Only a name that follows the rules goes back into the form.
  const auto shownName = [&]() -> std::string_view {
    return checkNewAccount(username, "", "") == AccountRefusal::UsernameInvalid ? std::string_view() : username;
  };
  const auto refuse = [&](int status, Text reason, const char* logReason) {
    logEvent(LogLevel::Info, "registration refused", {{"reason", logReason}, {"address", request.clientAddress}});
    return formPage(language, shownName(), status, reason, issueFormToken(secrets_.jwtKey, nowMs() / 1000));
  };

  // The rate limit is checked first, so even a request with a bad token counts against the
  // address.
  if (!registerLimiter_.allow(request.clientAddress, nowMs())) return refuse(429, Text::RateLimited, "rate limited");

  const auto cookie = cookieValue(request.cookieHeader, kCsrfCookie);
  const std::string formToken = field("csrf");
  // The cookie must be present and equal to the hidden field, compared in constant time. The token
  // must also verify under the key and be within its one-hour lifetime. A cross-site post without
  // the cookie fails here with 403.
  if (!cookie || !constantTimeEquals(*cookie, formToken) ||
      !verifyFormToken(secrets_.jwtKey, formToken, nowMs() / 1000, kFormLifetimeSeconds))
    return refuse(403, Text::FormExpired, "bad form token");

  if (const auto refusal = checkNewAccount(username, field("password"), field("password2"))) {
    switch (*refusal) {
      case AccountRefusal::UsernameInvalid: return refuse(400, Text::UsernameInvalid, "invalid username");
      case AccountRefusal::PasswordWeak: return refuse(400, Text::PasswordWeak, "weak password");
      case AccountRefusal::PasswordMismatch: return refuse(400, Text::PasswordMismatch, "passwords differ");
    }
  }

  std::int64_t userId = 0;
  try {
    // A name that another request registered after validation still arrives here as UsernameTaken,
    // and becomes a 409 refusal.
    userId = createAccount(username, field("password"));
  } catch (const UsernameTaken&) {
    return refuse(409, Text::UsernameTaken, "username taken");
  } catch (const std::exception& e) {
    // The error text goes only to the log. The page shows the generic failure message.
    logEvent(LogLevel::Error, "registration failed", {{"error", e.what()}});
    return refuse(500, Text::Failed, "internal error");
  }
  logEvent(LogLevel::Info, "account registered", {{"user_id", userId}});
  return donePage(language, username);
}

}  // namespace vireo::service
