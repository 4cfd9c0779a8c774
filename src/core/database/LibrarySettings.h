#pragma once

#include <QString>
#include <optional>

#include "core/tools/GeoShapes.h"

// What a library is told of the user's settings: handed to Library::open and
// again (Library::setSettings) whenever the user changes them. The core reads
// these and no settings file.
struct LibrarySettings {
    // The name the user knows the library by, for messages ("The library \"x\" ...").
    QString name = QStringLiteral("trovellaLibrary");
    // The owner's name: an imported cache whose owner or placer it is counts as found.
    QString owner = QStringLiteral("Not Set");
    // The user's finder number on the site (as a log's finder "id" says it);
    // empty when not known. A log of this finder, or of the owner's name, is
    // the user's own.
    QString finderId;
    // How coordinates are shown and typed: 0 decimal degrees, 1 degrees minutes
    // seconds, 2 degrees and decimal minutes.
    int coordFormat = 2;
    // The factor from miles to the unit distances are shown in.
    double displayUnits = 1.0;
    // Where the user lives: the centre of "Distance from Home" rules and of the
    // list's distances. Without it such a rule finds nothing.
    std::optional<GeoShapes::Point> home;
};
