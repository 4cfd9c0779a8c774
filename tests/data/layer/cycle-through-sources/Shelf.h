#pragma once

// A top-level class: its header includes nothing of the folders.
class Shelf {
public:
    int count() const;
};
