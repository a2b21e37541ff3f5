#pragma once

#include "data/CJournalSet.h"
