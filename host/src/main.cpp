/*
 * Parses the command line into shell options, wraps the asset store linked into the binary as a
 * byte span, and hands both to runHost with a GTK shell, whose return value becomes the process
 * exit status.
 */
#include <cstdio>
#include <cstring>
#include <iostream>
#include <span>

#include "lib/app_config.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_shell.hpp"

// The interface packed by vireo_pack at build time.
extern "C" const unsigned char vireo_app_store_begin[];
extern "C" const unsigned char vireo_app_store_end[];

int main(int argc, char** argv) {
  vireo::ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    // Options are read in order, so --version takes effect only if no unknown option comes before
    // it; it prints the product name and version and exits 0 without opening a window.
    if (std::strcmp(argv[i], "--version") == 0) {
      const vireo::AppConfig config = vireo::appConfig();
      std::printf("%s %s\n", config.productName.c_str(), config.version.c_str());
      return 0;
    }
    if (std::strcmp(argv[i], "--automation") == 0) {
      options.automation = true;
    } else if (std::strcmp(argv[i], "--startup-timing") == 0) {
      options.reportStartup = true;
#ifndef NDEBUG
    } else if (std::strcmp(argv[i], "--dev-server") == 0) {
      options.devServer = true;
#endif
    } else {
      std::fprintf(stderr, "vireo: unknown option %s (known: --version, --automation, --startup-timing%s)\n", argv[i],
#ifndef NDEBUG
                   ", --dev-server"
#else
                   ""
#endif
      );
      return 2;
    }
  }
  // The two linker symbols bound the packed store, so their difference is its length in bytes.
  const std::span<const std::byte> store(reinterpret_cast<const std::byte*>(vireo_app_store_begin),
                                         static_cast<std::size_t>(vireo_app_store_end - vireo_app_store_begin));
  vireo::GtkShell shell(options);
  return vireo::runHost(store, shell, std::cerr);
}
