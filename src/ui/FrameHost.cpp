#include "ui/FrameHost.h"

namespace {
IFrameHost* g_host = nullptr;
}

IStatusBar::~IStatusBar() = default;

void SetFrameHost(IFrameHost* host) { g_host = host; }
IFrameHost* FrameHost() { return g_host; }
