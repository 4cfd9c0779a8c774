#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "TestFiles.h"

// Ends the test (or, in SetUp, the test it prepares) as skipped, saying what
// is missing, when the shared real files it reads (../shared/realdata, or the
// folder the build was given) are not all there:
//     SKIP_WITHOUT_REAL_DATA("GC7FA4.gpx", "tc2012.gpx");
#define SKIP_WITHOUT_REAL_DATA(...)                                                  \
    if (const QString realDataGap = realDataMissing(QStringList{__VA_ARGS__});      \
        !realDataGap.isEmpty())                                                      \
    GTEST_SKIP() << realDataGap.toStdString()
