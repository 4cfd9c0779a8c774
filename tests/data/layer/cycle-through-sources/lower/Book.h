#pragma once

// The folder's header includes nothing either: the headers alone make no cycle.
class Book {
public:
    int pages() const;
};
