#pragma once

// Keeps the GL driver modules loaded until the process ends. Mesa unloads its driver when
// the last context goes; the leak check then meets the driver's one-time allocations with
// no module name to match them against (see GlSanitizerDefaults.cpp). Call it once a
// context exists.

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace testsupport {

inline void PinGlDrivers() {
    struct Found {
        std::array<const char*, 32> names{};
        std::size_t count = 0;
    } found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto& f = *static_cast<Found*>(data);
            const std::string_view name(info->dlpi_name != nullptr ? info->dlpi_name : "");
            const bool driver = name.find("_dri.so") != std::string_view::npos ||
                                name.find("libgallium") != std::string_view::npos ||
                                name.find("libLLVM") != std::string_view::npos ||
                                name.find("libEGL_mesa") != std::string_view::npos ||
                                name.find("libGLX_mesa") != std::string_view::npos;
            if (driver && f.count < f.names.size()) f.names[f.count++] = info->dlpi_name;
            return 0;
        },
        &found);
    // Opened again, outside the walk, as never to be unloaded.
    for (std::size_t i = 0; i < found.count; ++i) dlopen(found.names[i], RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace testsupport
