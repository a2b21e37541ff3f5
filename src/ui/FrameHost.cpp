/*
 * Passes the frame host through to the seam that stores it.
 */
#include "ui/FrameHost.h"

IStatusBar::~IStatusBar() = default;

void SetFrameHost(IFrameHost* host) { IFrameHost::setCurrent(host); }
IFrameHost* FrameHost() { return IFrameHost::installed(); }
