/* The raster benchmark page (build/raster-bench) in the desktop host's web view engine
 * (WebKitGTK): prints the page's figures as JSON and exits. Needs a display (Xvfb).
 *   cc -O2 core/raster/bench/webview.c $(pkg-config --cflags --libs webkit2gtk-4.1) -o build/raster-webview
 *   xvfb-run -a build/raster-webview build/raster-bench/index.html */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void poll_result(WebKitWebView *view);

static void on_result(GObject *object, GAsyncResult *result, gpointer data) {
  (void)data;
  WebKitWebView *view = WEBKIT_WEB_VIEW(object);
  GError *error = NULL;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(view, result, &error);
  if (!value) {
    g_printerr("raster-webview: %s\n", error->message);
    g_error_free(error);
    gtk_main_quit();
    return;
  }
  if (jsc_value_is_string(value)) {
    gchar *text = jsc_value_to_string(value);
    g_print("%s\n", text);
    g_free(text);
    g_object_unref(value);
    gtk_main_quit();
    return;
  }
  g_object_unref(value);
  g_timeout_add(500, (GSourceFunc)poll_result, view);
}

static void poll_result(WebKitWebView *view) {
  webkit_web_view_evaluate_javascript(view, "window.__rasterBench ? JSON.stringify(window.__rasterBench) : null", -1, NULL, NULL,
                                      NULL, on_result, NULL);
}

static gboolean poll_once(gpointer view) {
  poll_result(WEBKIT_WEB_VIEW(view));
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: raster-webview PATH/TO/index.html\n");
    return 2;
  }
  gchar *path = g_canonicalize_filename(argv[1], NULL);
  gchar *uri = g_filename_to_uri(path, NULL, NULL);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget *view = webkit_web_view_new();
  WebKitSettings *settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  /* The page fetches its .wasm beside it. */
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_timeout_add(1000, poll_once, view);
  gtk_main();
  g_free(uri);
  g_free(path);
  return 0;
}
