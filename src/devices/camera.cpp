/*
 * Stores the process-wide default camera factory in a function-local static; the getter returns a
 * copy.
 */
#include "devices/camera.h"

namespace {
CameraFactory& defaultFactory()
{
    static CameraFactory f;
    return f;
}
} // namespace

void setDefaultCameraFactory(CameraFactory factory)
{
    defaultFactory() = std::move(factory);
}

CameraFactory defaultCameraFactory()
{
    return defaultFactory();
}
