#pragma once

// Hands the Ulvenka adapter its vehicle windows (sub-apps 769 to 773, the
// fault report, the driving score and its close at power on). Called once
// when the CAN plugin starts.
void installUlvenkaWindows();
