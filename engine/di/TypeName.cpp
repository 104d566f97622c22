#include "engine/di/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

namespace {

// Types of the tests and of file-local helpers live in anonymous namespaces; their marker
// says nothing to a reader of a composition error.
std::string Tidy(std::string_view name) {
    std::string out(name);
    for (const std::string_view marker : {std::string_view("(anonymous namespace)::"), std::string_view("{anonymous}::")}) {
        for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
            out.erase(at, marker.size());
        }
    }
    return out;
}

}  // namespace

namespace detail {

std::string TypeNameFromSignature(std::string_view signature) {
    // GCC writes "... [with T = Name; std::string_view = ...]", Clang "... [T = Name]".
    std::size_t start = signature.find("[with T = ");
    if (start != std::string_view::npos) {
        start += 10;
    } else if ((start = signature.find("[T = ")) != std::string_view::npos) {
        start += 5;
    } else {
        return std::string(signature);
    }
    int depth = 0;
    std::size_t end = start;
    for (; end < signature.size(); ++end) {
        const char ch = signature[end];
        if (ch == '<' || ch == '(' || ch == '[') {
            ++depth;
        } else if (ch == '>' || ch == ')') {
            --depth;
        } else if (ch == ']') {
            if (depth == 0) break;
            --depth;
        } else if (ch == ';' && depth == 0) {
            break;
        }
    }
    return Tidy(signature.substr(start, end - start));
}

}  // namespace detail

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return Tidy(status == 0 && demangled ? std::string_view(demangled.get()) : std::string_view(type.name()));
}

}  // namespace engine
