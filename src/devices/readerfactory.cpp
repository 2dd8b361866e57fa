#include "devices/backends.h"
#include "devices/simulatedreader.h"
#ifdef HAVE_LIBFPRINT
#include "devices/fprint_reader.h"
#endif

FingerReader* createFingerReader(const QString& kind, QObject* parent)
{
    if (kind == QLatin1String("simulated"))
        return new SimulatedReader(parent);
#ifdef HAVE_LIBFPRINT
    if (kind == QLatin1String("libfprint"))
        return new FprintReader(parent);
#endif
    return nullptr;
}
