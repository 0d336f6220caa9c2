#pragma once

namespace ZovUi {

// The factory's "EnableBackgroundMode" (1: windows stay alive behind the
// one shown), read once.
bool backgroundModeSetting();

} // namespace ZovUi
