#include "settings/SettingsEvents.h"

SettingsEvents *SettingsEvents::instance()
{
    static SettingsEvents *events = new SettingsEvents;
    return events;
}
