/*
 * Builds the finger reader a kind string names. The simulated reader is always available; the
 * libfprint-backed kinds exist only in builds with libfprint. A virtual-image reader whose private
 * socket comes back empty gives null.
 */
#include "devices/backends.h"
#include "devices/simulatedreader.h"
#include "shell/installation.h"
#ifdef HAVE_LIBFPRINT
#include "devices/fprint_reader.h"
#include "devices/virtualimage.h"
#endif

FingerReader* createFingerReader(const QString& kind, QObject* parent)
{
    if (kind == QLatin1String("simulated"))
        return new SimulatedReader(parent);
#ifdef HAVE_LIBFPRINT
    if (kind == QLatin1String("libfprint") || kind == QLatin1String("virtual-image")) {
        // The virtual image reader's socket must exist before libfprint enumerates readers.
        if (kind == QLatin1String("virtual-image") && VirtualImage::usePrivateSocket().isEmpty())
            return nullptr;
        auto* reader = new FprintReader(parent);
        reader->setMatchThreshold(Installation::current().matchThreshold);
        return reader;
    }
#endif
    // Unknown kinds, and libfprint kinds in a build without libfprint, end here with a null
    // pointer.
    return nullptr;
}
