// What a send's photos did, in the line the window shows and trovella-cli
// prints: how many went and how large, and what was left out and why.
#include <gtest/gtest.h>

#include "core/export/GarminPhotos.h"
#include "workspace/DrivePhotoCommands.h"

namespace {

TEST(DrivePhotoCommands, TheSummaryLineSaysHowManyHowLargeAndWhatWasLeftOut)
{
    using R = GarminPhotos::Result;
    const auto result = [](auto set) {
        R r;
        set(r);
        return r;
    };
    const DrivePhotoCommands::Ask ask{true, 50};
    const struct {
        R result;
        const char *line;
    } cases[] = {
        {result([](R &r) { r.written = 1; r.bytes = 1024 * 1024; }), "1 photo (1.0 MB) in Garmin/GeocachePhotos."},
        {result([](R &) {}), "0 photos (0.0 MB) in Garmin/GeocachePhotos."},
        {result([](R &r) {
             r.written = 12, r.bytes = 3565158, r.overBudget = 3, r.overBudgetBytes = 7444889, r.notJpeg = 2;
             r.unreadable = 1, r.badCode = 1, r.removed = 4;
         }),
         "12 photos (3.4 MB) in Garmin/GeocachePhotos. Left out: 3 over the budget of 50 MB (7.1 MB); 2 not JPEG, "
         "which the Garmin does not show; 1 that could not be read; 1 of caches whose code names no folder. "
         "Removed: 4 photos of caches this send no longer carries."},
        {result([](R &r) {
             r.ok = false, r.full = true, r.written = 5, r.bytes = 1258291, r.notWritten = 7;
             r.failedFile = "/media/GARMIN/Garmin/GeocachePhotos/B/A/GC1AB/Final.jpg";
         }),
         "The photos stopped after 5 photos (1.2 MB): the drive is full.\n"
         "/media/GARMIN/Garmin/GeocachePhotos/B/A/GC1AB/Final.jpg\nLeft out: 7 not written."},
        {result([](R &r) {
             r.ok = false, r.reason = "Input/output error", r.failedFile = "/m/x.jpg", r.notWritten = 1;
         }),
         "The photos stopped after 0 photos (0.0 MB): Input/output error\n/m/x.jpg\nLeft out: 1 not written."},
        {result([](R &r) { r.cancelled = true, r.written = 2, r.bytes = 2048, r.notWritten = 3; }),
         "The photos were stopped after 2 photos (0.0 MB). Left out: 3 not written."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DrivePhotoCommands::summary(c.result, ask).toStdString(), c.line);
}

} // namespace
