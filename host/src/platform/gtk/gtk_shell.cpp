/*
 * Runs the app in a GTK window holding one WebKit view. run() builds a web context with per-app
 * storage, serves the app scheme from the asset store, injects the bridge scripts and then blocks
 * in the GTK main loop. Every static callback receives the shared State, through which it reaches
 * the asset store, the command router, the bridge token, the view and the window. Script messages
 * are checked against the page origin and the token, then dispatched to the router, whose
 * callbacks answer the message. Navigation off the app's origin goes to the system handler, and
 * either exit() or the window's destruction ends the loop.
 */
#include "gtk_shell.hpp"

#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bridge/command_router.hpp"
#include "bridge/page_scripts.hpp"
#include "facilities/facilities.hpp"
#include "lib/startup.hpp"
#include "protocol/app_protocol.hpp"

namespace vireo {

// Passed to every callback below as its user data; it is owned by the GtkShell, so the pointers
// handed to GTK stay valid as long as the shell exists.
struct GtkShell::State {
  ShellOptions options;
  // Set by run() before any signal is connected, so callbacks can rely on context and router being
  // non-null.
  const AppContext* context = nullptr;
  bridge::CommandRouter* router = nullptr;
  // Secret checked against each bridge message; a new one is drawn on every run.
  std::string token;
  std::string pageOrigin;  // where the app's pages come from
  std::vector<protocol::Header> pageHeaders;  // sent with every reply of the app protocol
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // True only while gtk_main() is running, so the two gtk_main_quit() calls are guarded and never
  // fire without a loop to end.
  bool running = false;
  bool firstPaintReported = false;
  // Stays 0 when the window is simply closed; exit() overwrites it.
  int exitStatus = 0;
};

namespace {

using State = GtkShell::State;

std::string randomToken() {
  unsigned char bytes[32];
  // 32 random bytes become 64 hex digits plus the terminator, which is why hex holds 65 chars;
  // libsodium must already be initialised, and run() does that first.
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool hasScheme(const char* uri, const char* scheme) {
  // g_uri_parse_scheme returns null when there is no valid scheme, which counts as a mismatch; the
  // comparison ignores ASCII case, so "DATA:" matches "data".
  gchar* found = g_uri_parse_scheme(uri);
  const bool same = found && g_ascii_strcasecmp(found, scheme) == 0;
  g_free(found);
  return same;
}

void finishWithStatus(WebKitURISchemeRequest* request, int status, const std::string& message) {
  // The stream owns a duplicate of the message and frees it with g_free, so the caller's string
  // need not outlive the response.
  GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(message.c_str()), static_cast<gssize>(message.size()), g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(message.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<State*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Accepts any address on the app origin plus the bare origin itself, which isAppUrl alone
  // rejects because it requires a '/' after the origin.
  if (!protocol::isAppUrl(uri) && std::string_view(uri) != protocol::kOrigin) {
    finishWithStatus(request, 404, "unknown app address");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A missing path is served as the empty path, which resolve maps to index.html.
  protocol::ServeResult result = protocol::serve(state->context->assets, path ? path : "");
  if (result.error) {
    g_printerr("[host] %s: %s\n", uri, result.error->message.c_str());
    finishWithStatus(request, result.error->status, result.error->message);
    return;
  }
  // The decoded body is moved into a heap vector owned by the GBytes; its free function deletes
  // the vector when the last reference drops, so the asset is never copied.
  auto* body = new std::vector<std::byte>(std::move(result.response->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::vector<std::byte>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, result.response->contentType.c_str());
  // Also as a header, so that the page's own requests see the type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", result.response->contentType.c_str());
  // Every successful reply carries the headers computed once in run(), including the
  // Content-Security-Policy when the store records one.
  for (const protocol::Header& header : state->pageHeaders)
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<State*>(data);
  const char* pageUri = webkit_web_view_get_uri(state->view);
  // Checks the view's current URI, so a page that has left the app's origin cannot use the bridge;
  // returning TRUE marks each message as handled, rejected ones included.
  if (!pageUri || !protocol::isOnOrigin(pageUri, state->pageOrigin)) {
    webkit_script_message_reply_return_error_message(reply, "the command bridge serves only the app's own pages");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string error;
  // On failure call is empty and error holds the reason sent back to the page.
  auto call = bridge::parseInvocation(text, state->token, error);
  g_free(text);
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }

  // The reply and the JS context get extra references so the router may settle the call after this
  // handler returns; each of the two callbacks calls release after answering to drop them.
  webkit_script_message_reply_ref(reply);
  auto* jsContext = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  auto release = [reply, jsContext] {
    g_object_unref(jsContext);
    webkit_script_message_reply_unref(reply);
  };
  bridge::Reply settle(
      [reply, jsContext, release](const bridge::Json& result) {
        // The result goes back to the page as a JSON string, compact and with non-ASCII characters
        // escaped (indent -1, ensure_ascii true).
        JSCValue* answer = jsc_value_new_string(jsContext, result.dump(-1, ' ', true).c_str());
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        release();
      },
      [reply, release](const std::string& message) {
        webkit_script_message_reply_return_error_message(reply, message.c_str());
        release();
      });
  state->router->dispatch(*call, settle);
  return TRUE;
}

// Keeps the window on the app's origin: anything else a link or a form leads
// to goes to the system browser instead, and no new windows are opened.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<State*>(data);
  // Response decisions keep WebKit's default handling; only navigations are filtered.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Requests for a new window are refused whatever their target.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Same-origin navigations plus about:, blob: and data: URLs load in the view; everything else is
  // blocked below.
  if (protocol::isOnOrigin(uri, state->pageOrigin) || hasScheme(uri, "about") || hasScheme(uri, "blob") || hasScheme(uri, "data"))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  const auto kind = webkit_navigation_action_get_navigation_type(action);
  // Link clicks and form submissions count as user-driven even without the gesture flag; a blocked
  // navigation that is neither is dropped without opening anything.
  const bool byUser = webkit_navigation_action_is_user_gesture(action) || kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                      kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
  if (byUser && facilities::isOpenableUrl(uri)) {
    std::string error;
    // The GtkShell comes from the data run() attached to the view, since State holds no pointer
    // back to its shell.
    auto* shell = static_cast<GtkShell*>(g_object_get_data(G_OBJECT(state->view), "vireo-shell"));
    if (!shell->openExternal(uri, error)) g_printerr("[host] cannot open %s: %s\n", uri, error.c_str());
  }
  return TRUE;
}

void onFirstPaint(GObject* view, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<State*>(data);
  GError* error = nullptr;
  // Finishes once the promise injected by onLoadChanged settles, i.e. after two animation frames.
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    g_printerr("[host] startup timing failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  g_object_unref(value);
  // Measured from processStart, which is taken when ShellOptions is constructed at the top of
  // main.
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - state->options.processStart);
  g_printerr("[host] first paint %.1f ms after start\n", elapsed.count());
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  // The router hears of every load start, before the new page can send any command.
  if (event == WEBKIT_LOAD_STARTED) state->router->resetPage();
  // Timing is reported once per run, for the first committed load, and only with reportStartup on.
  if (event == WEBKIT_LOAD_COMMITTED && state->options.reportStartup && !state->firstPaintReported) {
    state->firstPaintReported = true;
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - state->options.processStart);
    g_printerr("[host] page committed %.1f ms after start\n", elapsed.count());
    static constexpr char kAfterNextFrame[] =
        "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));";
    webkit_web_view_call_async_javascript_function(view, kAfterNextFrame, -1, nullptr, nullptr, nullptr, nullptr, onFirstPaint, state);
  }
}

gboolean onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  g_printerr("[host] the web process ended (%s); reloading\n",
             reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
  // Reloading brings the page back after the web process ends; returning FALSE lets other handlers
  // of the signal run as well.
  webkit_web_view_reload(view);
  return FALSE;
}

// Automation drives the one existing view rather than getting a new one.
WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, gpointer data) { return static_cast<State*>(data)->view; }

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* state = static_cast<State*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state->context->config.productName.c_str());
  webkit_application_info_set_version(info, 1, 7, 2);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateWebView), state);
}

void setIconFromStore(GtkWindow* window, const store::AssetStore& assets) {
  const auto file = assets.find("/logo.png");
  // A missing or undecodable logo leaves the window with its default icon.
  if (!file) return;
  const auto bytes = store::decompress(*file);
  if (!bytes) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // The loader is closed on both paths; the pixbuf is only complete after a successful close.
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// Adds a script that runs before the page's own, on the app's pages only.
void addUserScript(WebKitUserContentManager* content, const std::string& source, const std::string& pageOrigin) {
  const std::string pages = pageOrigin + "/*";
  const gchar* const allowed[] = {pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

GtkShell::GtkShell(ShellOptions options) : state_(std::make_unique<State>()) { state_->options = options; }

GtkShell::~GtkShell() = default;

int GtkShell::run(const AppContext& context, bridge::CommandRouter& router) {
  // Fails before any state is set up, so the caller gets an exception and no half-built window.
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open a display");
  // libsodium must be ready before randomToken draws bytes.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  State& s = *state_;
  s.context = &context;
  s.router = &router;
  s.token = randomToken();
  s.pageHeaders = protocol::securityHeaders(context.assets);
  // securityHeaders always adds two fixed headers and adds the policy only when stored, so fewer
  // than three means no policy was recorded.
  if (s.pageHeaders.size() < 3) g_printerr("[host] the asset store records no page security policy\n");
  s.pageOrigin = std::string(s.options.devServer ? protocol::kDevServerOrigin : protocol::kOrigin);
  // Only the first configured window is opened, so the window list must not be empty.
  const WindowConfig& config = context.config.windows.front();

  // Website data and cache live in directories named after the app identifier under the user's
  // data and cache directories.
  gchar* dataDir = g_build_filename(g_get_user_data_dir(), context.config.identifier.c_str(), nullptr);
  gchar* cacheDir = g_build_filename(g_get_user_cache_dir(), context.config.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* storage =
      webkit_website_data_manager_new("base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(storage);
  g_object_unref(storage);

  const std::string scheme(protocol::kScheme);
  // Registered on the context, so every view built on it resolves app-scheme requests through
  // onSchemeRequest.
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), onSchemeRequest, &s, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // Marked secure and CORS-enabled so pages on the app scheme count as a secure context and can
  // fetch resources from it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (s.options.automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(onAutomationStarted), &s);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  addUserScript(content, bridge::bridgeScript(s.token), s.pageOrigin);
  addUserScript(content, std::string(bridge::linkInterceptionScript()), s.pageOrigin);
  // Messages posted to the handler named "vireo" arrive through the detailed signal connected
  // next.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "vireo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::vireo", G_CALLBACK(onScriptMessage), &s);

  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content,
                                        "is-controlled-by-automation", s.options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  // Attached before the policy handler is connected, because onDecidePolicy reads it to reach
  // openExternal.
  g_object_set_data(G_OBJECT(s.view), "vireo-shell", this);
  g_signal_connect(s.view, "decide-policy", G_CALLBACK(onDecidePolicy), &s);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(onLoadChanged), &s);
  g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &s);
  // The page (or an automation session) closing the view closes the window.
  g_signal_connect(s.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* state = static_cast<State*>(data);
                     if (state->window) gtk_widget_destroy(state->window);
                   }),
                   &s);

  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(s.window);
  gtk_window_set_role(window, config.label.c_str());
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  setIconFromStore(window, context.assets);
  // The destroy handler clears state->window first so nothing destroys it twice, then ends the
  // loop if it is running.
  g_signal_connect(s.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* state = static_cast<State*>(data);
                     state->window = nullptr;
                     if (state->running) gtk_main_quit();
                   }),
                   &s);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
  gtk_widget_show_all(s.window);
  gtk_widget_grab_focus(GTK_WIDGET(s.view));

  const std::string start = s.pageOrigin + "/" + config.page;
  webkit_web_view_load_uri(s.view, start.c_str());
  // running turns true just before the loop starts, so an exit() called earlier only records the
  // status.
  s.running = true;
  gtk_main();
  s.running = false;
  // The window survives when exit() ended the loop; destroying it then runs the destroy handler,
  // which sees running false and does not quit again.
  if (s.window) gtk_widget_destroy(s.window);
  // With the view cleared, sendToChannel does nothing once the loop has ended.
  s.view = nullptr;
  g_object_unref(web);
  return s.exitStatus;
}

bool GtkShell::openExternal(const std::string& url, std::string& error) {
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &failure)) {
    // The message is copied into error before the GError is freed.
    error = failure ? failure->message : "no handler";
    if (failure) g_error_free(failure);
    return false;
  }
  return true;
}

void GtkShell::sendToChannel(std::uint64_t channel, const nlohmann::json& message) {
  if (!state_->view) return;
  // E.g. channel 7 with {"ok":true} evaluates window.__VIREO_HOST__ &&
  // window.__VIREO_HOST__.__deliver(7, {"ok":true}); the guard skips delivery on pages without the
  // bridge object.
  const std::string script =
      "window.__VIREO_HOST__ && window.__VIREO_HOST__.__deliver(" + std::to_string(channel) + ", " + message.dump(-1, ' ', true) + ");";
  // No completion callback is given, so the script's result is discarded.
  webkit_web_view_evaluate_javascript(state_->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::exit(int status) {
  state_->exitStatus = status;
  if (state_->running) gtk_main_quit();
}

void GtkShell::restart() {
  // The program path is read from /proc/self/exe, and the new process gets that path as its only
  // argument.
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  if (!self) {
    g_printerr("[host] restart failed: the program's own path is unknown\n");
    return;
  }
  gchar* argv[] = {self, nullptr};
  GError* error = nullptr;
  const bool spawned = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  g_free(self);
  if (!spawned) {
    g_printerr("[host] restart failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  // This instance ends only after the new one has been spawned; a failed read or spawn leaves it
  // running.
  exit(0);
}

}  // namespace vireo
