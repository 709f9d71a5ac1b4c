#include "core/data/backend.h"

#ifndef VELTRANO_BACKEND_URL
#define VELTRANO_BACKEND_URL ""
#endif
#ifndef VELTRANO_PUBLISHABLE_KEY
#define VELTRANO_PUBLISHABLE_KEY ""
#endif

BackendConfig BackendConfig::fromBuild() {
    return {QString::fromUtf8(VELTRANO_BACKEND_URL), QString::fromUtf8(VELTRANO_PUBLISHABLE_KEY)};
}
