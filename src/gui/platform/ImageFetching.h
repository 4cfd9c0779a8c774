#pragma once

#include <functional>

#include "workspace/ImageCommands.h"

// What the windows fetch listing images with: the options the user's settings
// give (ImageCommands::optionsFrom), then what `adjust` changes when one is set
// (the tests let their server on 127.0.0.1 through and trust its certificate).
namespace ImageFetching {

ImageCommands::Options options();
void setAdjust(std::function<void(ImageCommands::Options &)> adjust);

} // namespace ImageFetching
