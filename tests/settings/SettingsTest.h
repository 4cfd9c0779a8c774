#pragma once

#include "CoreTest.h"
#include "settings/Preferences.h"
#include "settings/SettingsEvents.h"

// A settings test: a core test's fresh home and recorder, a settings object of
// its own in use at its start values, and what the settings tell the
// application written down in the recorder's events ("firstRun",
// "preferencesAboutToSave").
struct SettingsTest : CoreTest {
    SettingsTest()
    {
        Preferences::install(&m_settings);
        SettingsEvents *e = SettingsEvents::instance();
        QObject::connect(e, &SettingsEvents::firstRun, &recorder, [this] { recorder.events << "firstRun"; });
        QObject::connect(e, &SettingsEvents::preferencesAboutToSave, &recorder,
                         [this] { recorder.events << "preferencesAboutToSave"; });
    }
    ~SettingsTest() override { Preferences::install(nullptr); }

    Preferences::Settings m_settings;
};
