/*
 * Defines the virtual destructors through which stores, folders and item lists are deleted.
 */
#include "platform/mailstore/MailStore.h"

namespace mv::mailstore {

Items::~Items() = default;
Folder::~Folder() = default;
MailStore::~MailStore() = default;

}  // namespace mv::mailstore
