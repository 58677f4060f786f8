#include "app/version.h"

// The build may set these; the defaults keep a build without them working.
#ifndef QV_VERSION
#define QV_VERSION "v1.0.0-rc1"
#endif
#ifndef QV_BUILD_DATE
#define QV_BUILD_DATE __DATE__
#endif
#ifndef QV_SOURCE_REVISION
#define QV_SOURCE_REVISION "unknown"
#endif

std::string_view build_version() { return QV_VERSION; }

const std::string& build_identity() {
    static const std::string identity = [] {
        std::string joined = std::string(QV_VERSION) + " " + QV_BUILD_DATE + " " + QV_SOURCE_REVISION;
        // __DATE__ pads a one-digit day with a second space.
        std::string out;
        for (char c : joined)
            if (c != ' ' || out.empty() || out.back() != ' ')
                out.push_back(c);
        return out;
    }();
    return identity;
}
