#pragma once

// The main program's command line: only the first argument counts. "-v"
// prints the version, "-h" the usage; returns 1 when it printed, else 0.
int show_info(int argc, char **argv);
