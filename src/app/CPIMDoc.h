#pragma once

#include "platform/db/Database.h"

// The one document: it stores nothing in files and exists to own the connection that every
// record set of the program is built on.
class CPIMDoc {
public:
    CPIMDoc();
    ~CPIMDoc();
    CPIMDoc(const CPIMDoc&) = delete;
    CPIMDoc& operator=(const CPIMDoc&) = delete;

    // Nothing of its own to set up: the document has no contents.
    bool OnNewDocument() { return true; }

    // Unopened until the login opens it.
    mv::db::Database Database;
};

// The live document, or null before it is made and after it is gone.
extern CPIMDoc* CurrentDocument;
