/* The floor under the host's start-up: a GTK window with a WebKitGTK view
 * showing a one-line page, timed as `vireo --startup-timing` times itself
 * (from main to the second animation frame after the page commits).
 * host/bench/startup.sh runs the two side by side. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static gint64 start_us;

static void on_painted(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  GError *error = NULL;
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    g_printerr("[bare] startup timing failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  g_object_unref(value);
  g_printerr("[bare] first paint %.1f ms after start\n", (double)(g_get_monotonic_time() - start_us) / 1000.0);
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_printerr("[bare] page committed %.1f ms after start\n", (double)(g_get_monotonic_time() - start_us) / 1000.0);
  webkit_web_view_call_async_javascript_function(
      view, "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));", -1,
      NULL, NULL, NULL, NULL, on_painted, NULL);
}

int main(int argc, char **argv) {
  start_us = g_get_monotonic_time();
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1900, 1400); /* the host's window size */
  GtkWidget *view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>Vireo</p>", NULL);
  gtk_main();
  return 0;
}
