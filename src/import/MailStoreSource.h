#pragma once

#include <QString>
#include <memory>

#include "platform/core/Seam.h"
#include "platform/mailstore/MailStore.h"

class QWidget;

namespace mv::import {

// Where the import dialog gets its folders. The program's: the folder tree under the root
// folder kept in the profile (section "Import", key "Root"), chosen with a folder picker the
// first time and whenever the user asks. Tests install their own.
class MailStoreSource : public mv::core::Seam<MailStoreSource> {
public:
    virtual ~MailStoreSource();
    // nullptr when there is nothing to show (no root was chosen): the dialog then cannot
    // start. choose: ask for another root first.
    virtual std::unique_ptr<mv::mailstore::MailStore> open(QWidget* parent, bool choose) = 0;

    static MailStoreSource& production();
};

class FolderStoreSource : public MailStoreSource {
public:
    std::unique_ptr<mv::mailstore::MailStore> open(QWidget* parent, bool choose) override;
};

inline constexpr const char* kImportSection = "Import";
inline constexpr const char* kImportRootKey = "Root";

}  // namespace mv::import
