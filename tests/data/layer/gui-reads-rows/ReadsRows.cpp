// A window that reads the library's rows itself: the layer check refuses it.
#include <memory>

class RecordSet;

void showName(std::unique_ptr<RecordSet> &rows);
