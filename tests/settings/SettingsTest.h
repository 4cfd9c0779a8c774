#pragma once

#include "CoreTest.h"
#include "settings/Preferences.h"
#include "settings/SettingsEvents.h"

// A settings test: a core test's fresh home and recorder, the settings at
// their start values, and what the settings tell the application written
// down in the recorder's events ("firstRun", "preferencesAboutToSave").
struct SettingsTest : CoreTest {
    SettingsTest()
    {
        Preferences::resetToStartValues();
        SettingsEvents *e = SettingsEvents::instance();
        QObject::connect(e, &SettingsEvents::firstRun, &recorder, [this] { recorder.events << "firstRun"; });
        QObject::connect(e, &SettingsEvents::preferencesAboutToSave, &recorder,
                         [this] { recorder.events << "preferencesAboutToSave"; });
    }
};
