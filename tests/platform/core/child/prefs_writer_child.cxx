// Test helper: writes k0..k<count-1> to the store at argv[1], printing each index once Set returns.
#include "platform/core/Prefs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// The parent expects k<i> == i * 3 + 1; anything else is a lost or wrong write.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <prefs path> <count>\n", argv[0]);
        return 2;
    }
    if (!engine::Prefs::Open(argv[1])) return 3;
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        std::string key = "k"; // appended, not "k" + ...: GCC 12 -O3 warns falsely on that
        key += std::to_string(i);
        engine::Prefs::SetInt(key, static_cast<int>(i * 3 + 1));
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    engine::Prefs::Close();
    return 0;
}
