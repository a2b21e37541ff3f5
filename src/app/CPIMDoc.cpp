/*
 * Publishes the document and its connection through two globals and withdraws them on destruction.
 */
#include "app/CPIMDoc.h"

#include "ui/AppState.h"

CPIMDoc* CurrentDocument = nullptr;

CPIMDoc::CPIMDoc() {
    CurrentDocument = this;
    CurrentDatabase = &Database;
}

CPIMDoc::~CPIMDoc() {
    CurrentDocument = nullptr;
    if (CurrentDatabase == &Database) CurrentDatabase = nullptr;
    Database.Close();
}
