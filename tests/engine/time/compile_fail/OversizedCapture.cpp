// Must not compile: a capture larger than the callable's inline storage is refused at
// compile time rather than quietly moved to the heap. Built by the test
// "engine_time.InplaceFunctionRefusesOversizedCaptures", which expects the refusal message.
#include <array>

#include "engine/time/InplaceFunction.h"

int main() {
    std::array<char, 65> tooBig{};
    engine::InplaceFunction<void(), 64> f = [tooBig] { (void)tooBig; };
    f();
    return 0;
}
