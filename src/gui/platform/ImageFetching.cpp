/*
 * Options come from the user's settings, then pass through the hook stored by setAdjust when one
 * is set. An empty function given to setAdjust removes the hook.
 */
#include "gui/platform/ImageFetching.h"

#include "settings/Preferences.h"

namespace ImageFetching {

namespace {

std::function<void(ImageCommands::Options &)> &adjuster()
{
    static std::function<void(ImageCommands::Options &)> adjust;
    return adjust;
}

} // namespace

ImageCommands::Options options()
{
    ImageCommands::Options o = ImageCommands::optionsFrom(Preferences::settings());
    if (adjuster())
        adjuster()(o);
    return o;
}

void setAdjust(std::function<void(ImageCommands::Options &)> adjust)
{
    adjuster() = std::move(adjust);
}

} // namespace ImageFetching
