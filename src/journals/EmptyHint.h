#pragma once

// The empty-table hint is shared by every record view; it lives in ui/.
#include "ui/EmptyHint.h"
