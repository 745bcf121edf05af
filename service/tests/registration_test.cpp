// The registration page: its rules, and the form over real HTTP.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "registration.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

// No supported tag falls back to English, and tags match without regard to case, as in "JA-jp".
// The highest q wins: in "fr, ja;q=0.2, zh;q=0.3", fr has no page and zh outranks ja. A q of 0
// drops a language, and a malformed q gives English.
TEST(RegistrationRulesTest, PageLanguageFollowsAcceptLanguage) {
  const struct {
    const char* header;
    PageLanguage expected;
  } cases[] = {
      {"", PageLanguage::English},
      {"fr-FR,de;q=0.8", PageLanguage::English},
      {"zh-CN,zh;q=0.9,en;q=0.8", PageLanguage::Chinese},
      {"zh-TW", PageLanguage::Chinese},
      {"ja", PageLanguage::Japanese},
      {"en-US;q=0.5, JA-jp;q=0.9", PageLanguage::Japanese},
      {"fr, ja;q=0.2, zh;q=0.3", PageLanguage::Chinese},
      {"ja;q=0, en;q=0.1", PageLanguage::English},
      {"ja;q=bad", PageLanguage::English},
  };
  for (const auto& c : cases) EXPECT_EQ(pickPageLanguage(c.header), c.expected) << c.header;
}

// Names of 2 and 33 characters are refused, as are names with a space or angle brackets. Passwords
// need at least 10 characters, counted as characters rather than bytes. A password made of one
// repeated character, or one equal to the username in any case, is also refused. A repeat that
// differs gives a mismatch.
TEST(RegistrationRulesTest, NewAccountChecks) {
  const struct {
    const char* username;
    const char* password;
    const char* repeated;
    std::optional<AccountRefusal> expected;
  } cases[] = {
      {"pilot.one", "long enough 1", "long enough 1", std::nullopt},
      {"a_b-c", "ten chars!", "ten chars!", std::nullopt},
      {"ab", "long enough 1", "long enough 1", AccountRefusal::UsernameInvalid},
      {"abcdefghijklmnopqrstuvwxyz0123456", "long enough 1", "long enough 1", AccountRefusal::UsernameInvalid},
      {"pilot one", "long enough 1", "long enough 1", AccountRefusal::UsernameInvalid},
      {"<b>pilot</b>", "long enough 1", "long enough 1", AccountRefusal::UsernameInvalid},
      {"pilot", "nine char", "nine char", AccountRefusal::PasswordWeak},
      // Length counts characters, not bytes.
      {"pilot", "密码密码密码密码密码", "密码密码密码密码密码", std::nullopt},
      {"pilot", "密码密码密码", "密码密码密码", AccountRefusal::PasswordWeak},
      {"pilot", "aaaaaaaaaaaa", "aaaaaaaaaaaa", AccountRefusal::PasswordWeak},
      {"longpilot1", "LONGPILOT1", "LONGPILOT1", AccountRefusal::PasswordWeak},
      {"pilot", "long enough 1", "long enough 2", AccountRefusal::PasswordMismatch},
  };
  for (const auto& c : cases)
    EXPECT_EQ(checkNewAccount(c.username, c.password, c.repeated), c.expected) << c.username << " / " << c.password;
}

TEST(RegistrationRulesTest, FormBodyAndCookiesParse) {
  // "%2B" decodes to "+", "+" decodes to a space, and "%26" and "%3D" decode as usual. Malformed
  // escapes such as "%zz" and a trailing "%4" are kept as written, and a field without "=" maps to
  // an empty value.
  const auto fields = parseFormBody("username=pilot%2B1&password=a+b%26c%3D&empty=&bad=%zz%4&flag");
  EXPECT_EQ(fields.at("username"), "pilot+1");
  EXPECT_EQ(fields.at("password"), "a b&c=");
  EXPECT_EQ(fields.at("empty"), "");
  EXPECT_EQ(fields.at("bad"), "%zz%4");
  EXPECT_EQ(fields.at("flag"), "");

  // Only the whole cookie name matches, so "xvireo_register_csrf" does not count as the wanted
  // cookie.
  EXPECT_EQ(cookieValue("a=1; vireo_register_csrf=x.y.z; b=2", "vireo_register_csrf"), "x.y.z");
  EXPECT_EQ(cookieValue("xvireo_register_csrf=1", "vireo_register_csrf"), std::nullopt);
  // Escapes the five characters < > " ' and &.
  EXPECT_EQ(escapeHtml(R"(<a href="x">'&')"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;");
}

// A browser's view of the page: the cookie it keeps and the form's hidden token.
struct FormVisit {
  // The "name=value" pair taken from Set-Cookie, ready to send back as a Cookie header.
  std::string cookie;
  // The value of the form's hidden csrf field.
  std::string csrf;
  std::string html;
  // Stays 0 when there was no reply.
  int status = 0;
};

FormVisit visitForm(const TestService& service, const std::string& language = "en-US") {
  httplib::Client client("127.0.0.1", service.port);
  const auto res = client.Get("/register?windowMode=autoclose", {{"Accept-Language", language}});
  FormVisit visit;
  // If the connection fails, the status stays 0 and every string stays empty.
  if (!res) return visit;
  visit.status = res->status;
  visit.html = res->body;
  std::smatch match;
  const std::string setCookie = res->get_header_value("Set-Cookie");
  // Takes only the leading cookie pair from the first Set-Cookie header and drops its attributes.
  if (std::regex_search(setCookie, match, std::regex("^(vireo_register_csrf=[^;]+)"))) visit.cookie = match[1];
  if (std::regex_search(visit.html, match, std::regex("name=\"csrf\" value=\"([^\"]+)\""))) visit.csrf = match[1];
  return visit;
}

httplib::Result submit(const TestService& service, const std::string& cookie, const httplib::Params& fields,
                       const std::string& language = "en-US") {
  httplib::Client client("127.0.0.1", service.port);
  httplib::Headers headers{{"Accept-Language", language}};
  // With an empty cookie, no Cookie header is sent at all.
  if (!cookie.empty()) headers.emplace("Cookie", cookie);
  return client.Post("/register", headers, fields);
}

// One service is shared by the whole suite, so an account created by one test still exists in
// later ones.
class RegistrationTest : public ::testing::Test {
 protected:
  // The cases here post more forms than the default limit allows; the limit has its own test.
  static void SetUpTestSuite() {
    // The attempt limit is raised to 1000 so that the many refused posts here do not trigger 429.
    service = new TestService([](Settings& settings) { settings.registerAttempts = 1000; });
  }
  static void TearDownTestSuite() {
    // Frees the shared service once the last test of the suite has run.
    delete service;
    service = nullptr;
  }
  static TestService* service;
};
TestService* RegistrationTest::service = nullptr;

TEST_F(RegistrationTest, TheFormSpeaksThePilotsLanguageAndCarriesAFormToken) {
  const struct {
    const char* header;
    const char* lang;
    const char* title;
  } cases[] = {
      {"en-US", "en-US", "Create a Vireo account"},
      {"zh-CN,zh;q=0.9", "zh-CN", "创建 Vireo 账号"},
      {"ja-JP", "ja-JP", "Vireo アカウントを作成"},
      {"de-DE", "en-US", "Create a Vireo account"},
  };
  for (const auto& c : cases) {
    const FormVisit visit = visitForm(*service, c.header);
    EXPECT_EQ(visit.status, 200) << c.header;
    EXPECT_NE(visit.html.find(std::string("<html lang=\"") + c.lang + "\""), std::string::npos) << c.header;
    EXPECT_NE(visit.html.find(c.title), std::string::npos) << c.header;
    // The page must contain no script element in any language.
    EXPECT_EQ(visit.html.find("<script"), std::string::npos);
    ASSERT_FALSE(visit.csrf.empty()) << c.header;
    // The cookie must carry the same value as the hidden form field.
    EXPECT_EQ(visit.cookie, "vireo_register_csrf=" + visit.csrf) << c.header;
  }
}

TEST_F(RegistrationTest, EveryRefusalSaysWhyAndCreatesNothing) {
  const FormVisit visit = visitForm(*service);
  // A second visit supplies a valid token that belongs to a different form.
  const FormVisit other = visitForm(*service);
  const auto fields = [&](const std::string& user, const std::string& password, const std::string& repeated,
                          const std::string& csrf) {
    return httplib::Params{{"csrf", csrf}, {"username", user}, {"password", password}, {"password2", repeated}};
  };
  const std::string good = "a good long password";
  const struct {
    const char* name;
    std::string cookie;
    httplib::Params fields;
    int status;
    const char* message;
  } cases[] = {
      {"name taken (any case)", visit.cookie, fields("DEMO", good, good, visit.csrf), 409, "already taken"},
      {"weak password", visit.cookie, fields("newpilot1", "short", "short", visit.csrf), 400, "too weak"},
      {"passwords differ", visit.cookie, fields("newpilot1", good, good + "!", visit.csrf), 400, "do not match"},
      {"invalid name", visit.cookie, fields("<script>x</script>", good, good, visit.csrf), 400, "does not follow"},
      {"no cookie", "", fields("newpilot1", good, good, visit.csrf), 403, "has expired or did not come"},
      {"no form token", visit.cookie, fields("newpilot1", good, good, ""), 403, "has expired or did not come"},
      {"token of another form", visit.cookie, fields("newpilot1", good, good, other.csrf), 403, "did not come"},
      {"forged token", "vireo_register_csrf=1.abc.def", fields("newpilot1", good, good, "1.abc.def"), 403,
       "did not come"},
  };
  for (const auto& c : cases) {
    const auto res = submit(*service, c.cookie, c.fields);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    EXPECT_NE(res->body.find(c.message), std::string::npos) << c.name;
    EXPECT_EQ(res->body.find("<script>"), std::string::npos) << c.name;
    // The submitted password must not appear in the reply body.
    EXPECT_EQ(res->body.find(good), std::string::npos) << c.name << ": the password is never echoed";
    // A fresh form comes back, so the pilot can correct and resend.
    EXPECT_NE(res->body.find("name=\"csrf\""), std::string::npos) << c.name;
  }
  // None of the refused posts created newpilot1, so signing in as it gets 401.
  const json refused = service->post("/auth/login/pre-auth", service->preAuthBody("newpilot1", good, service->nowMs()).dump()).body;
  EXPECT_EQ(refused.value("code", 0), 401);

  // The refusal keeps the name, escaped, and shows its language.
  const auto res = submit(*service, visit.cookie, fields("pilot.zh", "short", "short", visit.csrf), "zh-CN");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("密码强度不足"), std::string::npos);
  EXPECT_NE(res->body.find("value=\"pilot.zh\""), std::string::npos);
}

TEST_F(RegistrationTest, ANewAccountCanSignIn) {
  // The password is in Japanese and the page is Japanese, so the confirmation must come back in
  // Japanese too.
  const FormVisit visit = visitForm(*service, "ja-JP");
  const std::string password = "パスワードは十分に長い";
  const auto res = submit(*service, visit.cookie,
                          {{"csrf", visit.csrf}, {"username", "new.pilot"}, {"password", password}, {"password2", password}},
                          "ja-JP");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("アカウント「new.pilot」の準備ができました"), std::string::npos) << res->body;
  // Max-Age=0 clears the form cookie once the account exists.
  EXPECT_NE(res->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);

  const json data = service->signIn("new.pilot", password);
  EXPECT_EQ(data["user"]["username"], "new.pilot");

  // The same name cannot be registered twice.
  const FormVisit again = visitForm(*service);
  const auto twice = submit(*service, again.cookie,
                            {{"csrf", again.csrf}, {"username", "New.Pilot"}, {"password", password}, {"password2", password}});
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->status, 409);
}

TEST(RegistrationLimitTest, SubmissionsPerAddressAreLimited) {
  // Only two submissions per address are allowed within the window.
  TestService service([](Settings& settings) { settings.registerAttempts = 2; });
  const FormVisit visit = visitForm(service);
  const httplib::Params weak{{"csrf", visit.csrf}, {"username", "limited"}, {"password", "x"}, {"password2", "x"}};
  // Refused submissions still count toward the limit.
  for (int i = 0; i < 2; ++i) {
    const auto res = submit(service, visit.cookie, weak);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
  }
  const std::string password = "a good long password";
  // The third submission is refused with 429 even though it is valid, and it creates no account.
  const auto limited = submit(
      service, visit.cookie, {{"csrf", visit.csrf}, {"username", "limited"}, {"password", password}, {"password2", password}});
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status, 429);
  EXPECT_NE(limited->body.find("Too many attempts"), std::string::npos);
  EXPECT_EQ(service.post("/auth/login/pre-auth", service.preAuthBody("limited", password, service.nowMs()).dump()).status, 401);

  // The window passes and the address may try again.
  service.clockOffsetMs += service.settings.registerWindowSeconds * 1000 + 1;
  const FormVisit later = visitForm(service);
  const auto allowed = submit(
      service, later.cookie, {{"csrf", later.csrf}, {"username", "limited"}, {"password", password}, {"password2", password}});
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 200);
}

}  // namespace
}  // namespace vireo::service::testing
