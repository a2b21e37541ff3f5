#include "app/CPIMDoc.h"

#include "ui/AppState.h"
#include "ui/ColorScheme.h"

CPIMDoc* CurrentDocument = nullptr;

CPIMDoc::CPIMDoc() {
    CurrentDocument = this;
    CurrentDatabase = &Database;
    SeedRandomFromClock();
}

CPIMDoc::~CPIMDoc() {
    CurrentDocument = nullptr;
    if (CurrentDatabase == &Database) CurrentDatabase = nullptr;
    Database.Close();
}
