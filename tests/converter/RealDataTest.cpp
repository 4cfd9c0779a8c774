// Real public geocache files and this project's sample files, converted the
// way the application converts them.
#include "QuilletTestSupport.h"

namespace {

class RealDataTest : public QuilletTest {};

}  // namespace
