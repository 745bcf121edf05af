/*
 * Decides which URLs may be passed out of the host and registers the command that opens them.
 * open_url refuses a named target program first, then any URL that isOpenableUrl refuses, and only
 * then calls openExternal. It resolves with null on success.
 */
#include <glib.h>

#include "facilities.hpp"

namespace vireo::facilities {

bool isOpenableUrl(std::string_view url) {
  // A URL fit to hand to another program has no white space or control characters.
  for (char c : url) {
    // Bytes 0x00 to 0x20 are the control characters and space, and 0x7f is DEL; bytes above 0x7f
    // are not refused here.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  const std::string text(url);
  if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  gchar* scheme = g_uri_parse_scheme(text.c_str());
  if (!scheme) return false;
  gchar* lower = g_ascii_strdown(scheme, -1);
  const std::string_view s(lower);
  const bool allowed = s == "http" || s == "https" || s == "mailto" || s == "tel";
  g_free(lower);
  g_free(scheme);
  return allowed;
}

void registerOpener(bridge::CommandRouter& router, Platform& platform) {
  router.add("plugin:opener|open_url", [&platform](const bridge::Json& args, const bridge::Reply& reply) {
    const std::string url = bridge::requireString(args, "url");
    if (const auto with = args.find("with"); with != args.end() && !with->is_null()) {
      reply.reject("opening a URL with a named program is not supported");
      return;
    }
    if (!isOpenableUrl(url)) {
      reply.reject("URL not allowed: only http, https, mailto and tel addresses can be opened");
      return;
    }
    std::string error;
    if (!platform.openExternal(url, error)) {
      reply.reject("cannot open " + url + ": " + error);
      return;
    }
    reply.resolve(nullptr);
  });
}

}  // namespace vireo::facilities
