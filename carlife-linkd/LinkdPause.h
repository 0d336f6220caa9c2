#pragma once

// The daemon's fixed waits (time the phone or the USB gadget is given to
// settle, poll steps) go through LinkdPause() so that tests can shorten them.
// On the unit the divisor is 1 and every wait is the full time.
void LinkdPause(int milliseconds);

// Every later pause lasts milliseconds / divisor (divisor >= 1).
void setLinkdPauseDivisor(int divisor);
// Upper bound of a wait for the video decoder (its first frame, its going
// idle): milliseconds / the wait divisor (1 on the unit). Tests in which no
// video runs, so that these events never come, shorten them.
int LinkdWaitLimit(int milliseconds);
void setLinkdWaitDivisor(int divisor);

// Sum of every pause asked for so far, at full length.
long long linkdPausesAskedMs();
// A test root (ZOV_ROOT set) may ask for shorter waits through
// ZOV_PAUSE_DIVISOR; outside a test root this does nothing.
void applyLinkdPauseFromEnvironment();
