#pragma once

#include <QByteArray>
#include <QString>

#include "workspace/Commands.h"
#include "workspace/TourCommands.h"

class Library;

// The day's sheet: the tour as a page to print or keep (UTF-8 HTML standing
// alone): the start and the end, then one row a cache in the tour's order
// with its time of arrival, the leg to it, its bearing, D/T, code and name,
// and its hint encoded (ROT13) so it is not read by chance. Every text of a
// cache is escaped: a name is never markup.
namespace TourSheet {

QByteArray page(const TourCommands::Plan &plan);
// The plan's sheet written to `file` (whole or not at all).
Outcome save(const TourCommands::Plan &plan, const QString &file);
// The verb: the list planned and its sheet written to `file`.
Outcome planned(Library &library, const TourCommands::Request &request, const QString &file);

} // namespace TourSheet
