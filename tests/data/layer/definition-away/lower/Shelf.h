#pragma once

// A class and a namespace declared in the lower folder.
class Shelf {
public:
    int count() const;
};

namespace Labels {
int width();
}
