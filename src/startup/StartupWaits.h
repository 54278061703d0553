// StartupWaits: the start-up's fixed waits, or none when a test asks to skip them ("startup.skip_waits").
#pragma once

namespace startup_waits {

// Seconds as given, or 0 when the waits are skipped. The shipped settings never skip them.
float Seconds(float seconds);
bool Skipped();

} // namespace startup_waits
