#pragma once

#include <memory>
#include <string>

#include "engine/platform/GlContext.h"
#include "support/GlDriverPin.h"

namespace testsupport {

/// One small hidden GL context for a whole test binary, made on first use and current on
/// return; nullptr (with the reason in `why`) on a machine where none can be made, so that
/// drawing tests can skip and say why.
inline engine::GlContext* SharedGlContext(std::string& why) {
    static std::string reason;
    static std::unique_ptr<engine::GlContext> context = [] {
        engine::GlContextOptions options;
        options.title = "longshot tests";
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        return engine::GlContext::TryCreate(options, &reason);
    }();
    why = reason;
    if (context) {
        context->MakeCurrent();
        PinGlDrivers();
    }
    return context.get();
}

}  // namespace testsupport
