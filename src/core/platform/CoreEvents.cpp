#include "core/platform/CoreEvents.h"

CoreEvents *CoreEvents::instance()
{
    static CoreEvents *events = new CoreEvents;
    return events;
}
